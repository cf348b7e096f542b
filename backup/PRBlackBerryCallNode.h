// One entry of the "Phone Call Logs" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QDateTime>
#include <QString>

class PRBlackBerryCallNode {
  public:
    QString getName() const { return name; }
    QString getPhoneNumber() const { return phoneNumber; }
    QString getCallType() const { return callType; }
    QString getDuration() const { return duration; }
    QDateTime getDateTime() const { return dateTime; }
    quint32 getDurationSeconds() const { return durationSeconds; }
    QString getContactName() const { return contactName; }

    QString name = QStringLiteral("");
    QString phoneNumber = QStringLiteral("");
    QString callType = QStringLiteral("");
    QString duration = QStringLiteral("");
    // When the call was made, in UTC; invalid when the record holds no time.
    QDateTime dateTime;
    // The length behind duration, whole seconds; duration is empty when the record holds none.
    quint32 durationSeconds = 0;
    // The address book's name for phoneNumber, filled once the whole backup is read; empty when none.
    QString contactName = QStringLiteral("");
};
