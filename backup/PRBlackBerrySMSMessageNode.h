// One entry of the "SMS Messages" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QDateTime>
#include <QString>

class PRBlackBerrySMSMessageNode {
  public:
    QString getContent() const { return content; }
    QString getPhoneNumber() const { return phoneNumber; }
    QString getMessageType() const { return messageType; }
    QDateTime getDateTime() const { return dateTime; }
    QDateTime getServiceCentreDateTime() const { return serviceCentreDateTime; }
    QString getStatus() const { return status; }
    QString getContactName() const { return contactName; }

    QString content = QStringLiteral("");
    QString phoneNumber = QStringLiteral("");
    QString messageType = QStringLiteral("");
    // When the handset logged the message (received, or sent), in UTC; invalid when not stored.
    QDateTime dateTime;
    // The service centre's time (for a received message, when it was sent); invalid when not stored.
    QDateTime serviceCentreDateTime;
    // "received", "sent", "draft", "failed", or empty when the record does not say.
    QString status = QStringLiteral("");
    // The address book's name for phoneNumber, filled once the whole backup is read; empty when none.
    QString contactName = QStringLiteral("");
};
