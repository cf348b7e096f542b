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
// Lets the field vector serve as a QTest column type, so it can be stored with addColumn and read
// back with QFETCH.
Q_DECLARE_METATYPE(Fields)

namespace {

// A marker meaning "use the whole array". No real length is this value, so 0 and negative lengths
// can still be passed explicitly.
constexpr qint64 WholeList = std::numeric_limits<qint64>::min();

// Decodes a field list as the only thing in a file, with the field area as long as the list.
template <typename Node>
std::unique_ptr<Node> decode(Node* (*decoder)(const ByteCursor&, qint64, qint64), const QByteArray& bytes,
                             qint64 fieldBytes = WholeList) {
    // The cursor points into bytes, which the caller keeps alive until the decoder returns.
    const ByteCursor cursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    // The decoder gets offset 0 and either the array's size or the length the row asks for,
    // including 0, negative or oversized lengths.
    return std::unique_ptr<Node>(decoder(cursor, 0, fieldBytes == WholeList ? bytes.size() : fieldBytes));
}

// A field with arbitrary bytes, for data that the text and integer helpers would not produce.
IpdField raw(quint8 type, const QByteArray& data) {
    return {type, data};
}

// Bytes typed as hexadecimal pairs; blanks between them are for reading.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// A time as the JSON dump writes it, or empty when there is none.
QString iso(const QDateTime& time) {
    // Times are compared as ISO strings with milliseconds, so a mismatch is shown readably. An
    // invalid time compares as an empty string.
    return time.isValid() ? time.toString(Qt::ISODateWithMs) : QString("");
}

// An SMS header of the given length with the direction at 0 and the coding at 29 (when it reaches there).
QByteArray headerBytes(int length, quint8 direction, int coding) {
    // A zero-filled header. Direction goes at offset 0 when there is any byte. The coding byte is
    // set only when coding is not negative and the header reaches offset 29, so -1 on a 20-byte
    // header leaves no coding byte at all.
    QByteArray header(length, '\0');
    if (length > 0)
        header[0] = char(direction);
    if (coding >= 0 && length > 29)
        header[29] = char(coding);
    return header;
}

} // namespace

// The two-slot pairs are data-driven cases; the other slots hold their own byte cases.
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
    void emptyRecordsGiveNoNodes();
    void wrappedHeader_data();
    void wrappedHeader();
    void highBitTexts_data();
    void highBitTexts();
    void smsBody_data();
    void smsBody();
    void smsHeader_data();
    void smsHeader();
    void callDate_data();
    void callDate();
    void fieldsClampedToTheirRecord();
    void fieldRunningPastEndOfFile();
};

void TestRecordDecoders::callLog_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QStringList>("expected"); // name, phoneNumber, callType, duration
    // Each type 31 or 55 field appends a blank and then its text: " Ann", then " Ann Lee".
    QTest::newRow("two names appended behind a blank each")
        << Fields{text(31, "Ann"), text(55, "Lee")} << QStringList{" Ann Lee", "", "", ""};
    QTest::newRow("no name field leaves it empty")
        << Fields{text(12, "555")} << QStringList{"", "555", "", ""};
    // 75 seconds gives 75 / 60 = 1 whole minute, so the leftover seconds never show.
    QTest::newRow("outgoing call of 75 seconds")
        << Fields{text(31, "Ann"), text(12, "+1555"), integer(2, 1, 1), integer(3, 75, 1)}
        << QStringList{" Ann", "+1555", "Outgoing", "1minutes"};
    // 300 is 0x012c. Reading only its low byte would give 0x2c, which is 44 seconds; reading all 4
    // bytes gives 5 minutes.
    QTest::newRow("300 seconds are 5 minutes, not 44 seconds")
        << Fields{integer(3, 300, 4)} << QStringList{"", "", "", "5minutes"};
    // 7300 / 3600 = 2, so durations of an hour or more are shown in whole hours.
    QTest::newRow("long call in hours") << Fields{integer(3, 7300, 4)} << QStringList{"", "", "", "2hours"};
    QTest::newRow("2-byte duration") << Fields{integer(3, 600, 2)} << QStringList{"", "", "", "10minutes"};
    // The first 4 bytes are 0x3c, or 60 seconds, so this shows 1 minute. The fifth byte is ignored
    // rather than widening the value.
    QTest::newRow("duration wider than 4 bytes reads 4")
        << Fields{raw(3, QByteArray("\x3c\x00\x00\x00\x01", 5))} << QStringList{"", "", "", "1minutes"};
    QTest::newRow("type 0 is ingoing") << Fields{integer(2, 0, 1)} << QStringList{"", "", "Ingoing", ""};
    QTest::newRow("type 3 is cancel") << Fields{integer(2, 3, 1)} << QStringList{"", "", "Cancel", ""};
    QTest::newRow("type 2 is unknown") << Fields{integer(2, 2, 1)} << QStringList{"", "", "UnKnown", ""};
    // A type field with no byte falls back to the same text as an unnamed type value.
    QTest::newRow("empty type field is unknown")
        << Fields{raw(2, QByteArray())} << QStringList{"", "", "UnKnown", ""};
    // A field type that the call decoder does not know is skipped, and the walk goes on to the
    // next field.
    QTest::newRow("unknown field types ignored")
        << Fields{raw(99, "zz"), text(12, "1")} << QStringList{"", "1", "", ""};
}

void TestRecordDecoders::callLog() {
    QFETCH(Fields, fields);
    QFETCH(QStringList, expected);
    // Only the four shown getters are compared; any other member of the node may differ between
    // rows.
    const auto node = decode(decodeCallLogRecord, serializeFields(fields));
    QCOMPARE(QStringList({node->getName(), node->getPhoneNumber(), node->getCallType(), node->getDuration()}),
             expected);
}

// Each row names one getter and its expected text. Repeated fields of one kind are listed latest
// first, joined with ", ".
void TestRecordDecoders::contact_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // Each later type 32 part goes in front, with a blank between: "Ann", then "Lee Ann".
    QTest::newRow("later name part first, blank between")
        << Fields{text(32, "Ann"), text(32, "Lee")} << "name"
        << "Lee Ann";
    // A mobile number replaces a work number as the main phoneNumber.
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
    // An empty part adds neither text nor a blank.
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
    // Markup is removed from the note, leaving the text between the tags.
    QTest::newRow("note without markup") << Fields{text(64, "a<br>b")} << "note"
                                         << "ab";
    // firstName and lastName follow the order of the name fields, unlike name, which lists the
    // later part first.
    QTest::newRow("first name is the first name field")
        << Fields{text(32, "Ann"), text(32, "Lee")} << "firstName"
        << "Ann";
    QTest::newRow("last name is the second name field")
        << Fields{text(32, "Ann"), text(32, "Lee")} << "lastName"
        << "Lee";
    // A single name part fills firstName only, so lastName stays empty.
    QTest::newRow("a lone name part is the first name") << Fields{text(32, "Cher")} << "lastName"
                                                        << "";
    QTest::newRow("other number (18)") << Fields{text(18, "1")} << "otherPhone"
                                       << "1";
    QTest::newRow("pager (9)") << Fields{text(9, "2")} << "pager"
                               << "2";
    QTest::newRow("fax (3)") << Fields{text(3, "3")} << "fax"
                             << "3";
    QTest::newRow("home fax (20)") << Fields{text(20, "4")} << "homeFax"
                                   << "4";
    QTest::newRow("second mobiles kept apart (19)") << Fields{text(19, "5"), text(19, "6")} << "mobilePhone2"
                                                    << "6, 5";
    // Types 18 and 19 do not replace the mobile number as phoneNumber.
    QTest::newRow("extra numbers leave the main number alone")
        << Fields{text(8, "7"), text(18, "8"), text(19, "9")} << "phoneNumber"
        << "7";
    QTest::newRow("home address lines 61-63")
        << Fields{text(61, "1 Road"), text(62, "Flat 2"), text(63, "Back")} << "homeAddress"
        << "1 Road|Flat 2|Back";
    QTest::newRow("home city, province, code, country 69-72")
        << Fields{text(69, "Bath"), text(70, "Somerset"), text(71, "BA1"), text(72, "UK")} << "homePlace"
        << "Bath|Somerset|BA1|UK";
    QTest::newRow("categories (59)") << Fields{text(59, "Family")} << "categories"
                                     << "Family";
    QTest::newRow("anniversary (83)") << Fields{text(83, "2001-06-30")} << "anniversary"
                                      << "2001-06-30";
    QTest::newRow("nickname (86)") << Fields{text(86, "Annie")} << "nickname"
                                   << "Annie";
}

void TestRecordDecoders::contact() {
    QFETCH(Fields, fields);
    QFETCH(QString, field);
    QFETCH(QString, value);
    const auto node = decode(decodeContactRecord, serializeFields(fields));
    // Every getter is collected, so one row can pick any of them by name and the loop below can
    // check all of them.
    const QMap<QString, QString> values{
        {"name", node->getName()},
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
        {"note", node->getNote()},
        {"firstName", node->getFirstName()},
        {"lastName", node->getLastName()},
        {"otherPhone", node->getOtherPhone()},
        {"pager", node->getPager()},
        {"fax", node->getFax()},
        {"homeFax", node->getHomeFax()},
        {"mobilePhone2", node->getMobilePhone2()},
        {"homeAddress",
         QStringList{node->getHomeAddress1(), node->getHomeAddress2(), node->getHomeAddress3()}.join('|')},
        {"homePlace", QStringList{node->getHomeCity(), node->getHomeProvince(), node->getHomePostalCode(),
                                  node->getHomeCountry()}
                          .join('|')},
        {"categories", node->getCategories()},
        {"anniversary", node->getAnniversary()},
        {"nickname", node->getNickname()}};
    // Guards against a row naming a getter that is not in the map, which would otherwise compare
    // an empty string.
    QVERIFY(values.contains(field));
    QCOMPARE(values.value(field), value);
    // Each getter must return a non-null string even when its field is absent, so callers can tell
    // "no data" apart from an unset member.
    for (auto it = values.begin(); it != values.end(); ++it)
        QVERIFY2(!it.value().isNull(), qPrintable(it.key()));
}

void TestRecordDecoders::contactPhoto() {
    // A valid PNG is both decoded and kept as its original bytes.
    const auto withPhoto = decode(decodeContactRecord, serializeFields({raw(77, pngPicture(12, 7))}));
    QCOMPARE(withPhoto->getPhoto().size(), QSize(12, 7));
    QCOMPARE(withPhoto->getPhotoData(), pngPicture(12, 7));
    // Bytes that do not decode give a null picture, and their bytes are dropped too.
    const auto broken = decode(decodeContactRecord, serializeFields({raw(77, "not a picture")}));
    QVERIFY(broken->getPhoto().isNull());
    QVERIFY(broken->getPhotoData().isEmpty());
    // A reader after the numbers alone leaves the photo out.
    const QByteArray record = serializeFields({raw(77, pngPicture(12, 7)), text(8, "555")});
    const ByteCursor cursor(reinterpret_cast<const uchar*>(record.constData()), record.size());
    // With ContactPhotos::Left the photo field is skipped entirely, but the walk still reaches the
    // number after it.
    const std::unique_ptr<PRBlackBerryContactNode> numbersOnly(
        decodeContactRecord(cursor, 0, record.size(), ContactPhotos::Left));
    QVERIFY(numbersOnly->getPhoto().isNull());
    QVERIFY(numbersOnly->getPhotoData().isEmpty());
    QCOMPARE(numbersOnly->getPhoneNumbers(), QStringList{"555"});
    // A picture that claims more than 4096 x 4096 pixels is not decoded (it would be allocated whole).
    const QByteArray tooLarge = blankPngPicture(4097, 4096);
    // The picture has to fit a field's 16-bit length; otherwise the rejection could come from
    // truncation rather than from the size limit.
    QVERIFY(tooLarge.size() < 0xffff);
    QVERIFY(decode(decodeContactRecord, serializeFields({raw(77, tooLarge)}))->getPhoto().isNull());
    // Within the limit: decoded, but kept as a picture of at most 512 pixels a side, with the bytes whole.
    const QByteArray largest = blankPngPicture(4096, 4096);
    const auto large = decode(decodeContactRecord, serializeFields({raw(77, largest)}));
    // 4096 × 4096 is within the limit. The stored picture is scaled down to 512 × 512, while the
    // bytes stay unchanged.
    QCOMPARE(large->getPhoto().size(), QSize(512, 512));
    QCOMPARE(large->getPhotoData(), largest);
    // 1000 × 250 becomes 512 × 128, keeping the 4:1 ratio with the longer side at 512.
    QCOMPARE(
        decode(decodeContactRecord, serializeFields({raw(77, pngPicture(1000, 250))}))->getPhoto().size(),
        QSize(512, 128));
    // A reader for an export keeps the bytes and the shown size without decoding; the picture decoded
    // later from the bytes is the one the window's reader shows.
    const QByteArray wide = serializeFields({raw(77, pngPicture(1000, 250))});
    const ByteCursor wideCursor(reinterpret_cast<const uchar*>(wide.constData()), wide.size());
    // With ContactPhotos::Bytes the decoder keeps the bytes and the scaled size from the header,
    // and leaves the picture undecoded.
    const std::unique_ptr<PRBlackBerryContactNode> undecoded(
        decodeContactRecord(wideCursor, 0, wide.size(), ContactPhotos::Bytes));
    QVERIFY(undecoded->getPhoto().isNull());
    QCOMPARE(undecoded->photoSize, QSize(512, 128));
    QCOMPARE(undecoded->getPhotoData(), pngPicture(1000, 250));
    // contactPicture applied to the stored bytes must give the same picture as decoding straight
    // from the record.
    QCOMPARE(contactPicture(undecoded->getPhotoData()),
             decode(decodeContactRecord, serializeFields({raw(77, pngPicture(1000, 250))}))->getPhoto());
    QVERIFY(contactPicture(tooLarge).isNull());

    // The limit also holds for a PNG inside an icon file, whose directory claims 256 x 256 whatever the
    // PNG holds: a format whose header does not state the decoded size is not decoded at all.
    const QByteArray inner = blankPngPicture(4100, 4100);
    QVERIFY(inner.size() < 0xffff - 22);
    // An icon file header (reserved 0, type 1, one image), then a 16-byte directory entry with
    // width and height 0 (meaning 256), 1 plane, 32 bits, the inner size, and an offset of 22 = 6
    // + 16 bytes.
    const QByteArray icon = hex("0000 0100 0100") + hex("00 00 00 00 0100 2000") +
                            IpdFields::le(quint64(inner.size()), 4) + IpdFields::le(22, 4) + inner;
    const auto wrapped = decode(decodeContactRecord, serializeFields({raw(77, icon)}));
    // The inner PNG claims 4100 pixels a side while the directory claims 256. Neither a picture
    // nor bytes are kept.
    QVERIFY(wrapped->getPhoto().isNull());
    QVERIFY(wrapped->getPhotoData().isEmpty());
}

// The header fields 0x02, 0x03, 0x05 come first; after type 5 the walk steps 3 bytes further, into the
// field list that the 0x0A wrapper holds.
void TestRecordDecoders::contactSkipAfterType5() {
    // Fields given to contactFields come back through the decoder under their getters.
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
    // The last argument is the time in milliseconds. The header's direction byte chooses
    // "Incoming" or "outgoing".
    QTest::newRow("received message") << smsFields(true, "+15551234567", "Hello", 1700000000000ull)
                                      << QStringList{"Hello", "+15551234567", "Incoming"};
    QTest::newRow("sent message") << smsFields(false, "555", "Hi", 1) << QStringList{"Hi", "555", "outgoing"};
    // Direction 2 is neither incoming nor outgoing, so the type stays empty.
    QTest::newRow("direction 2 leaves the type empty")
        << Fields{raw(1, QByteArray("\x02", 1) + QByteArray(45, '\0'))} << QStringList{"", "", ""};
    // The number field begins with a 4-byte prefix. Two bytes cannot hold it, so the number is
    // empty, but the body after it is still read.
    QTest::newRow("number field shorter than its prefix")
        << Fields{raw(2, "ab"), text(4, "x")} << QStringList{"x", "", ""};
    // Direction byte 0 reads as "outgoing". The 4 prefix bytes are dropped and the 10 digits that
    // follow are the number.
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
    // The 8-bit coding decodes by the general text rule: UTF-8 when the bytes are valid UTF-8,
    // otherwise Windows-1252.
    QTest::newRow("8-bit coding uses the text rule")
        << smsFields(true, "1", "plain", 0, SmsCoding::EightBit) << QStringList{"plain", "1", "Incoming"};
    // With no header there is no coding byte. 0xE9 alone is not valid UTF-8, so it is read as
    // Windows-1252 'é'.
    QTest::newRow("Windows-1252 body")
        << Fields{raw(4, "caf\xe9")} << QStringList{QString::fromUtf8("café"), "", ""};
    // A longer header still has its direction at offset 0, and its coding byte at offset 29 is 0.
    QTest::newRow("64-byte header") << Fields{raw(1, QByteArray("\x01", 1) + QByteArray(63, '\0')),
                                              text(4, "x")}
                                    << QStringList{"x", "", "Incoming"};
}

void TestRecordDecoders::sms() {
    QFETCH(Fields, fields);
    QFETCH(QStringList, expected);
    // Only the three shown getters are compared in these rows.
    const auto node = decode(decodeSmsRecord, serializeFields(fields));
    QCOMPARE(QStringList({node->getContent(), node->getPhoneNumber(), node->getMessageType()}), expected);
}

void TestRecordDecoders::mms_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // Types 111 and 114 both go into the number list, latest first.
    QTest::newRow("addresses kept apart, later first") << Fields{text(111, "A"), text(114, "B")} << "B, A"
                                                       << "" << QByteArray();
    // A first chunk of 8 bytes is dropped. The 20-byte chunk starts the data, and later chunks are
    // appended, zero bytes included.
    QTest::newRow("8-byte chunk dropped, then 20 bytes start, 3 appended")
        << Fields{raw(105, QByteArray(8, '\x01')), raw(105, "abcdefghijklmnopqrst"),
                  raw(105, QByteArray("\x00\x01\x02", 3))}
        << ""
        << "" << QByteArray("abcdefghijklmnopqrst\x00\x01\x02", 23);
    // Data that is text ended only by zero bytes loses those zeros.
    QTest::newRow("text part closed by zero bytes gives its text")
        << Fields{raw(105, QByteArray("hello world\0\0\0", 14))} << ""
        << "" << QByteArray("hello world");
    const QByteArray jpegStart("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 15);
    // Binary data keeps its zero bytes, so picture bytes are not cut.
    QTest::newRow("picture part keeps its zero bytes and non-text bytes")
        << Fields{raw(105, jpegStart), raw(105, QByteArray("\xFF\xD9", 2))} << ""
        << "" << jpegStart + QByteArray("\xFF\xD9", 2);
    // A zero byte followed by more non-zero bytes is kept, so the data stays 16 bytes long.
    QTest::newRow("text followed by other bytes is not cut at the zero byte")
        << Fields{raw(104, QByteArray("hello world\0tail", 16))} << ""
        << "" << QByteArray("hello world\0tail", 16);
    // A type 104 field replaces all type 105 data gathered before it.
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
    // These field lists never fill the phone number or content type, so both stay empty.
    QCOMPARE(node->getPhoneNumber(), QString(""));
    QCOMPARE(node->getContentType(), QString(""));
}

void TestRecordDecoders::memo() {
    const auto node =
        decode(decodeMemoRecord, serializeFields({text(1, "first"), text(1, "second"), text(2, "body")}));
    // A later title field replaces an earlier one; type 2 is the content.
    QCOMPARE(node->getTitle(), QString("second"));
    QCOMPARE(node->getContent(), QString("body"));
}

void TestRecordDecoders::calendar_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("information");
    // Subject parts are concatenated exactly as stored, so the blank must come from the field
    // itself.
    QTest::newRow("parts joined with nothing added")
        << Fields{text(2, "Lunch"), text(2, " at noon")} << "Lunch at noon"
        << "";
    QTest::newRow("information appended") << Fields{text(3, "a"), text(3, "b")} << ""
                                          << "ab";
    QTest::newRow("realistic entry") << calendarFields("Dentist", "Bring card") << "Dentist"
                                     << "Bring card";
    // After type 5 the calendar walk skips 7 bytes: the wrapper's 3-byte header and the 4 zero
    // bytes. It lands on the type 2 field inside the wrapper.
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
    // Chunks are appended in order: 100 + 5 + 50 = 155 bytes, shown as "155 byte".
    QTest::newRow("chunks of 100, 5 and 50")
        << Fields{text(1, "a.txt"), raw(7, QByteArray(100, 'a')), raw(7, "bbbbb"),
                  raw(7, QByteArray(50, 'c'))}
        << true << QByteArray(100, 'a') + "bbbbb" + QByteArray(50, 'c') << "155 byte";
    // A short first chunk is dropped, and the next one starts the data.
    QTest::newRow("chunk of 4 dropped, 20 starts")
        << Fields{raw(7, "1234"), raw(7, QByteArray(20, 'x'))} << true << QByteArray(20, 'x') << "20 byte";
    // A lone 8-byte first chunk is dropped. A name with no data gives no node at all.
    QTest::newRow("only an 8-byte chunk: no node")
        << Fields{text(1, "a"), integer(7, 8, 8)} << false << QByteArray() << "";
    QTest::newRow("name without data: no node") << Fields{text(1, "a")} << false << QByteArray() << "";
    // 0x1FFFF = 131071 bytes is more than one field's 0xffff limit, so the data spans several
    // chunks. 131071 / 1024 ≈ 127.999, shown as "128.00 KB".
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
    // A null node is the decoder's way of reporting a record with nothing to show.
    QCOMPARE(bool(node), emitted);
    if (node) {
        QCOMPARE(node->getData(), data);
        // The size getter must agree with the length of the gathered data.
        QCOMPARE(node->getFileSize(), qint64(data.size()));
        QCOMPARE(node->getFileSizeText(), sizeText);
    }
}

// A record without any field holds nothing: a zero-filled file would otherwise turn every 6 bytes into an
// empty entry. A record whose only field is empty still gives a node.
void TestRecordDecoders::emptyRecordsGiveNoNodes() {
    const QByteArray bytes = serializeFields({text(1, "x"), text(2, "y")});
    // A field area of zero bytes or a negative length gives no node from any decoder, even though
    // the cursor holds valid fields.
    for (qint64 fieldBytes : {qint64(0), qint64(-7), qint64(-1)}) {
        QVERIFY(!decode(decodeMemoRecord, bytes, fieldBytes));
        QVERIFY(!decode(decodeContentStoreRecord, bytes, fieldBytes));
        QVERIFY(!decode(decodeSmsRecord, bytes, fieldBytes));
        QVERIFY(!decode(decodeCallLogRecord, bytes, fieldBytes));
        QVERIFY(!decode(decodeContactRecord, bytes, fieldBytes));
        QVERIFY(!decode(decodeMmsRecord, bytes, fieldBytes));
        QVERIFY(!decode(decodeCalendarRecord, bytes, fieldBytes));
    }
    // Three zero bytes form one field header (length 0, type 0). That is enough for a node, whose
    // title is empty but not null.
    const auto memo = decode(decodeMemoRecord, QByteArray(3, '\0'));
    QVERIFY(memo);
    QCOMPARE(memo->getTitle(), QString(""));
    QVERIFY(!memo->getTitle().isNull());
}

// A record that claims more bytes than the file holds: bytes past the end read as zero, so a text is
// cut at the end of the file and a raw chunk is padded with zeros to its stated length.
void TestRecordDecoders::fieldRunningPastEndOfFile() {
    QByteArray bytes = serializeFields({text(1, "name"), raw(7, QByteArray(40, 'd'))});
    // The 10 bytes cut off come from the end of the 40-byte chunk, so 30 'd' bytes remain in the
    // array.
    bytes.chop(10);
    // 0xfffffff8 claims a field area far past the array, so every read beyond its end relies on
    // the zero-fill rule.
    const auto node = decode(decodeContentStoreRecord, bytes, 0xfffffff8);
    QVERIFY(node);
    QCOMPARE(node->getFileName(), QString("name"));
    // The chunk keeps its stated 40 bytes: 30 read from the array and 10 zeros.
    QCOMPARE(node->getData(), QByteArray(30, 'd') + QByteArray(10, '\0'));
    QByteArray memo = serializeFields({text(1, "truncated title")});
    memo.chop(6);
    // Chopping 6 bytes and claiming 1000 leaves the title's first 10 characters.
    QCOMPARE(decode(decodeMemoRecord, memo, 1000)->getTitle(), QString("truncated "));
}

// Real "- All" records: header fields 0x02 (list id), 0x03 (account name), 0x05 (unique id), then the
// wrapper 0x0A with the entry's fields. Typed from the layout of Barry's CalendarAll and a Bold 9780
// address book as ipd2xml.lua reads it.
void TestRecordDecoders::wrappedHeader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<QStringList>("expected");
    // calendar: subject, information, location, start, end, all day; contact: name, first, last, fax
    QTest::newRow("calendar header feeds nothing; times, location, all day")
        << hex("0800 02 ffffffffffffffff  0800 03 44656661756c7400  0400 05 2a000000"
               "3100 0a  0100 01 61  0700 02 44696e6e657200  0400 05 095f7603"
               "0400 06 185f7603  0400 07 ae5f7603  0700 04 526f73612773 00  0100 ff 01")
        << true << QStringList{"Dinner", "", "Rosa's", "2010-06-12T18:00:00.000Z", "2010-06-12T20:30:00.000Z",
                               "true"};
    // A type 5 inside the entry triggers no second skip, so the type 6 start is still read. With
    // no type 7 the end stays empty.
    QTest::newRow("a reminder (type 5) inside the entry skips nothing")
        << hex("0400 05 01000000  1100 0a  0100 01 61  0400 05 095f7603  0400 06 185f7603") << true
        << QStringList{"", "", "", "2010-06-12T18:00:00.000Z", "", "false"};
    // Without type 5 there is no skip: type 2 is the subject and type 3 the information.
    QTest::newRow("flat calendar record without type 5 read as it stands")
        << hex("0600 02 4c756e636800  0500 03 526f6f6d00") << true
        << QStringList{"Lunch", "Room", "", "", "", "false"};
    // Only a non-zero 0xff byte sets all day.
    QTest::newRow("all-day flag 0 is not all day")
        << hex("0600 02 4c756e636800  0100 ff 00") << true << QStringList{"Lunch", "", "", "", "", "false"};
    // A start of zero is no time. An end field of 2 bytes is too short for a time, so it is
    // ignored.
    QTest::newRow("start of 0 minutes is no time; short time field ignored")
        << hex("0400 06 00000000  0200 07 185f") << true << QStringList{"", "", "", "", "", "false"};
    // The header's 0x03 field is skipped along with the other header fields, so the fax stays
    // empty. The two type 32 parts give "Lee Ann", with "Ann" first and "Lee" last.
    QTest::newRow("contact header's account name is no fax; first then last name")
        << hex("0800 02 ffffffffffffffff  0800 03 44656661756c7400  0400 05 2a000000"
               "0e00 0a  0400 20 416e6e00  0400 20 4c656500")
        << false << QStringList{"Lee Ann", "Ann", "Lee", ""};
    // With no type 5 header, type 3 is read as the fax.
    QTest::newRow("flat contact record without type 5 read as it stands")
        << hex("0400 20 416e6e00  0200 03 3900") << false << QStringList{"Ann", "Ann", "", "9"};
}

void TestRecordDecoders::wrappedHeader() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, calendar);
    QFETCH(QStringList, expected);
    if (calendar) {
        // These rows are checked through six calendar getters, with times compared as ISO strings.
        const auto node = decode(decodeCalendarRecord, bytes);
        QVERIFY(node);
        QCOMPARE(
            (QStringList{node->getSubject(), node->getInformation(), node->getLocation(),
                         iso(node->getStart()), iso(node->getEnd()), node->getAllDay() ? "true" : "false"}),
            expected);
    } else {
        // These rows are checked through four contact getters.
        const auto node = decode(decodeContactRecord, bytes);
        QVERIFY(node);
        QCOMPARE((QStringList{node->getName(), node->getFirstName(), node->getLastName(), node->getFax()}),
                 expected);
    }
}

// Type t + 0x80 holds a NUL byte and UTF-8 and reads as type t, in every decoder.
void TestRecordDecoders::highBitTexts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected");
    // 0xA0 is 0x20 + 0x80, the name type 32. The byte after the header is the NUL, followed by 10
    // bytes of UTF-8.
    QTest::newRow("contact name 0xA0")
        << hex("0b00 a0 00 ce9dceafcebacebfcf82") << "contact" << QString::fromUtf8("Νίκος");
    QTest::newRow("contact company 0xA1")
        << hex("0b00 a1 00 cea9cebcceadceb3ceb1") << "company" << QString::fromUtf8("Ωμέγα");
    // 0xA3 is 0x23 + 0x80, so the text is the address.
    QTest::newRow("contact address 0xA3")
        << hex("0e00 a3 00 e58c97e4baace8b7af31e58fb7") << "address" << QString::fromUtf8("北京路1号");
    // A closing NUL after the UTF-8 is not part of the text.
    QTest::newRow("closing NUL ends the text")
        << hex("0a00 a0 00 d09ad0bbd18ed18700") << "contact" << QString::fromUtf8("Ключ");
    // A lone 0xE9 is not valid UTF-8. In the high-bit form it becomes U+FFFD rather than 'é'.
    QTest::newRow("invalid UTF-8 is replaced, not read as Windows-1252")
        << hex("0300 a0 00 41e9") << "contact" << QString::fromUtf8("A\xef\xbf\xbd");
    // The plain type 0x20 still uses the Windows-1252 fallback for the same byte.
    QTest::newRow("plain type keeps the Windows-1252 fallback")
        << hex("0300 20 41e900") << "contact" << QString::fromUtf8("Aé");
    // 0x9F is type 31, so the name keeps the leading blank that call-log names get.
    QTest::newRow("call-log name 0x9F") << hex("0500 9f 00 cea9cebc") << "call" << QString::fromUtf8(" Ωμ");
    QTest::newRow("memo title 0x81") << hex("0500 81 00 d09ad0bb") << "memo" << QString::fromUtf8("Кл");
    QTest::newRow("calendar subject 0x82 and location 0x84")
        << hex("0500 82 00 cea9cebc  0500 84 00 d09ad0bb") << "calendar" << QString::fromUtf8("Ωμ|Кл");
    // 0xEF is type 111, an MMS address.
    QTest::newRow("MMS address 0xEF") << hex("0300 ef 00 4142") << "mms"
                                      << "AB";
    // The type 7 chunk is there because a file name with no data gives no node.
    QTest::newRow("content-store file name 0x81")
        << hex("0300 81 00 4142  0a00 07 30313233343536373839") << "content"
        << "AB";
    // 0x82 is type 2. The 4-byte number prefix comes before the NUL, and the UTF-8 follows it.
    QTest::newRow("SMS number 0x82 after its 4-byte prefix") << hex("0800 82 00000000 00 2b3135") << "sms"
                                                             << "+15";
}

// Picks a decoder and getter by the row's database column. Every row must yield a node, since the
// result is dereferenced without a check.
void TestRecordDecoders::highBitTexts() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    QString actual;
    if (database == "contact")
        actual = decode(decodeContactRecord, bytes)->getName();
    else if (database == "company")
        actual = decode(decodeContactRecord, bytes)->getCompany();
    else if (database == "address")
        actual = decode(decodeContactRecord, bytes)->getAddress();
    else if (database == "call")
        actual = decode(decodeCallLogRecord, bytes)->getName();
    else if (database == "memo")
        actual = decode(decodeMemoRecord, bytes)->getTitle();
    else if (database == "calendar") {
        const auto node = decode(decodeCalendarRecord, bytes);
        actual = node->getSubject() + "|" + node->getLocation();
    } else if (database == "mms")
        actual = decode(decodeMmsRecord, bytes)->getNumber();
    else if (database == "content")
        actual = decode(decodeContentStoreRecord, bytes)->getFileName();
    else if (database == "sms")
        actual = decode(decodeSmsRecord, bytes)->getPhoneNumber();
    QCOMPARE(actual, expected);
}

// Bodies by the coding byte at offset 29 of field 1 (GSM septets as ipddump and Blackberry2Droid read
// them), or by the first byte of field 7 when field 1 is too short.
void TestRecordDecoders::smsBody_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("expected");
    // A 64-byte header with direction 1 and coding 0, then the body as type 4.
    const auto gsm = [](const char* body) {
        return Fields{raw(1, headerBytes(64, 1, 0)), raw(4, hex(body))};
    };
    // Coding 0 maps each byte as a GSM 03.38 septet: 0x00 @, 0x01 £, 0x02 $, 0x11 _.
    QTest::newRow("GSM @ £ $ _") << gsm("00 01 02 11") << QString::fromUtf8("@£$_");
    QTest::newRow("GSM Grüße") << gsm("47 72 7e 1e 65") << QString::fromUtf8("Grüße");
    QTest::newRow("GSM Ä ä ü Ñ é") << gsm("5b 20 7b 20 7e 20 5d 20 05") << QString::fromUtf8("Ä ä ü Ñ é");
    QTest::newRow("GSM Greek capitals Δ Ω") << gsm("10 15") << QString::fromUtf8("ΔΩ");
    // 0x1B followed by a septet selects the GSM extension table.
    QTest::newRow("GSM escapes € [ ] { } \\ ^ ~ |")
        << gsm("1b65 1b3c 1b3e 1b28 1b29 1b2f 1b14 1b3d 1b40") << QString::fromUtf8("€[]{}\\^~|");
    // An escape to a septet with no extension entry shows the septet's default character.
    QTest::newRow("GSM escape to an unknown septet shows the septet") << gsm("1b 41") << "A";
    // A lone escape at the very end adds nothing.
    QTest::newRow("GSM escape at the end shows nothing") << gsm("41 1b") << "A";
    // Trailing zero bytes are dropped as padding, while a zero between other bytes is '@'.
    QTest::newRow("GSM trailing zero bytes are padding") << gsm("48 69 00 00 00") << "Hi";
    QTest::newRow("GSM zero byte inside is @") << gsm("61 00 62") << "a@b";
    // A byte of 0x80 or more cannot be a septet, so the body is decoded by the text rule instead.
    QTest::newRow("coding 0 with a byte >= 0x80 is no septets: UTF-8")
        << gsm("5a 6f c3 ab") << QString::fromUtf8("Zoë");
    QTest::newRow("coding 0 with a Windows-1252 byte") << gsm("63 61 66 e9") << QString::fromUtf8("café");
    QTest::newRow("8-bit coding: Windows-1252")
        << Fields{raw(1, headerBytes(64, 1, 1)), raw(4, hex("63 61 66 e9"))} << QString::fromUtf8("café");
    // UCS-2 code units are big-endian: 03A9 is Ω and 03BC is μ.
    QTest::newRow("UCS-2 coding") << Fields{raw(1, headerBytes(64, 1, 2)), raw(4, hex("03a9 03bc"))}
                                  << QString::fromUtf8("Ωμ");
    // A 20-byte header has no byte 29, so the coding comes from field 7's first byte. 0 means GSM,
    // which makes 00 '@'.
    QTest::newRow("short header: coding 0 from field 7")
        << Fields{raw(1, headerBytes(20, 1, -1)), raw(7, hex("00 00 00 00")), raw(4, hex("61 00 62"))}
        << "a@b";
    // Field 7 may come after the body and is still used.
    QTest::newRow("short header: UCS-2 from field 7")
        << Fields{raw(1, headerBytes(20, 1, -1)), raw(4, hex("03a9")), raw(7, hex("02 00 00 00"))}
        << QString::fromUtf8("Ω");
    // The header's coding 0 is used even though field 7 says 02, so 1b65 decodes as €.
    QTest::newRow("header's coding wins over field 7")
        << Fields{raw(7, hex("02")), raw(1, headerBytes(64, 1, 0)), raw(4, hex("1b65"))}
        << QString::fromUtf8("€");
    // With no coding at all, 0x40 stays '@' (in GSM it would be ¡) and the trailing zero is
    // dropped.
    QTest::newRow("no coding anywhere: text rule, @ stays @") << Fields{raw(4, hex("61 40 62 00"))} << "a@b";
    // A body in type 0x84 is a NUL followed by UTF-8, decoded as UTF-8 even though the header says
    // coding 0.
    QTest::newRow("high-bit body 0x84 is UTF-8")
        << Fields{raw(1, headerBytes(64, 1, 0)), raw(0x84, hex("00 ce a9"))} << QString::fromUtf8("Ω");
    // A round trip through the writer's GSM packing, including characters that need the escape
    // table.
    QTest::newRow("written by the IPD writer in GSM")
        << smsFields(true, "1", QString::fromUtf8("Grüße an Zoé @ 5$ [€]"), 1)
        << QString::fromUtf8("Grüße an Zoé @ 5$ [€]");
}

void TestRecordDecoders::smsBody() {
    QFETCH(Fields, fields);
    QFETCH(QString, expected);
    QCOMPARE(decode(decodeSmsRecord, serializeFields(fields))->getContent(), expected);
}

// Field 1: status word at 5, the handset's time at 13 and the service centre's at 21 (u64 milliseconds),
// as Barry's SMSMetaData and bb_sms_format.txt lay them out.
void TestRecordDecoders::smsHeader_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QStringList>("expected"); // dateTime, serviceCentreDateTime, status, messageType
    // Offsets: 0 is the direction (1), 5 to 8 the status word, 13 to 20 and 21 to 28 the two
    // little-endian u64 times in milliseconds, and 29 the coding. The times differ by 0xcf82 -
    // 0xc3ca = 3000 ms, the 3 seconds between 14:00:02.250 and 14:00:05.250.
    const QByteArray received =
        hex("01 00 00 0000 ff070000 00000000 82cf752c29010000 cac3752c29010000 00") + QByteArray(34, '\0');
    QTest::newRow("received, both times")
        << received
        << QStringList{"2010-06-12T14:00:05.250Z", "2010-06-12T14:00:02.250Z", "received", "Incoming"};
    QByteArray failed = received;
    // Rewrites the first 9 bytes: direction 0, byte 1 set to 0x80, and a different status word.
    failed.replace(0, 9, hex("00 80 00 0000 ff1f0000"));
    QTest::newRow("send error") << failed
                                << QStringList{"2010-06-12T14:00:05.250Z", "2010-06-12T14:00:02.250Z",
                                               "failed", "outgoing"};
    // Each status row starts from the received header, changing only the direction (to 0) and the
    // status word at 5 to 8.
    const auto status = [&](const char* word) {
        QByteArray header = received;
        header[0] = 0;
        header.replace(5, 4, hex(word));
        return header;
    };
    QTest::newRow("delivered counts as sent")
        << status("ffff3f00")
        << QStringList{"2010-06-12T14:00:05.250Z", "2010-06-12T14:00:02.250Z", "sent", "outgoing"};
    QTest::newRow("sent") << status("ffffff01")
                          << QStringList{"2010-06-12T14:00:05.250Z", "2010-06-12T14:00:02.250Z", "sent",
                                         "outgoing"};
    QTest::newRow("waiting counts as sent")
        << status("ffffff07")
        << QStringList{"2010-06-12T14:00:05.250Z", "2010-06-12T14:00:02.250Z", "sent", "outgoing"};
    QTest::newRow("draft") << status("ffffff7f")
                           << QStringList{"2010-06-12T14:00:05.250Z", "2010-06-12T14:00:02.250Z", "draft",
                                          "outgoing"};
    QTest::newRow("unknown status word")
        << status("34120000")
        << QStringList{"2010-06-12T14:00:05.250Z", "2010-06-12T14:00:02.250Z", "", "outgoing"};
    // The first time needs bytes 13 to 20, so 20 bytes hold no time, while the status word at 5 to
    // 8 is still read.
    QTest::newRow("header too short for the times")
        << received.left(20) << QStringList{"", "", "received", "Incoming"};
    // 28 bytes hold the first time, but not the second, which needs bytes up to 28.
    QTest::newRow("header holds the first time only")
        << received.left(28) << QStringList{"2010-06-12T14:00:05.250Z", "", "received", "Incoming"};
    QByteArray zeroTimes = received;
    zeroTimes.replace(13, 16, QByteArray(16, '\0'));
    // A zero count of milliseconds is no time, not the start of 1970.
    QTest::newRow("zero times are no times") << zeroTimes << QStringList{"", "", "received", "Incoming"};
    QByteArray farFuture = received;
    // All ones is far beyond the year 9999, so that time is invalid while the other one is kept.
    farFuture.replace(13, 8, hex("ffffffffffffffff"));
    QTest::newRow("time past the year 9999 is no time")
        << farFuture << QStringList{"", "2010-06-12T14:00:02.250Z", "received", "Incoming"};
}

void TestRecordDecoders::smsHeader() {
    QFETCH(QByteArray, header);
    QFETCH(QStringList, expected);
    // Only field 1 is present, so the body and number are empty and each row checks the header
    // alone.
    const auto node = decode(decodeSmsRecord, serializeFields({raw(1, header)}));
    QCOMPARE((QStringList{iso(node->getDateTime()), iso(node->getServiceCentreDateTime()), node->getStatus(),
                          node->getMessageType()}),
             expected);
}

// Field 4 of a call: u64 milliseconds since 1970 UTC, as Barry's CallLog reads it.
void TestRecordDecoders::callDate_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // The same 8 bytes as the SMS header's first time, so both read as the same instant.
    QTest::newRow("8-byte time") << hex("0800 04 82cf752c29010000") << "2010-06-12T14:00:05.250Z";
    // The time is read only from a field of 8 bytes.
    QTest::newRow("shorter field holds no time") << hex("0400 04 82cf752c") << "";
    QTest::newRow("zero is no time") << hex("0800 04 0000000000000000") << "";
    // 2c 01 00 00 is 300 in little-endian order. Type 3 is the duration, so no call time is set.
    QTest::newRow("duration's seconds kept as a number too") << hex("0400 03 2c010000") << "";
}

void TestRecordDecoders::callDate() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const auto node = decode(decodeCallLogRecord, bytes);
    QCOMPARE(iso(node->getDateTime()), expected);
    // Byte 2 is the type byte, after the 2-byte length, so the seconds check runs only on the
    // duration row.
    if (bytes.at(2) == 3)
        QCOMPARE(node->getDurationSeconds(), quint32(300));
}

// A field that claims more bytes than its record holds is cut at the record's end: it must not read the
// records that follow (and copy them again for every such field).
void TestRecordDecoders::fieldsClampedToTheirRecord() {
    // Length 0xffff with type 0x69 (105), an MMS data chunk, followed by 13 data bytes: the record
    // is 16 bytes.
    const QByteArray record = hex("ffff 69") + QByteArray("0123456789abc");
    // 70000 bytes follow the record, more than the 65535 the field claims. An unclamped read would
    // find enough bytes and take the 'x's.
    const QByteArray file = record + QByteArray(70000, 'x');
    const ByteCursor cursor(reinterpret_cast<const uchar*>(file.constData()), file.size());
    const std::unique_ptr<PRBlackBerryMMSMessageNode> mms(decodeMmsRecord(cursor, 0, record.size()));
    QCOMPARE(mms->getContentData(), QByteArray("0123456789abc"));
    const QByteArray memo = hex("ffff 01") + QByteArray("Title") + QByteArray(100, 'x');
    const ByteCursor memoCursor(reinterpret_cast<const uchar*>(memo.constData()), memo.size());
    // The record is 8 bytes: a 3-byte header plus "Title". The 100 'x' bytes after it are not part
    // of the title.
    const std::unique_ptr<PRBlackBerryNoteNode> note(decodeMemoRecord(memoCursor, 0, 8));
    QCOMPARE(note->getTitle(), QString("Title"));
}

// Same runner as the other decoder test: one run per slot and row, with the moc output included
// for the class above.
QTEST_GUILESS_MAIN(TestRecordDecoders)
#include "tst_RecordDecoders.moc"
