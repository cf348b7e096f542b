// Realistic records of the mail, task and bookmark databases for our own fixtures, shaped as the public
// notes on real handsets show them (see docs/backup-format.md).
//
//     MessageSample m;
//     m.from = {{"Ann Lee", "ann@example.com"}};
//     m.to = {{"Bob", "bob@example.com"}, {"", "carol@example.com"}};  // one address field each
//     m.subject = "Lunch"; m.body = "At noon?"; m.sent = QDateTime({2011, 5, 4}, {13, 37, 10}, Qt::UTC);
//     IpdRecord r = messageRecord(0, m);                                // database 0 = "Messages"
//     taskFields("Call Ann", "about lunch", due, 1, 0);                 // in progress, high priority
//     bookmarkFields("Home Page", "http://mobile.blackberry.com/");
#pragma once

#include "tools/ipdwriter/IpdWriter.h"

#include <QDateTime>
#include <QStringList>

namespace IpdFields {

struct MailAddress {
    QString name;
    QString address;
};

struct MessageSample {
    QVector<MailAddress> from;
    QVector<MailAddress> to;
    QVector<MailAddress> cc;
    QString subject;
    QString body;     // plain body, left out when empty
    QString htmlBody; // HTML body (field 0x18 after its 97-byte prefix), left out when empty
    QStringList attachments;
    QDateTime sent;        // wall-clock time as the handset shows it; invalid writes a zero date
    QDateTime received;    // likewise
    bool fixedPart = true; // false writes a plain field list, as some backups hold messages
};

// A small e-mail for tests: from "Ann Lee <ann@example.com>" to two recipients (one without a name), one Cc,
// subject "Lunch on Friday", a two-line plain body, sent 2011-05-04 13:37:10, received 64 seconds later.
MessageSample lunchMessage();

// 2-byte packed date and time: (year - 1996) << 9 | month << 5 | day, and hour << 11 | minute << 5 | s / 2.
quint16 packedMessageDate(const QDate& date);
quint16 packedMessageTime(const QTime& time);
// The 116-byte fixed part that leads a message record.
QByteArray messageFixedPart(const QDateTime& sent, const QDateTime& received);
// 8 leading bytes, then "name\0address\0".
IpdField messageAddress(quint8 type, const MailAddress& address);
QVector<IpdField> messageFields(const MessageSample& message);
IpdRecord messageRecord(quint16 databaseId, const MessageSample& message);

// Type 't' field, title, notes, due (minutes since 1900, when valid) with its flag, status, priority,
// categories (when not empty).
QVector<IpdField> taskFields(const QString& title, const QString& notes, const QDateTime& due, quint8 status,
                             quint8 priority, const QString& categories = QString());
// Type 'D' field, the properties field (id section, name, folders, empty icon, three mode bytes) and the
// URL field (2-byte big-endian length, the address, then further bytes).
QVector<IpdField> bookmarkFields(const QString& name, const QString& url, quint32 id = 0x13caed9b);

} // namespace IpdFields
