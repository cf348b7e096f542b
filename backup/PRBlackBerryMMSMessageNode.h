// One entry of the "MMS Messages" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QByteArray>
#include <QString>

class PRBlackBerryMMSMessageNode {
  public:
    QString getNumber() const { return number; }
    QString getPhoneNumber() const { return phoneNumber; }
    QString getContentDataName() const { return contentDataName; }
    QString getContentType() const { return contentType; }
    QByteArray getContentData() const { return contentData; }

    QString number = QStringLiteral("");
    QString phoneNumber = QStringLiteral("");
    QString contentDataName = QStringLiteral("");
    QString contentType = QStringLiteral("");
    QByteArray contentData;
};
