// One message of the "Messages", "PIN Messages" or "Saved Email Messages" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class PRBlackBerryMailNode {
  public:
    // Which database the message came from, as the Mail view's "Kind" column shows it.
    QString kind = QStringLiteral("");
    // One "Name <address>" entry per address field (the bare address when the name is empty, the name
    // alone when the address is).
    QStringList from;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QStringList sender;
    QStringList replyTo;
    QString subject = QStringLiteral("");
    QString body = QStringLiteral("");
    QString htmlBody = QStringLiteral(""); // the HTML part as stored, markup kept
    QStringList attachments;               // names only; the backup keeps no attachment bytes we can read
    // In the handset's local time (its zone is not stored); invalid when the record carries no date.
    QDateTime sent;
    QDateTime received;
    QString dateText = QStringLiteral(""); // "yyyy-MM-dd HH:mm:ss" of sent, else received, else empty
};
