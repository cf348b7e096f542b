// One entry of the "Phone Call Logs" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QString>

class PRBlackBerryCallNode {
  public:
    QString getName() const { return name; }
    QString getPhoneNumber() const { return phoneNumber; }
    QString getCallType() const { return callType; }
    QString getDuration() const { return duration; }

    QString name = QStringLiteral("");
    QString phoneNumber = QStringLiteral("");
    QString callType = QStringLiteral("");
    QString duration = QStringLiteral("");
};
