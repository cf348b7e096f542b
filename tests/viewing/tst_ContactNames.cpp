// Matching the numbers of messages and calls to the address book.
#include "viewing/ContactNames.h"

#include <QtTest>

namespace {

// Builds a heap node that the caller must delete. name is "last first", trimmed: ("Ann", "Lee")
// gives "Lee Ann", and ("Bo", "") gives "Bo". displayName must therefore build "Ann Lee" from the
// parts, not from name.
PRBlackBerryContactNode* contact(const QString& first, const QString& last, const QStringList& numbers) {
    auto* node = new PRBlackBerryContactNode;
    node->firstName = first;
    node->lastName = last;
    node->name = (last + ' ' + first).trimmed();
    node->phoneNumbers = numbers;
    return node;
}

} // namespace

class tst_ContactNames : public QObject {
    Q_OBJECT
  private slots:
    void nameFor_data();
    void nameFor();
    void displayName();
    void resolvesMessagesAndCalls();
};

// The rows fix the matching rule. Everything but digits is dropped. When both numbers have more
// than 8 digits, only the last 8 are compared; otherwise the whole digit strings must be equal.
void tst_ContactNames::nameFor_data() {
    QTest::addColumn<QStringList>("contactNumbers");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same text") << QStringList{"+44 7700 900101"} << "+44 7700 900101" << true;
    QTest::newRow("blanks, dashes and brackets do not count")
        << QStringList{"+44 (0)7700-900 101"} << "+4407700900101" << true;
    // 447700900101 and 07700900101 both have more than 8 digits and both end in 00900101, so they
    // match.
    QTest::newRow("national and international form: last 8 digits")
        << QStringList{"+44 7700 900101"} << "07700 900101" << true;
    QTest::newRow("last 8 digits differ") << QStringList{"+44 7700 900101"} << "+44 7700 900102" << false;
    QTest::newRow("short numbers must match whole") << QStringList{"555 0101"} << "555 0101" << true;
    // 25550101 has exactly 8 digits, so it must equal 12125550101 whole, which it does not.
    QTest::newRow("short number is no tail of a long one")
        << QStringList{"+1 212 555 0101"} << "2555 0101" << false;
    QTest::newRow("long number does not match a short one")
        << QStringList{"5550101"} << "+1 212 555 0101" << false;
    // 12345678 is the tail of 912345678, but the contact's number has only 8 digits, so the whole
    // digit strings are compared and differ.
    QTest::newRow("exactly 8 digits compare whole") << QStringList{"12345678"} << "912345678" << false;
    // With no digits at all, even identical text matches nothing.
    QTest::newRow("a number without digits matches nothing") << QStringList{"n/a"} << "n/a" << false;
    // Every number of a contact is tried. 0699000101 and 33699000101 share the tail 99000101.
    QTest::newRow("second number of the contact")
        << QStringList{"111", "+33 6 99 00 01 01"} << "0699000101" << true;
}

void tst_ContactNames::nameFor() {
    QFETCH(QStringList, contactNumbers);
    QFETCH(QString, number);
    QFETCH(bool, matches);
    std::unique_ptr<PRBlackBerryContactNode> ann(contact("Ann", "Lee", contactNumbers));
    const ContactNames names({ann.get()});
    QCOMPARE(names.nameFor(number), matches ? QString("Ann Lee") : QString(""));
    // A number that matches nothing gives an empty string, never a null QString.
    QVERIFY(!names.nameFor(number).isNull());
}

// displayName uses first and last name when present. Otherwise it falls back to the stored name,
// and then to the company.
void tst_ContactNames::displayName() {
    std::unique_ptr<PRBlackBerryContactNode> parts(contact("Ann", "Lee", {}));
    QCOMPARE(ContactNames::displayName(*parts), QString("Ann Lee"));
    std::unique_ptr<PRBlackBerryContactNode> stored(contact("", "", {}));
    stored->name = "Mum";
    QCOMPARE(ContactNames::displayName(*stored), QString("Mum"));
    stored->name = "";
    stored->company = "Taxi Rapid";
    QCOMPARE(ContactNames::displayName(*stored), QString("Taxi Rapid"));
}

// resolveContactNames sets contactName on each message and call from the contact list.
void tst_ContactNames::resolvesMessagesAndCalls() {
    BackupRecords records;
    records.contactList << contact("Ann", "Lee", {"+44 7700 900101"})
                        << contact("Bo", "", {"+44 7700 900101"});
    records.smsList << new PRBlackBerrySMSMessageNode << new PRBlackBerrySMSMessageNode;
    records.smsList[0]->phoneNumber = "+447700900101";
    // 15550100 has 8 digits, so it is compared whole and matches no contact, leaving an empty
    // name.
    records.smsList[1]->phoneNumber = "+15550100";
    records.callLogList << new PRBlackBerryCallNode;
    records.callLogList[0]->phoneNumber = "07700 900101";
    resolveContactNames(records);
    // The first contact with the number wins.
    QCOMPARE(records.smsList[0]->contactName, QString("Ann Lee"));
    QCOMPARE(records.smsList[1]->contactName, QString(""));
    QCOMPARE(records.callLogList[0]->contactName, QString("Ann Lee"));
    // The record lists hold raw pointers, which the test deletes itself.
    qDeleteAll(records.contactList);
    qDeleteAll(records.smsList);
    qDeleteAll(records.callLogList);
}

QTEST_GUILESS_MAIN(tst_ContactNames)
#include "tst_ContactNames.moc"
