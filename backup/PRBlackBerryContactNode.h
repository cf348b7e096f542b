// One entry of the "Address Book - All" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class PRBlackBerryContactNode {
  public:
    QString getName() const { return name; }
    QString getCompany() const { return company; }
    QString getTitle() const { return title; }
    QImage getPhoto() const { return photo; }
    QString getEmail() const { return email; }
    QString getPhoneNumber() const { return phoneNumber; }
    QString getWorkPhone() const { return workPhone; }
    QString getHomePhone() const { return homePhone; }
    QString getMobilePhone() const { return mobilePhone; }
    QString getPinNumber() const { return pinNumber; }
    QString getAddress() const { return address; }
    QString getAddress2() const { return address2; }
    QString getAddress3() const { return address3; }
    QString getAddress4() const { return address4; }
    QString getAddress5() const { return address5; }
    QString getBirthday() const { return birthday; }
    QString getHomePage() const { return homePage; }
    QString getNote() const { return note; }

    QString name = QStringLiteral("");
    QString company = QStringLiteral("");
    QString title = QStringLiteral("");
    QImage photo;
    // The picture's bytes as the record stores them, so that an export can hand them on unchanged.
    QByteArray photoData;
    QString email = QStringLiteral("");
    QString phoneNumber = QStringLiteral("");
    QString workPhone = QStringLiteral("");
    QString homePhone = QStringLiteral("");
    QString mobilePhone = QStringLiteral("");
    QString pinNumber = QStringLiteral("");
    QString address = QStringLiteral("");
    QString address2 = QStringLiteral("");
    QString address3 = QStringLiteral("");
    QString address4 = QStringLiteral("");
    QString address5 = QStringLiteral("");
    QString birthday = QStringLiteral("");
    QString homePage = QStringLiteral("");
    QString note = QStringLiteral("");
};
