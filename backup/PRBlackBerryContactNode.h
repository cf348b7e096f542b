// One entry of the "Address Book - All" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class PRBlackBerryContactNode {
  public:
    QString getName() const { return name; }
    QString getCompany() const { return company; }
    QString getTitle() const { return title; }
    QImage getPhoto() const { return photo; }
    QByteArray getPhotoData() const { return photoData; }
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
    QString getFirstName() const { return firstName; }
    QString getLastName() const { return lastName; }
    QString getNickname() const { return nickname; }
    QString getMobilePhone2() const { return mobilePhone2; }
    QString getOtherPhone() const { return otherPhone; }
    QString getPager() const { return pager; }
    QString getFax() const { return fax; }
    QString getHomeFax() const { return homeFax; }
    QString getHomeAddress1() const { return homeAddress1; }
    QString getHomeAddress2() const { return homeAddress2; }
    QString getHomeAddress3() const { return homeAddress3; }
    QString getHomeCity() const { return homeCity; }
    QString getHomeProvince() const { return homeProvince; }
    QString getHomePostalCode() const { return homePostalCode; }
    QString getHomeCountry() const { return homeCountry; }
    QString getCategories() const { return categories; }
    QString getAnniversary() const { return anniversary; }
    QStringList getPhoneNumbers() const { return phoneNumbers; }

    QString name = QStringLiteral("");
    QString company = QStringLiteral("");
    QString title = QStringLiteral("");
    // The picture to show, at most 512 pixels a side.
    QImage photo;
    // The picture's bytes as the record stores them, so that an export can hand them on unchanged.
    QByteArray photoData;
    // The size of the picture shown for the photo, read from its header; set even when the reader left
    // the picture undecoded, invalid without a photo.
    QSize photoSize;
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
    // The first and the second name field as they are stored (name joins them, later part first).
    QString firstName = QStringLiteral("");
    QString lastName = QStringLiteral("");
    QString nickname = QStringLiteral("");
    // Further numbers; repeated ones are joined like the other number groups.
    QString mobilePhone2 = QStringLiteral("");
    QString otherPhone = QStringLiteral("");
    QString pager = QStringLiteral("");
    QString fax = QStringLiteral("");
    QString homeFax = QStringLiteral("");
    // The home address, as separate parts (address to address5 are the work address).
    QString homeAddress1 = QStringLiteral("");
    QString homeAddress2 = QStringLiteral("");
    QString homeAddress3 = QStringLiteral("");
    QString homeCity = QStringLiteral("");
    QString homeProvince = QStringLiteral("");
    QString homePostalCode = QStringLiteral("");
    QString homeCountry = QStringLiteral("");
    QString categories = QStringLiteral("");
    QString anniversary = QStringLiteral("");
    // Every telephone number of the contact one by one, in file order (not the fax numbers), for matching
    // the numbers of messages and calls.
    QStringList phoneNumbers;
};
