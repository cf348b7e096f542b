// The mail, task and bookmark decoders: fixtures from our writer, and byte cases typed from public notes
// on real handsets (the packed message date, the minutes-since-1900 due date, a real bookmark record).
#include "backup/IpdReader.h"
#include "backup/PRBlackBerryBookmarkNode.h"
#include "backup/PRBlackBerryMailNode.h"
#include "backup/PRBlackBerryTaskNode.h"
#include "backup/PimDecoders.h"
#include "tests/backup/RecordingReceiver.h"
#include "tools/ipdwriter/PimFields.h"

#include <QtTest>

#include <memory>

using namespace Backup;
using namespace IpdFields;

namespace {

// Gives the cursor the array's own data pointer and size, so the array has to stay alive for as
// long as anything reads through that cursor.
ByteCursor cursorOf(const QByteArray& bytes) {
    return ByteCursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

// The field area of a record as the reader hands it to a decoder.
QByteArray recordBody(const IpdRecord& record) {
    // Any leading bytes of the record come first, then the serialized field list, in the order the
    // decoders expect to walk them.
    return record.leading + serializeFields(record.fields);
}

// The decoders return raw pointers; the unique_ptr owns the node, so every test row frees what it
// decoded. The field area starts at offset 0 and spans the whole body. The kind defaults to Email,
// which is why message() expects "E-mail".
std::unique_ptr<PRBlackBerryMailNode> decodeMessage(const QByteArray& body,
                                                    MessageKind kind = MessageKind::Email) {
    return std::unique_ptr<PRBlackBerryMailNode>(decodeMessageRecord(cursorOf(body), 0, body.size(), kind));
}

// Same wrapping as decodeMessage, for task records: offset 0, with the field area as long as the
// body.
std::unique_ptr<PRBlackBerryTaskNode> decodeTask(const QByteArray& body) {
    return std::unique_ptr<PRBlackBerryTaskNode>(decodeTaskRecord(cursorOf(body), 0, body.size()));
}

// Same wrapping again, for bookmark records.
std::unique_ptr<PRBlackBerryBookmarkNode> decodeBookmark(const QByteArray& body) {
    return std::unique_ptr<PRBlackBerryBookmarkNode>(decodeBookmarkRecord(cursorOf(body), 0, body.size()));
}

// The sent time of the lunch sample. messageKinds compares against it, and the received time is
// taken as 64 seconds later.
const QDateTime lunchSent(QDate(2011, 5, 4), QTime(13, 37, 10), Qt::UTC);

// Returns a fresh sample by value, so each row can change its own copy without touching the other
// rows.
MessageSample lunch() {
    return lunchMessage();
}

// A fixed part with only the marks and the given sent date and time bytes, typed byte by byte.
QByteArray fixedPartWithSent(quint8 date0, quint8 date1, quint8 time0, quint8 time1) {
    // 116 zero bytes. The decoder treats them as a fixed part only when 'j' is at offset 0 and 'd'
    // is at 111 (see the "lone 'j'" row). Each date and time pair is a little-endian 16-bit value:
    // bytes 39 and 40 hold the date, 41 and 42 the time.
    QByteArray part(116, '\0');
    part[0] = 'j';
    part[111] = 'd';
    part[39] = char(date0);
    part[40] = char(date1);
    part[41] = char(time0);
    part[42] = char(time1);
    return part;
}

} // namespace

class TestPimDecoders : public QObject {
    Q_OBJECT
  private slots:
    void message_data();
    void message();
    void messageKinds();
    void packedDate_data();
    void packedDate();
    void addressBytes_data();
    void addressBytes();
    void task_data();
    void task();
    void bookmark_data();
    void bookmark();
    void databasesInTheWalk();
    void fieldsRunningPastTheFile();
};

// One row per record layout. Each column is compared with the node member of the same meaning;
// from and to are compared after joining with ", ".
void TestPimDecoders::message_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<QString>("date");

    // The plain sample has one address field per recipient, and the decoder joins them into the to
    // list in their stored order.
    const MessageSample plain = lunch();
    QTest::newRow("one address field per recipient joins into one list")
        << recordBody(messageRecord(0, plain)) << "Ann Lee <ann@example.com>"
        << "Bob Stone <bob@example.com>, carol@example.com"
        << "Lunch on Friday"
        << "Shall we meet at noon?\nAnn"
        << "" << QStringList() << "2011-05-04 13:37:10";

    // Only an HTML body here: text stays empty and the markup, entity included, comes back
    // unchanged.
    MessageSample html = lunch();
    html.body.clear();
    html.htmlBody = QStringLiteral("<html><body><p>At <b>noon</b>&nbsp;then</p></body></html>");
    QTest::newRow("an HTML body keeps its markup past its 97-byte prefix")
        << recordBody(messageRecord(0, html)) << "Ann Lee <ann@example.com>"
        << "Bob Stone <bob@example.com>, carol@example.com"
        << "Lunch on Friday"
        << ""
        << "<html><body><p>At <b>noon</b>&nbsp;then</p></body></html>" << QStringList()
        << "2011-05-04 13:37:10";

    // Each attachment name is written as its own field, and the names come back in the order
    // written, spaces included.
    MessageSample attached = lunch();
    attached.attachments = QStringList{"menu.pdf", "map of town.jpg"};
    QTest::newRow("each attachment field names one attachment")
        << recordBody(messageRecord(0, attached)) << "Ann Lee <ann@example.com>"
        << "Bob Stone <bob@example.com>, carol@example.com"
        << "Lunch on Friday"
        << "Shall we meet at noon?\nAnn"
        << "" << QStringList{"menu.pdf", "map of town.jpg"} << "2011-05-04 13:37:10";

    // Without the fixed part there is no packed sent date, so dateText is empty while every field
    // is still read.
    MessageSample bare = lunch();
    bare.fixedPart = false;
    QTest::newRow("a plain field list without the fixed part reads its fields and has no date")
        << recordBody(messageRecord(0, bare)) << "Ann Lee <ann@example.com>"
        << "Bob Stone <bob@example.com>, carol@example.com"
        << "Lunch on Friday"
        << "Shall we meet at noon?\nAnn"
        << "" << QStringList() << "";

    // With sent cleared, dateText falls back to the received time: 13:37:10 plus 64 seconds is
    // 13:38:14.
    MessageSample received = lunch();
    received.sent = QDateTime();
    QTest::newRow("without a sent date the received date shows")
        << recordBody(messageRecord(0, received)) << "Ann Lee <ann@example.com>"
        << "Bob Stone <bob@example.com>, carol@example.com"
        << "Lunch on Friday"
        << "Shall we meet at noon?\nAnn"
        << "" << QStringList() << "2011-05-04 13:38:14";

    // 'j' first but no 'd' at 111: the bytes are a field list, whose first field claims 0x..6A bytes.
    QByteArray unmarked = fixedPartWithSent(0xa4, 0x1e, 0xa5, 0x6c);
    // Breaking the second mark makes the decoder walk the bytes as fields. Nothing readable comes
    // out, but a node is still returned, with every text empty.
    unmarked[111] = 'x';
    QTest::newRow("a lone 'j' is no fixed part") << unmarked << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "" << QStringList() << "";

    // Non-ASCII names and subjects written by the writer must come back as the same QStrings.
    MessageSample utf8 = lunch();
    utf8.from = {{QStringLiteral("Zoë Ørsted"), "zoe@example.com"}};
    utf8.subject = QStringLiteral("Grüße aus Köln");
    QTest::newRow("names and subjects in UTF-8")
        << recordBody(messageRecord(0, utf8)) << QStringLiteral("Zoë Ørsted <zoe@example.com>")
        << "Bob Stone <bob@example.com>, carol@example.com" << QStringLiteral("Grüße aus Köln")
        << "Shall we meet at noon?\nAnn"
        << "" << QStringList() << "2011-05-04 13:37:10";
}

// Every row must yield a node. QTEST compares each value with the column of the given name in the
// current row.
void TestPimDecoders::message() {
    QFETCH(QByteArray, body);
    const auto node = decodeMessage(body);
    QVERIFY(node);
    QTEST(node->from.join(", "), "from");
    QTEST(node->to.join(", "), "to");
    QTEST(node->subject, "subject");
    QTEST(node->body, "text");
    QTEST(node->htmlBody, "html");
    QTEST(node->attachments, "attachments");
    QTEST(node->dateText, "date");
    QCOMPARE(node->kind, QStringLiteral("E-mail"));
}

// The same bytes under three kinds. Only the kind argument changes the kind string, so it is set
// by the caller and not read from the record.
void TestPimDecoders::messageKinds() {
    const QByteArray body = recordBody(messageRecord(0, lunch()));
    // The temporary node from each call is freed at the end of its own statement.
    QCOMPARE(decodeMessage(body, MessageKind::Pin)->kind, QStringLiteral("PIN"));
    QCOMPARE(decodeMessage(body, MessageKind::SavedEmail)->kind, QStringLiteral("Saved E-mail"));
    const auto node = decodeMessage(body);
    QCOMPARE(node->cc, QStringList{"Dan <dan@example.com>"});
    // Both times are checked exactly, including the 64-second gap that the "received date shows"
    // row depends on.
    QCOMPARE(node->sent, lunchSent);
    QCOMPARE(node->received, lunchSent.addSecs(64));
}

// Date: year since 1996 in the top 7 bits, month in 4, day in 5; time: hour 5 bits, minute 6, seconds/2 5.
void TestPimDecoders::packedDate_data() {
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QDateTime>("sent");
    // 0x1ea4 splits into 0001111 (15, so 1996 + 15 = 2011), 0101 (month 5) and 00100 (day 4).
    // 0x6ca5 splits into 01101 (13), 100101 (37) and 00101 (5 × 2 = 10 seconds).
    QTest::newRow("2011-05-04 13:37:10 as a4 1e / a5 6c")
        << fixedPartWithSent(0xa4, 0x1e, 0xa5, 0x6c)
        << QDateTime(QDate(2011, 5, 4), QTime(13, 37, 10), Qt::UTC);
    // 0x0221 splits into 0000001, 0001 and 00001: year 1997, month 1, day 1, with a zero time.
    QTest::newRow("1997-01-01 00:00:00, the year field's first step")
        << fixedPartWithSent(0x21, 0x02, 0x00, 0x00) << QDateTime(QDate(1997, 1, 1), QTime(0, 0), Qt::UTC);
    // 0x1b9f gives year 13 (2009), month 12, day 31. 0xbf7d gives hour 23, minute 59 and 29 × 2 =
    // 58 seconds.
    QTest::newRow("2009-12-31 23:59:58 uses every field's top value")
        << fixedPartWithSent(0x9f, 0x1b, 0x7d, 0xbf)
        << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58), Qt::UTC);
    // 0x1fa4 is the first row's date with the month bits set to 1101, which is 13, so no valid
    // date is formed.
    QTest::newRow("month 13 is no date") << fixedPartWithSent(0xa4, 0x1f, 0xa5, 0x6c) << QDateTime();
    // 0xc800 puts 11001 (25) in the hour bits, so the time is rejected and sent is invalid.
    QTest::newRow("hour 25 is no time") << fixedPartWithSent(0xa4, 0x1e, 0x00, 0xc8) << QDateTime();
    // Zero bytes give no date at all, rather than a date near 1996.
    QTest::newRow("an all-zero date is none") << fixedPartWithSent(0, 0, 0, 0) << QDateTime();
}

void TestPimDecoders::packedDate() {
    QFETCH(QByteArray, part);
    QFETCH(QDateTime, sent);
    // A one-field list follows the fixed part, so each row also checks that the walk picks up
    // fields after the 116 bytes.
    const auto node = decodeMessage(part + serializeFields({text(MessageField::Subject, "s")}));
    QCOMPARE(node->sent, sent);
    QCOMPARE(node->subject, QStringLiteral("s"));
}

// Each row is a whole body made of one type 5 field: a 2-byte little-endian length, the type byte,
// 8 unused bytes, then a NUL-ended name followed by a NUL-ended address.
void TestPimDecoders::addressBytes_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("from");
    // length 0x1a, type 5, 8 bytes we do not use, "Ann\0ann@x.org\0"
    QTest::newRow("name and address") << QByteArray::fromHex("1a0005"
                                                             "0102030405060708"
                                                             "416e6e00"
                                                             "616e6e40782e6f726700")
                                      << "Ann <ann@x.org>";
    // An empty name leaves only the bare address, with no angle brackets.
    QTest::newRow("empty name") << QByteArray::fromHex("170005"
                                                       "0000000000000000"
                                                       "00"
                                                       "616e6e40782e6f726700")
                                << "ann@x.org";
    // A name with no address after it is shown alone, also without brackets.
    QTest::newRow("name without its address") << QByteArray::fromHex("0c0005"
                                                                     "0000000000000000"
                                                                     "416e6e00")
                                              << "Ann";
    // A text that runs to the field's end without a NUL is still read up to that end.
    QTest::newRow("no NUL before the field ends") << QByteArray::fromHex("0b0005"
                                                                         "0000000000000000"
                                                                         "416e6e")
                                                  << "Ann";
    // Four bytes do not cover the 8 unused bytes, so no name or address is read and from is empty.
    QTest::newRow("shorter than its 8 leading bytes") << QByteArray::fromHex("040005"
                                                                             "41424344")
                                                      << "";
}

// The body starts with a length byte rather than 'j', so the decoder reads it as a plain field
// list.
void TestPimDecoders::addressBytes() {
    QFETCH(QByteArray, field);
    QTEST(decodeMessage(field)->from.join(", "), "from");
}

// Rows written by the writer, plus hand-typed fields in the same layout: a 2-byte little-endian
// length, a type byte, then the data.
void TestPimDecoders::task_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("priority");

    const QDateTime due(QDate(2012, 3, 9), QTime(17, 30), Qt::UTC);
    // Status 1 reads as "In Progress" and priority 0 as "High".
    QTest::newRow("task with a due date")
        << serializeFields(taskFields("File taxes", "forms in drawer", due, 1, 0)) << "File taxes" << due
        << "In Progress"
        << "High";
    // Status 2 reads as "Completed" and priority 2 as "Low". An invalid due time gives an invalid
    // due and an empty dueText.
    QTest::newRow("task without a due date")
        << serializeFields(taskFields("Water plants", "", QDateTime(), 2, 2)) << "Water plants" << QDateTime()
        << "Completed"
        << "Low";
    // 0x0350c118 minutes after 1900 is 2005-10-04 18:00 UTC (2 pm in the Eastern zone).
    QTest::newRow("due minutes typed as bytes")
        << QByteArray::fromHex("020002"
                               "6100"
                               "040005"
                               "18c15003")
        << "a" << QDateTime(QDate(2005, 10, 4), QTime(18, 0), Qt::UTC) << ""
        << "";
    // The same due bytes, followed by a type 8 field holding 0. The zero flag leaves due invalid
    // even though a minute count was read.
    QTest::newRow("due flag off hides a left-over due time") << QByteArray::fromHex("040005"
                                                                                    "18c15003"
                                                                                    "010008"
                                                                                    "00")
                                                             << "" << QDateTime() << ""
                                                             << "";
    // All ones is the no-due value, not a real minute count.
    QTest::newRow("the none value") << QByteArray::fromHex("040005"
                                                           "ffffffff")
                                    << "" << QDateTime() << ""
                                    << "";
    // The due value is read only from a field of exactly 4 bytes; 2 bytes leave due invalid.
    QTest::newRow("a 2-byte due field is no minute count") << QByteArray::fromHex("020005"
                                                                                  "18c1")
                                                           << "" << QDateTime() << ""
                                                           << "";
    // Status 5 and priority 3 have no names, so both strings stay empty instead of failing.
    QTest::newRow("status and priority past their names") << QByteArray::fromHex("010009"
                                                                                 "05"
                                                                                 "01000a"
                                                                                 "03")
                                                          << "" << QDateTime() << ""
                                                          << "";
}

// For rows with no title field the decoder still returns a node, so node is dereferenced without a
// check.
void TestPimDecoders::task() {
    QFETCH(QByteArray, body);
    const auto node = decodeTask(body);
    QTEST(node->title, "title");
    QTEST(node->due, "due");
    QTEST(node->status, "status");
    QTEST(node->priority, "priority");
    QFETCH(QDateTime, due);
    // dueText is the due time formatted as yyyy-MM-dd HH:mm, or empty when due is invalid.
    QCOMPARE(node->dueText, due.isValid() ? due.toString("yyyy-MM-dd HH:mm") : QString());
}

void TestPimDecoders::bookmark_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    // A record of a handset's "Browser Bookmarks", typed from a public USB capture.
    QTest::newRow("captured record") << QByteArray::fromHex(
                                            "2f0011"
                                            "86ad86c13b00"
                                            "0401000e"
                                            "5061676520642761636375656"
                                            "9"
                                            "6c"
                                            "81b9fcf8f6c2e3a4d50801"
                                            "050000a3f9f7f8e66e000001"
                                            "3e0012"
                                            "001d"
                                            "687474703a2f2f6d6f62696c652e626c61636b62657272792e636f6d2f"
                                            "01c2210000000001"
                                            "010009"
                                            "47504d4453455530310004000100044950505004")
                                     << "Page d'accueil"
                                     << "http://mobile.blackberry.com/";
    // Its properties as another capture shows them, with an icon section that claims 0xa5 bytes.
    QTest::newRow("captured properties with an odd icon size")
        << QByteArray::fromHex("2a0011"
                               "859bedca1300"
                               "04010009"
                               "486f6d652050616765"
                               "81b9fcf8f6c2e3a4d50801"
                               "050000a5b8f097e43a000001")
        << "Home Page"
        << "";
    // A round trip through the writer's bookmark layout.
    QTest::newRow("written by our writer")
        << serializeFields(bookmarkFields("Wetter", "http://wetter.example/")) << "Wetter"
        << "http://wetter.example/";
    // Both inner sections claim 0xffff bytes. Each text is cut at the end of the field it sits in,
    // which gives "ABCD" and "ABC".
    QTest::newRow("sizes claiming more than the field hold") << QByteArray::fromHex("0e0011"
                                                                                    "870000000000"
                                                                                    "0401ffff"
                                                                                    "41424344"
                                                                                    "050012"
                                                                                    "ffff414243")
                                                             << "ABCD"
                                                             << "ABC";
    // A section marked absent yields an empty name and url, not a decoding failure.
    QTest::newRow("a name section marked absent") << QByteArray::fromHex("0a0011"
                                                                         "870000000000"
                                                                         "04000004")
                                                  << ""
                                                  << "";
}

// Each row's body must decode to a node; only name and url are compared.
void TestPimDecoders::bookmark() {
    QFETCH(QByteArray, body);
    const auto node = decodeBookmark(body);
    QTEST(node->name, "name");
    QTEST(node->url, "url");
}

// The first number of each record picks its database from the name list. The database name chooses
// the decoder and, for mail, the kind.
void TestPimDecoders::databasesInTheWalk() {
    MessageSample pin = lunch();
    // A recipient with an empty name and a PIN as its address.
    pin.to = {{"", "2100000A"}};
    const QByteArray file = buildIpdFile(
        {"Messages", "PIN Messages", "Saved Email Messages", "Tasks", "Browser Bookmarks", "Memos"},
        {messageRecord(0, lunch()),
         messageRecord(1, pin),
         messageRecord(2, lunch()),
         {3, taskFields("t", "", QDateTime(), 0, 1)},
         {4, bookmarkFields("b", "http://b.example/")},
         {5, {text(1, "memo")}}});
    RecordingReceiver receiver;
    IpdReader reader;
    // The receiver logs one entry per decoded record, then each progress report, in the order the
    // reader sends them.
    reader.readWholeFile(cursorOf(file), receiver);
    QCOMPARE(receiver.log,
             QStringList({"mail", "progress 50", "mail", "progress 50", "mail", "progress 50", "task",
                          "progress 85", "bookmark", "progress 30", "memo", "progress 90"}));
    QCOMPARE(receiver.mail.at(1)->kind, QStringLiteral("PIN"));
    // With no name, the recipient appears only as its PIN.
    QCOMPARE(receiver.mail.at(1)->to, QStringList{"2100000A"});
    QCOMPARE(receiver.mail.at(2)->kind, QStringLiteral("Saved E-mail"));
    // Priority 1 from taskFields reads as "Normal".
    QCOMPARE(receiver.tasks.at(0)->priority, QStringLiteral("Normal"));
    QCOMPARE(receiver.bookmarks.at(0)->url, QStringLiteral("http://b.example/"));
    QVERIFY(reader.outcome().complete());
}

// A record cut by the end of the file: every read stays inside the bytes (the sanitizers watch).
void TestPimDecoders::fieldsRunningPastTheFile() {
    // The HTML body and the attachment add field types, so more cut points fall inside different
    // kinds of field.
    MessageSample m = lunch();
    m.htmlBody = QStringLiteral("<p>x</p>");
    m.attachments = QStringList{"a.txt"};
    const QByteArray whole = recordBody(messageRecord(0, m));
    // Every cut still passes whole.size() as the field area, so the decoder is told of more bytes
    // than the cursor holds. It must stop at the cursor's end and still return a node. Cuts step
    // by 7 through the longer message record.
    for (int cut = 0; cut < whole.size(); cut += 7) {
        const QByteArray part = whole.left(cut);
        const ByteCursor cursor = cursorOf(part);
        std::unique_ptr<PRBlackBerryMailNode> node(
            decodeMessageRecord(cursor, 0, whole.size(), MessageKind::Email));
        QVERIFY(node);
    }
    // Task and bookmark records are cut at every length, from zero upward.
    const QByteArray task = serializeFields(taskFields("t", "n", QDateTime::currentDateTimeUtc(), 1, 1, "c"));
    const QByteArray bookmark = serializeFields(bookmarkFields("b", "http://b/"));
    for (int cut = 0; cut < task.size(); ++cut)
        QVERIFY(std::unique_ptr<PRBlackBerryTaskNode>(
            decodeTaskRecord(cursorOf(task.left(cut)), 0, task.size())));
    for (int cut = 0; cut < bookmark.size(); ++cut)
        QVERIFY(std::unique_ptr<PRBlackBerryBookmarkNode>(
            decodeBookmarkRecord(cursorOf(bookmark.left(cut)), 0, bookmark.size())));
}

// Creates a QCoreApplication and runs each private slot, once per row for slots that have a _data
// twin. The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPimDecoders)
#include "tst_PimDecoders.moc"
