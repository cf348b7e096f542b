// The seven record decoders over field lists built by the IPD writer.
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"
#include "backup/RecordDecoders.h"
#include "tools/ipdwriter/IpdWriter.h"

#include <QtTest>

#include <limits>
#include <memory>

using namespace Backup;
using namespace IpdFields;
using Fields = QVector<IpdField>;
Q_DECLARE_METATYPE(Fields)

namespace {

constexpr qint64 WholeList = std::numeric_limits<qint64>::min();

// Decodes a field list as the only thing in a file, with the field area as long as the list.
template <typename Node>
std::unique_ptr<Node> decode(Node* (*decoder)(const ByteCursor&, qint64, qint64), const QByteArray& bytes,
                             qint64 fieldBytes = WholeList) {
    const ByteCursor cursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    return std::unique_ptr<Node>(decoder(cursor, 0, fieldBytes == WholeList ? bytes.size() : fieldBytes));
}

IpdField raw(quint8 type, const QByteArray& data) {
    return {type, data};
}

} // namespace

class TestRecordDecoders : public QObject {
    Q_OBJECT
  private slots:
    void callLog_data();
    void callLog();
    void contact_data();
    void contact();
    void contactPhoto();
    void contactSkipAfterType5();
    void sms_data();
    void sms();
    void mms_data();
    void mms();
    void memo();
    void calendar_data();
    void calendar();
    void contentStore_data();
    void contentStore();
    void emptyRecordsGiveEmptyNodes();
    void fieldRunningPastEndOfFile();
};

void TestRecordDecoders::callLog_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QStringList>("expected"); // name, phoneNumber, callType, duration
    QTest::newRow("two names appended behind a blank each")
        << Fields{text(31, "Ann"), text(55, "Lee")} << QStringList{" Ann Lee", "", "", ""};
    QTest::newRow("no name field leaves it empty")
        << Fields{text(12, "555")} << QStringList{"", "555", "", ""};
    QTest::newRow("outgoing call of 75 seconds")
        << Fields{text(31, "Ann"), text(12, "+1555"), integer(2, 1, 1), integer(3, 75, 1)}
        << QStringList{" Ann", "+1555", "Outgoing", "1minutes"};
    QTest::newRow("300 seconds are 5 minutes, not 44 seconds")
        << Fields{integer(3, 300, 4)} << QStringList{"", "", "", "5minutes"};
    QTest::newRow("long call in hours") << Fields{integer(3, 7300, 4)} << QStringList{"", "", "", "2hours"};
    QTest::newRow("2-byte duration") << Fields{integer(3, 600, 2)} << QStringList{"", "", "", "10minutes"};
    QTest::newRow("duration wider than 4 bytes reads 4")
        << Fields{raw(3, QByteArray("\x3c\x00\x00\x00\x01", 5))} << QStringList{"", "", "", "1minutes"};
    QTest::newRow("type 0 is ingoing") << Fields{integer(2, 0, 1)} << QStringList{"", "", "Ingoing", ""};
    QTest::newRow("type 3 is cancel") << Fields{integer(2, 3, 1)} << QStringList{"", "", "Cancel", ""};
    QTest::newRow("type 2 is unknown") << Fields{integer(2, 2, 1)} << QStringList{"", "", "UnKnown", ""};
    QTest::newRow("empty type field is unknown")
        << Fields{raw(2, QByteArray())} << QStringList{"", "", "UnKnown", ""};
    QTest::newRow("unknown field types ignored")
        << Fields{raw(99, "zz"), text(12, "1")} << QStringList{"", "1", "", ""};
}

void TestRecordDecoders::callLog() {
    QFETCH(Fields, fields);
    QFETCH(QStringList, expected);
    const auto node = decode(decodeCallLogRecord, serializeFields(fields));
    QCOMPARE(QStringList({node->getName(), node->getPhoneNumber(), node->getCallType(), node->getDuration()}),
             expected);
}

void TestRecordDecoders::contact_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("later name part first, blank between")
        << Fields{text(32, "Ann"), text(32, "Lee")} << "name"
        << "Lee Ann";
    QTest::newRow("work then mobile: phoneNumber is mobile")
        << Fields{text(6, "111"), text(8, "333")} << "phoneNumber"
        << "333";
    QTest::newRow("work then home: phoneNumber is home")
        << Fields{text(6, "111"), text(7, "222")} << "phoneNumber"
        << "222";
    QTest::newRow("work numbers kept apart") << Fields{text(6, "111"), text(16, "444")} << "workPhone"
                                             << "444, 111";
    QTest::newRow("home numbers kept apart") << Fields{text(7, "1"), text(17, "2")} << "homePhone"
                                             << "2, 1";
    QTest::newRow("mobile numbers kept apart") << Fields{text(8, "1"), text(8, "2")} << "mobilePhone"
                                               << "2, 1";
    QTest::newRow("address lines kept apart") << Fields{text(35, "A"), text(36, "B")} << "address"
                                              << "B, A";
    QTest::newRow("empty name part adds nothing") << Fields{text(32, "Ann"), text(32, "")} << "name"
                                                  << "Ann";
    QTest::newRow("company, last wins") << Fields{text(33, "X"), text(33, "Acme")} << "company"
                                        << "Acme";
    QTest::newRow("title") << Fields{text(55, "Boss")} << "title"
                           << "Boss";
    QTest::newRow("email") << Fields{text(1, "a@b.c")} << "email"
                           << "a@b.c";
    QTest::newRow("pin") << Fields{text(10, "2100000A")} << "pinNumber"
                         << "2100000A";
    QTest::newRow("address2") << Fields{text(38, "City")} << "address2"
                              << "City";
    QTest::newRow("address3") << Fields{text(39, "State")} << "address3"
                              << "State";
    QTest::newRow("address4 is type 41") << Fields{text(41, "Zip")} << "address4"
                                         << "Zip";
    QTest::newRow("address5 is type 40") << Fields{text(40, "Land")} << "address5"
                                         << "Land";
    QTest::newRow("birthday") << Fields{text(82, "1970-01-01")} << "birthday"
                              << "1970-01-01";
    QTest::newRow("home page") << Fields{text(54, "http://x")} << "homePage"
                               << "http://x";
    QTest::newRow("note without markup") << Fields{text(64, "a<br>b")} << "note"
                                         << "ab";
}

void TestRecordDecoders::contact() {
    QFETCH(Fields, fields);
    QFETCH(QString, field);
    QFETCH(QString, value);
    const auto node = decode(decodeContactRecord, serializeFields(fields));
    const QMap<QString, QString> values{{"name", node->getName()},
                                        {"company", node->getCompany()},
                                        {"title", node->getTitle()},
                                        {"email", node->getEmail()},
                                        {"phoneNumber", node->getPhoneNumber()},
                                        {"workPhone", node->getWorkPhone()},
                                        {"homePhone", node->getHomePhone()},
                                        {"mobilePhone", node->getMobilePhone()},
                                        {"pinNumber", node->getPinNumber()},
                                        {"address", node->getAddress()},
                                        {"address2", node->getAddress2()},
                                        {"address3", node->getAddress3()},
                                        {"address4", node->getAddress4()},
                                        {"address5", node->getAddress5()},
                                        {"birthday", node->getBirthday()},
                                        {"homePage", node->getHomePage()},
                                        {"note", node->getNote()}};
    QVERIFY(values.contains(field));
    QCOMPARE(values.value(field), value);
    for (auto it = values.begin(); it != values.end(); ++it)
        QVERIFY2(!it.value().isNull(), qPrintable(it.key()));
}

void TestRecordDecoders::contactPhoto() {
    const auto withPhoto = decode(decodeContactRecord, serializeFields({raw(77, pngPicture(12, 7))}));
    QCOMPARE(withPhoto->getPhoto().size(), QSize(12, 7));
    // The stored bytes are kept as they are, for an export that hands them on.
    QCOMPARE(withPhoto->photoData, pngPicture(12, 7));
    const auto broken = decode(decodeContactRecord, serializeFields({raw(77, "not a picture")}));
    QVERIFY(broken->getPhoto().isNull());
    QCOMPARE(broken->photoData, QByteArray("not a picture"));
    // A picture that claims more than 4096 x 4096 pixels is not decoded (it would be allocated whole).
    QImage huge(4097, 4096, QImage::Format_Mono);
    huge.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(huge.save(&buffer, "PNG"));
    QVERIFY(png.size() < 0xffff);
    QVERIFY(decode(decodeContactRecord, serializeFields({raw(77, png)}))->getPhoto().isNull());
    huge = QImage(4096, 4096, QImage::Format_Mono);
    huge.fill(0);
    png.clear();
    buffer.seek(0);
    QVERIFY(huge.save(&buffer, "PNG"));
    QCOMPARE(decode(decodeContactRecord, serializeFields({raw(77, png)}))->getPhoto().size(),
             QSize(4096, 4096));
}

// The header fields 0x02, 0x03, 0x05 come first; after type 5 the walk steps 3 bytes further, into the
// field list that the 0x0A wrapper holds.
void TestRecordDecoders::contactSkipAfterType5() {
    const auto real =
        decode(decodeContactRecord,
               serializeFields(contactFields({text(32, "Ann"), text(8, "555"), text(1, "a@b")})));
    QCOMPARE(real->getName(), QString("Ann"));
    QCOMPARE(real->getMobilePhone(), QString("555"));
    QCOMPARE(real->getEmail(), QString("a@b"));
    // A type 5 field of length 2 followed by a type 1 field: that field is looked for 3 bytes later.
    const QByteArray skipped =
        serializeFields({raw(5, "xx")}) + QByteArray("\x07\x00\x01", 3) + serializeFields({text(1, "seen")});
    QCOMPARE(decode(decodeContactRecord, skipped)->getEmail(), QString("seen"));
}

void TestRecordDecoders::sms_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QStringList>("expected"); // content, phoneNumber, messageType
    QTest::newRow("received message") << smsFields(true, "+15551234567", "Hello", 1700000000000ull)
                                      << QStringList{"Hello", "+15551234567", "Incoming"};
    QTest::newRow("sent message") << smsFields(false, "555", "Hi", 1) << QStringList{"Hi", "555", "outgoing"};
    QTest::newRow("direction 2 leaves the type empty")
        << Fields{raw(1, QByteArray("\x02", 1) + QByteArray(45, '\0'))} << QStringList{"", "", ""};
    QTest::newRow("number field shorter than its prefix")
        << Fields{raw(2, "ab"), text(4, "x")} << QStringList{"x", "", ""};
    QTest::newRow("number of 4 + 10 bytes") << Fields{raw(1, QByteArray(46, '\0')), raw(2, "\x01\x02\x03\x04"
                                                                                           "0123456789")}
                                            << QStringList{"", "0123456789", "outgoing"};
    QTest::newRow("Greek in UCS-2") << smsFields(true, "1", QString::fromUtf8("Καλημέρα"), 0, SmsCoding::Ucs2)
                                    << QStringList{QString::fromUtf8("Καλημέρα"), "1", "Incoming"};
    QTest::newRow("Chinese in UCS-2")
        << smsFields(true, "1", QString::fromUtf8("你好世界"), 0, SmsCoding::Ucs2)
        << QStringList{QString::fromUtf8("你好世界"), "1", "Incoming"};
    QTest::newRow("Arabic in UCS-2") << smsFields(false, "1", QString::fromUtf8("مرحبا"), 0, SmsCoding::Ucs2)
                                     << QStringList{QString::fromUtf8("مرحبا"), "1", "outgoing"};
    QTest::newRow("8-bit coding uses the text rule")
        << smsFields(true, "1", "plain", 0, SmsCoding::EightBit) << QStringList{"plain", "1", "Incoming"};
    QTest::newRow("Windows-1252 body")
        << Fields{raw(4, "caf\xe9")} << QStringList{QString::fromUtf8("café"), "", ""};
    QTest::newRow("64-byte header") << Fields{raw(1, QByteArray("\x01", 1) + QByteArray(63, '\0')),
                                              text(4, "x")}
                                    << QStringList{"x", "", "Incoming"};
}

void TestRecordDecoders::sms() {
    QFETCH(Fields, fields);
    QFETCH(QStringList, expected);
    const auto node = decode(decodeSmsRecord, serializeFields(fields));
    QCOMPARE(QStringList({node->getContent(), node->getPhoneNumber(), node->getMessageType()}), expected);
}

void TestRecordDecoders::mms_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("addresses kept apart, later first") << Fields{text(111, "A"), text(114, "B")} << "B, A"
                                                       << "" << QByteArray();
    QTest::newRow("8-byte chunk dropped, then 20 bytes start, 3 appended")
        << Fields{raw(105, QByteArray(8, '\x01')), raw(105, "abcdefghijklmnopqrst"),
                  raw(105, QByteArray("\x00\x01\x02", 3))}
        << ""
        << "" << QByteArray("abcdefghijklmnopqrst\x00\x01\x02", 23);
    QTest::newRow("text part closed by zero bytes gives its text")
        << Fields{raw(105, QByteArray("hello world\0\0\0", 14))} << ""
        << "" << QByteArray("hello world");
    const QByteArray jpegStart("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 15);
    QTest::newRow("picture part keeps its zero bytes and non-text bytes")
        << Fields{raw(105, jpegStart), raw(105, QByteArray("\xFF\xD9", 2))} << ""
        << "" << jpegStart + QByteArray("\xFF\xD9", 2);
    QTest::newRow("text followed by other bytes is not cut at the zero byte")
        << Fields{raw(104, QByteArray("hello world\0tail", 16))} << ""
        << "" << QByteArray("hello world\0tail", 16);
    QTest::newRow("type 104 replaces") << Fields{raw(105, "0123456789"), text(104, "new")} << ""
                                       << "" << QByteArray("new");
    QTest::newRow("realistic message")
        << mmsFields({"+1555", "+1666"}, "photo.jpg", "0123456789ABCDEF") << "+1666, +1555"
        << "photo.jpg" << QByteArray("0123456789ABCDEF");
}

void TestRecordDecoders::mms() {
    QFETCH(Fields, fields);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    const auto node = decode(decodeMmsRecord, serializeFields(fields));
    QCOMPARE(node->getNumber(), number);
    QCOMPARE(node->getContentDataName(), name);
    QCOMPARE(node->getContentData(), data);
    QCOMPARE(node->getPhoneNumber(), QString(""));
    QCOMPARE(node->getContentType(), QString(""));
}

void TestRecordDecoders::memo() {
    const auto node =
        decode(decodeMemoRecord, serializeFields({text(1, "first"), text(1, "second"), text(2, "body")}));
    QCOMPARE(node->getTitle(), QString("second"));
    QCOMPARE(node->getContent(), QString("body"));
}

void TestRecordDecoders::calendar_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("information");
    QTest::newRow("parts joined with nothing added")
        << Fields{text(2, "Lunch"), text(2, " at noon")} << "Lunch at noon"
        << "";
    QTest::newRow("information appended") << Fields{text(3, "a"), text(3, "b")} << ""
                                          << "ab";
    QTest::newRow("realistic entry") << calendarFields("Dentist", "Bring card") << "Dentist"
                                     << "Bring card";
    QTest::newRow("next field 7 bytes after type 5")
        << Fields{raw(5, "x"), raw(0x0A, QByteArray(4, '\0') + serializeFields({text(2, "S")}))} << "S"
        << "";
}

void TestRecordDecoders::calendar() {
    QFETCH(Fields, fields);
    QFETCH(QString, subject);
    QFETCH(QString, information);
    const auto node = decode(decodeCalendarRecord, serializeFields(fields));
    QCOMPARE(node->getSubject(), subject);
    QCOMPARE(node->getInformation(), information);
}

void TestRecordDecoders::contentStore_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("sizeText");
    QTest::newRow("chunks of 100, 5 and 50")
        << Fields{text(1, "a.txt"), raw(7, QByteArray(100, 'a')), raw(7, "bbbbb"),
                  raw(7, QByteArray(50, 'c'))}
        << true << QByteArray(100, 'a') + "bbbbb" + QByteArray(50, 'c') << "155 byte";
    QTest::newRow("chunk of 4 dropped, 20 starts")
        << Fields{raw(7, "1234"), raw(7, QByteArray(20, 'x'))} << true << QByteArray(20, 'x') << "20 byte";
    QTest::newRow("only an 8-byte chunk: no node")
        << Fields{text(1, "a"), integer(7, 8, 8)} << false << QByteArray() << "";
    QTest::newRow("name without data: no node") << Fields{text(1, "a")} << false << QByteArray() << "";
    QTest::newRow("size field then multi-chunk file")
        << contentStoreFields("dir/big.bin", QByteArray(0x1FFFF, 'z')) << true << QByteArray(0x1FFFF, 'z')
        << "128.00 KB";
}

void TestRecordDecoders::contentStore() {
    QFETCH(Fields, fields);
    QFETCH(bool, emitted);
    QFETCH(QByteArray, data);
    QFETCH(QString, sizeText);
    const auto node = decode(decodeContentStoreRecord, serializeFields(fields));
    QCOMPARE(bool(node), emitted);
    if (node) {
        QCOMPARE(node->getData(), data);
        QCOMPARE(node->getFileSize(), qint64(data.size()));
        QCOMPARE(node->getFileSizeText(), sizeText);
    }
}

void TestRecordDecoders::emptyRecordsGiveEmptyNodes() {
    const QByteArray bytes = serializeFields({text(1, "x"), text(2, "y")});
    for (qint64 fieldBytes : {qint64(0), qint64(-7), qint64(-1)}) {
        const auto memo = decode(decodeMemoRecord, bytes, fieldBytes);
        QCOMPARE(memo->getTitle(), QString(""));
        QVERIFY(!memo->getTitle().isNull());
        QVERIFY(!decode(decodeContentStoreRecord, bytes, fieldBytes));
        QCOMPARE(decode(decodeSmsRecord, bytes, fieldBytes)->getContent(), QString(""));
    }
}

// A record that claims more bytes than the file holds: bytes past the end read as zero, so a text is
// cut at the end of the file and a raw chunk is padded with zeros to its stated length.
void TestRecordDecoders::fieldRunningPastEndOfFile() {
    QByteArray bytes = serializeFields({text(1, "name"), raw(7, QByteArray(40, 'd'))});
    bytes.chop(10);
    const auto node = decode(decodeContentStoreRecord, bytes, 0xfffffff8);
    QVERIFY(node);
    QCOMPARE(node->getFileName(), QString("name"));
    QCOMPARE(node->getData(), QByteArray(30, 'd') + QByteArray(10, '\0'));
    QByteArray memo = serializeFields({text(1, "truncated title")});
    memo.chop(6);
    QCOMPARE(decode(decodeMemoRecord, memo, 1000)->getTitle(), QString("truncated "));
}

QTEST_GUILESS_MAIN(TestRecordDecoders)
#include "tst_RecordDecoders.moc"
