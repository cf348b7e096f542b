// The XML file that Android's "SMS Backup & Restore" app restores messages from:
//   <smses count="N"><sms protocol="0" address=".." date="ms since 1970" type="1|2|3" subject="null"
//   body=".." toa="null" sc_toa="null" service_center="null" read="1" status="-1" locked="0"
//   readable_date=".." contact_name=".." /></smses>
// Attribute values are escaped (line breaks as character references, so they survive attribute
// normalisation), and characters that XML 1.0 cannot carry become U+FFFD.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace BackupExport {

struct AndroidSms {
    enum Type { Received = 1, Sent = 2, Draft = 3, Failed = 5 };
    QString address;
    qint64 date = 0; // milliseconds since 1970-01-01 00:00 UTC
    int type = Received;
    QString body;
    QString readableDate;
    QString contactName; // "(Unknown)" when empty, as the app writes it
};

QByteArray androidSmsXml(const QList<AndroidSms>& messages);

// text with every character that XML 1.0 does not allow (control characters other than tab and line
// breaks, lone surrogates, U+FFFE and U+FFFF) replaced by U+FFFD.
QString xmlCharacters(const QString& text);

} // namespace BackupExport
