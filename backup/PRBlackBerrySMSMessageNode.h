// One entry of the "SMS Messages" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QString>

class PRBlackBerrySMSMessageNode {
  public:
    QString getContent() const { return content; }
    QString getPhoneNumber() const { return phoneNumber; }
    QString getMessageType() const { return messageType; }

    QString content = QStringLiteral("");
    QString phoneNumber = QStringLiteral("");
    QString messageType = QStringLiteral("");
};
