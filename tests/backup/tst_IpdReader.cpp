// The container reader: name table, record walk, routing by database name, progress values, damaged files.
#include "RecordingReceiver.h"
#include "backup/IpdReader.h"
#include "tools/ipdwriter/IpdWriter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace IpdFields;
using Records = QVector<IpdRecord>;
using namespace Backup;
using Names = QList<QByteArray>;
using Fields = QVector<IpdField>;
// QTest::addColumn and QFETCH can only carry types known to the meta-type system, so the three
// container aliases used as columns below are registered here.
Q_DECLARE_METATYPE(Fields)
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(Names)

namespace {

// Points a ByteCursor at the array's bytes and length and runs a whole-container read into the
// given receiver. It returns the receiver's log, and the receiver stays with the caller so its
// typed lists can be checked as well.
QStringList readWhole(const QByteArray& bytes, RecordingReceiver& receiver) {
    IpdReader reader;
    reader.readWholeFile(ByteCursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()),
                         receiver);
    return receiver.log;
}

// Same as readWhole but runs the single-database read, in which there is no name table and every
// record belongs to the file's one database.
QStringList readSingle(const QByteArray& bytes, RecordingReceiver& receiver) {
    IpdReader reader;
    reader.readDatabaseFile(ByteCursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()),
                            receiver);
    return receiver.log;
}

// A lengthOverride of -1 leaves the record length to the writer. Any other value is written as the
// record's stated length, which the rows below use to forge lengths such as 7, 400 or 2^32-1 that
// disagree with the fields actually present.
IpdRecord record(quint16 id, const QVector<IpdField>& fields, qint64 lengthOverride = -1) {
    IpdRecord r;
    r.databaseId = id;
    r.fields = fields;
    r.lengthOverride = lengthOverride;
    return r;
}

} // namespace

// QtTest runs each private slot in turn; a slot ending in _data fills the rows that its partner
// slot reads with QFETCH.
class TestIpdReader : public QObject {
    Q_OBJECT
  private slots:
    void outcome_data();
    void outcome();
    void handTypedBackupCutInItsLastByte();
    void folderOutcome();
    void progressPerDatabase_data();
    void progressPerDatabase();
    void wholeFile_data();
    void wholeFile();
    void singleDatabaseFile_data();
    void singleDatabaseFile();
    void nameTable();
    void readTwiceSameReader();
    void realLookingBackup();
    void fromPaths();
    void folderOrderAndFinish();
};

// Each row gives a database name, the fields of one record, the tag that record logs and the
// progress value expected from a whole-file read and from a single-database read. Call log,
// address book, SMS and content store differ between the two reads (for example 40 against 95),
// while MMS, memos and calendar give the same value both ways.
void TestIpdReader::progressPerDatabase_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("single");
    QTest::newRow("call log") << QByteArray("Phone Call Logs") << callLogFields("A", "1", 1, 5) << "call"
                              << 40 << 95;
    QTest::newRow("address book") << QByteArray("Address Book - All") << contactFields({text(32, "A")})
                                  << "contact" << 70 << 20;
    QTest::newRow("sms") << QByteArray("SMS Messages") << smsFields(true, "1", "x", 0) << "sms" << 60 << 40;
    QTest::newRow("mms") << QByteArray("MMS Messages") << mmsFields({"1"}, "a", "0123456789") << "mms" << 80
                         << 80;
    QTest::newRow("memos") << QByteArray("Memos") << memoFields("t", "b") << "memo" << 90 << 90;
    QTest::newRow("calendar") << QByteArray("Calendar - All") << calendarFields("s", "i") << "calendar" << 60
                              << 60;
    QTest::newRow("content store") << QByteArray("Content Store") << contentStoreFields("f", "0123456789")
                                   << "content" << 20 << 70;
}

// Two identical records must log node, progress, node, progress with the same number twice, so the
// value is fixed per database rather than growing with each record.
void TestIpdReader::progressPerDatabase() {
    QFETCH(QByteArray, name);
    QFETCH(Fields, fields);
    QFETCH(QString, node);
    QFETCH(int, whole);
    QFETCH(int, single);
    // Both records use id 0, which in the whole file is the only name-table entry; the
    // single-database read ignores the id altogether.
    const Records records{record(0, fields), record(0, fields)};
    RecordingReceiver a;
    const QString p1 = QStringLiteral("progress %1").arg(whole);
    // Whole-container read with the row's name as the only table entry.
    QCOMPARE(readWhole(buildIpdFile({name}, records), a), QStringList({node, p1, node, p1}));
    RecordingReceiver b;
    const QString p2 = QStringLiteral("progress %1").arg(single);
    // Same two records as a single-database file of that name.
    QCOMPARE(readSingle(buildDatabaseFile(name, records), b), QStringList({node, p2, node, p2}));
}

// Rows cover routing by id and name and how the record walk reacts to lengths that are zero,
// short, huge or longer than the file.
void TestIpdReader::wholeFile_data() {
    QTest::addColumn<Names>("names");
    QTest::addColumn<Records>("records");
    QTest::addColumn<QByteArray>("trailer");
    QTest::addColumn<QStringList>("log");
    const QVector<IpdField> memo = memoFields("t", "b");
    // Ids 1 point at AutoText, which has no node type here, so only the two id-0 memos reach the
    // log, and the walk goes on past each skipped record.
    QTest::newRow("unknown database skipped silently")
        << Names{"AutoText", "Memos"}
        << Records{record(0, memo), record(1, memo), record(0, memo), record(1, memo)} << QByteArray()
        << QStringList{"memo", "progress 90", "memo", "progress 90"};
    // With a one-entry table, id 5 has no name; that record is dropped without any log line and
    // the id-0 record after it is still read.
    QTest::newRow("id beyond the name table skipped")
        << Names{"Memos"} << Records{record(5, memo), record(0, memo)} << QByteArray()
        << QStringList{"memo", "progress 90"};
    // Neither "memos" (case) nor "Memos " (trailing space) matches, so nothing is routed and the
    // log stays empty.
    QTest::newRow("names compare exactly")
        << Names{"memos", "Memos "} << Records{record(0, memo), record(1, memo)} << QByteArray()
        << QStringList{};
    // The four bytes after the end marker are never taken for a record.
    QTest::newRow("trailing end marker is no record")
        << Names{"Memos"} << Records{record(0, memo)} << endMarker() + QByteArray("\x20\x00\x00\x00", 4)
        << QStringList{"memo", "progress 90"};
    // A stated length of 7 with no fields yields a progress line but no node, and the following
    // record is found straight after those 7 bytes.
    QTest::newRow("record length 7: no node, progress only, next record right after")
        << Names{"Memos"} << Records{record(0, {}, 7), record(0, memo)} << QByteArray()
        << QStringList{"progress 90", "memo", "progress 90"};
    // A content-store record holding only a type-1 text field, and one with no fields at all, each
    // yield progress 20 but no content node.
    QTest::newRow("content record without data: progress only")
        << Names{"Content Store"} << Records{record(0, {text(1, "a")}), record(0, {}, 7)} << QByteArray()
        << QStringList{"progress 20", "progress 20"};
    // The first record still yields its memo, but a stated length of 2^31 stops the walk, so the
    // second memo never appears.
    QTest::newRow("record length 2^31 ends the read")
        << Names{"Memos"} << Records{record(0, memo, 0x80000000ll), record(0, memo)} << QByteArray()
        << QStringList{"memo", "progress 90"};
    // Same as the 2^31 row with the largest 32-bit length.
    QTest::newRow("record length 2^32-1 ends the read")
        << Names{"Memos"} << Records{record(0, memo, 0xffffffffll), record(0, memo)} << QByteArray()
        << QStringList{"memo", "progress 90"};
    // Lengths 0, 3 and 1 all fall below 7; the database is unknown, so the log is empty, and the
    // row passing shows the walk ends rather than spinning on a record that does not advance.
    QTest::newRow("record length below 7 still moves on")
        << Names{"AutoText"} << Records{record(0, {}, 0), record(0, {}, 3), record(0, {}, 1)} << QByteArray()
        << QStringList{};
    // The second record claims 400 bytes but the file ends sooner; its memo is still built from
    // the bytes that are present.
    QTest::newRow("truncated last record gives what it holds")
        << Names{"Memos"} << Records{record(0, memo), record(0, memo, 400)} << QByteArray()
        << QStringList{"memo", "progress 90", "memo", "progress 90"};
}

void TestIpdReader::wholeFile() {
    QFETCH(Names, names);
    QFETCH(Records, records);
    QFETCH(QByteArray, trailer);
    QFETCH(QStringList, log);
    RecordingReceiver receiver;
    // The optional trailer is appended after the records before reading.
    QCOMPARE(readWhole(buildIpdFile(names, records, trailer), receiver), log);
}

// Rows for files holding one database, with its name in the file and no name table.
void TestIpdReader::singleDatabaseFile_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Records>("records");
    QTest::addColumn<QByteArray>("trailer");
    QTest::addColumn<QStringList>("log");
    const QVector<IpdField> memo = memoFields("t", "b");
    // Id 77 would be out of range in any name table, yet here it still reaches Memos.
    QTest::newRow("every record goes to the file's database whatever its id")
        << QByteArray("Memos") << Records{record(0, memo), record(77, memo)} << QByteArray()
        << QStringList{"memo", "progress 90", "memo", "progress 90"};
    // AutoText has no node type, so even valid memo fields produce nothing.
    QTest::newRow("unknown database contributes nothing")
        << QByteArray("AutoText") << Records{record(0, memo)} << QByteArray() << QStringList{};
    // The end marker stops the read without an extra empty memo.
    QTest::newRow("end marker gives no empty node") << QByteArray("Memos") << Records{record(0, memo)}
                                                    << endMarker() << QStringList{"memo", "progress 90"};
    // A content record whose stated length is 0xfffffff0 still gives one node and progress 70, and
    // nothing after it.
    QTest::newRow("huge record length")
        << QByteArray("Content Store")
        << Records{record(0, contentStoreFields("x", QByteArray(30, 'a')), 0xfffffff0ll)} << QByteArray()
        << QStringList{"content", "progress 70"};
}

void TestIpdReader::singleDatabaseFile() {
    QFETCH(QByteArray, name);
    QFETCH(Records, records);
    QFETCH(QByteArray, trailer);
    QFETCH(QStringList, log);
    RecordingReceiver receiver;
    QCOMPARE(readSingle(buildDatabaseFile(name, records, trailer), receiver), log);
}

// The last argument to buildIpdFile, 3, is the table count written into the header, checked in two
// ways below.
void TestIpdReader::nameTable() {
    IpdReader reader;
    RecordingReceiver receiver;
    // The middle name carries "<br>", which databaseNameForId returns without, as "Memos".
    const QByteArray bytes = buildIpdFile({"AutoText", "Me<br>mos", "SMS Messages"}, {}, QByteArray(), 3);
    reader.readWholeFile(ByteCursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()),
                         receiver);
    // Entry 1 has id 1: ids are the positions in the table.
    QCOMPARE(reader.databaseTable().size(), 3);
    QCOMPARE(reader.databaseTable().at(1).id, 1);
    QCOMPARE(reader.databaseNameForId(1), QString("Memos"));
    QCOMPARE(reader.databaseNameForId(2), QString("SMS Messages"));
    // Ids past the end and negative ids both give an empty string rather than failing.
    QCOMPARE(reader.databaseNameForId(3), QString(""));
    QCOMPARE(reader.databaseNameForId(-1), QString(""));
    // The count says 3 but the file ends after the header: names empty, no record read, no crash.
    RecordingReceiver short_;
    // Reading again with the same reader replaces the table from the first read; cut at 44 bytes,
    // the header promises 3 names but none follow, so every lookup is empty and no record is
    // delivered.
    reader.readWholeFile(ByteCursor(reinterpret_cast<const uchar*>(bytes.constData()), 44), short_);
    QCOMPARE(reader.databaseNameForId(1), QString(""));
    QCOMPARE(reader.databaseNameForId(2), QString(""));
    QVERIFY(short_.log.isEmpty());
    // Shorter than the header: nothing at all.
    reader.readWholeFile(ByteCursor(reinterpret_cast<const uchar*>(bytes.constData()), 20), short_);
    // At 20 bytes not even the header is there, so the table ends up empty.
    QVERIFY(reader.databaseTable().isEmpty());
}

// One reader is reused for three reads; each read must start from fresh state and must not reuse
// names from the one before.
void TestIpdReader::readTwiceSameReader() {
    IpdReader reader;
    const QByteArray first = buildIpdFile({"Memos"}, {record(0, memoFields("one", ""))});
    const QByteArray second =
        buildIpdFile({"AutoText", "SMS Messages"},
                     {record(0, memoFields("x", "")), record(1, smsFields(true, "1", "two", 0))});
    // A separate receiver per read keeps each log apart.
    RecordingReceiver a, b, c;
    reader.readWholeFile(ByteCursor(reinterpret_cast<const uchar*>(first.constData()), first.size()), a);
    reader.readWholeFile(ByteCursor(reinterpret_cast<const uchar*>(first.constData()), first.size()), b);
    QCOMPARE(a.log, b.log);
    // The second read builds new nodes; the first memo's title "one" comes through again.
    QCOMPARE(b.memos.at(0)->getTitle(), QString("one"));
    reader.readWholeFile(ByteCursor(reinterpret_cast<const uchar*>(second.constData()), second.size()), c);
    // In the second file id 0 is AutoText, so its memo-shaped record is dropped, and id 1 routes
    // the SMS; no table entry left over from the first file sends id 0 to Memos.
    QCOMPARE(c.log, QStringList({"sms", "progress 60"}));
    QCOMPARE(reader.databaseNameForId(0), QString("AutoText"));
}

// All seven databases with unknown ones in between, a photo, multi-chunk content, interleaved records.
void TestIpdReader::realLookingBackup() {
    // Nine names: AutoText and Service Book have no node type, so their records (ids 1 and 4) must
    // vanish from the log without disturbing the rest.
    const Names names{"Phone Call Logs", "AutoText", "Address Book - All", "SMS Messages", "Service Book",
                      "MMS Messages",    "Memos",    "Calendar - All",     "Content Store"};
    // A 32×24 PNG placed in the contact's photo field, checked back by size below.
    const QByteArray photo = pngPicture(32, 24);
    // 300000 bytes, large enough that the content has to be split over several chunks.
    const QByteArray file(300000, 'F');
    // Records are written in id order except the last SMS (id 3), which comes after the content
    // record to show that routing follows each record's id, not the file order.
    const Records records{
        record(2, contactFields({text(32, "Smith"), text(32, "Ann"), text(33, "Acme"), text(6, "111"),
                                 text(8, "333"), text(35, "1 Road"), bytes(77, photo)})),
        record(0, callLogFields("Ann", "+1555", 0, 300)),
        record(1, {text(1, "task")}),
        record(3, smsFields(true, "+1555", QString::fromUtf8("Καλημέρα"), 1700000000000ull, SmsCoding::Ucs2)),
        record(4, {text(1, "bookmark")}),
        record(5, mmsFields({"+1555"}, "pic.jpg", QByteArray(70000, 'J'))),
        record(6, memoFields("Shopping", "milk<br>eggs")),
        record(7, calendarFields("Dentist", "Room 4")),
        record(8, contentStoreFields("BlackBerry/pictures/a.jpg", file)),
        record(3, smsFields(false, "+1666", "sent", 1700000000001ull)),
    };
    RecordingReceiver receiver;
    const QStringList log = readWhole(buildIpdFile(names, records, endMarker()), receiver);
    // Eight nodes, each followed by its database's progress value; the ids 1 and 4 leave no trace.
    QCOMPARE(log, QStringList({"contact", "progress 70", "call", "progress 40", "sms", "progress 60", "mms",
                               "progress 80", "memo", "progress 90", "calendar", "progress 60", "content",
                               "progress 20", "sms", "progress 60"}));
    const auto& c = receiver.contacts.at(0);
    // The two type-32 fields are written as "Smith" then "Ann" and come back joined as "Ann
    // Smith".
    QCOMPARE(c->getName(), QString("Ann Smith"));
    // The type-6 field becomes the work phone and the type-8 field the phone number.
    QCOMPARE(c->getWorkPhone(), QString("111"));
    QCOMPARE(c->getPhoneNumber(), QString("333"));
    QCOMPARE(c->getPhoto().size(), QSize(32, 24));
    // The duration argument 300 comes out as "5minutes" (300 / 60 = 5), and call type 0 as
    // "Ingoing".
    QCOMPARE(receiver.calls.at(0)->getDuration(), QString("5minutes"));
    QCOMPARE(receiver.calls.at(0)->getCallType(), QString("Ingoing"));
    // UCS-2 coded text decodes back to the original Greek string.
    QCOMPARE(receiver.sms.at(0)->getContent(), QString::fromUtf8("Καλημέρα"));
    QCOMPARE(receiver.sms.at(0)->getMessageType(), QString("Incoming"));
    // The incoming flag gives "Incoming" for true and "outgoing" for false, with the capitals
    // exactly as compared.
    QCOMPARE(receiver.sms.at(1)->getMessageType(), QString("outgoing"));
    QCOMPARE(receiver.mms.at(0)->getContentData(), QByteArray(70000, 'J'));
    // The "<br>" in the memo body is dropped, joining "milk" and "eggs".
    QCOMPARE(receiver.memos.at(0)->getContent(), QString("milkeggs"));
    QCOMPARE(receiver.calendar.at(0)->getSubject(), QString("Dentist"));
    QCOMPARE(receiver.content.at(0)->getData(), file);
    // 300000 / 1024 = 292.96875, shown rounded to two decimals as "292.97 KB".
    QCOMPARE(receiver.content.at(0)->getFileSizeText(), QString("292.97 KB"));
}

// Path-based scans: scanBackupFile returns false with an empty log for a missing path or a folder,
// and true with "finish" after a file that opens.
void TestIpdReader::fromPaths() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ipd = dir.filePath("backup.ipd");
    QVERIFY(writeBytes(ipd, buildIpdFile({"Memos"}, {record(0, memoFields("a", "b"))})));
    IpdReader reader;
    RecordingReceiver ok;
    QVERIFY(reader.scanBackupFile(ipd, ok));
    QCOMPARE(ok.log, QStringList({"memo", "progress 90", "finish"}));
    RecordingReceiver missing;
    QVERIFY(!reader.scanBackupFile(dir.filePath("none.ipd"), missing));
    QVERIFY(missing.log.isEmpty());
    RecordingReceiver folderAsFile;
    QVERIFY(!reader.scanBackupFile(dir.path(), folderAsFile));
    QVERIFY(folderAsFile.log.isEmpty());
    const QString empty = dir.filePath("empty.ipd");
    QVERIFY(writeBytes(empty, QByteArray()));
    RecordingReceiver emptyLog;
    // An empty file opens, so the scan counts as done and logs only "finish".
    QVERIFY(reader.scanBackupFile(empty, emptyLog));
    QCOMPARE(emptyLog.log, QStringList({"finish"}));
    RecordingReceiver unreadable;
    // Unlike scanBackupFile, a missing database file logs "unreadable" followed by its path,
    // besides returning false.
    QVERIFY(!reader.scanDatabaseFile(dir.filePath("none.dat"), unreadable));
    QCOMPARE(unreadable.log, QStringList({"unreadable " + dir.filePath("none.dat")}));
}

// Folder scan order and filtering: two Memos files named with different case, an unknown database,
// a hidden file and a subfolder whose name ends in .dat.
void TestIpdReader::folderOrderAndFinish() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(
        writeBytes(dir.filePath("B.dat"), buildDatabaseFile("Memos", {record(0, memoFields("from B", ""))})));
    QVERIFY(
        writeBytes(dir.filePath("a.dat"), buildDatabaseFile("Memos", {record(0, memoFields("from a", ""))})));
    QVERIFY(
        writeBytes(dir.filePath("c.dat"), buildDatabaseFile("AutoText", {record(0, memoFields("x", ""))})));
    QVERIFY(writeBytes(dir.filePath(".hidden.dat"),
                       buildDatabaseFile("Memos", {record(0, memoFields("h", ""))})));
    QVERIFY(QDir(dir.path()).mkdir("sub.dat"));
    IpdReader reader;
    RecordingReceiver receiver;
    reader.scanDatabaseFolder(dir.path(), receiver);
    // Only a.dat and B.dat give memos: c.dat is AutoText, the dot-file is skipped and the folder
    // named sub.dat is not read as a file. "finish" comes exactly once, at the end.
    QCOMPARE(receiver.log, QStringList({"memo", "progress 90", "memo", "progress 90", "finish"}));
    // "a" sorts before "B", so file names are ordered without regard to case.
    QCOMPARE(receiver.memos.at(0)->getTitle(), QString("from a"));
    QCOMPARE(receiver.memos.at(1)->getTitle(), QString("from B"));

    // A folder holding only a subfolder still ends with "finish".
    QTemporaryDir onlySub;
    QVERIFY(QDir(onlySub.path()).mkdir("x"));
    RecordingReceiver sub;
    reader.scanDatabaseFolder(onlySub.path(), sub);
    QCOMPARE(sub.log, QStringList({"finish"}));
    RecordingReceiver gone;
    // A folder that does not exist also just logs "finish".
    reader.scanDatabaseFolder(dir.filePath("missing"), gone);
    QCOMPARE(gone.log, QStringList({"finish"}));
}

// Registered so the status enum can be a data column.
Q_DECLARE_METATYPE(ReadOutcome::Status)

void TestIpdReader::outcome_data() {
    // Each row gives input bytes, which read to run, and the expected status, count of records
    // walked, offset where damage was found (-1 if none) and number of memo nodes built.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wholeFile");
    QTest::addColumn<ReadOutcome::Status>("status");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<qint64>("damagedAt");
    // Every whole record is handed on, and of a record cut inside its fields what the file holds of it;
    // a record cut inside its header gives nothing.
    QTest::addColumn<int>("memoNodes");
    // AutoText at id 0 and Memos at id 1: the middle record is walked and counted but builds no
    // node.
    const Names names{"AutoText", "Memos"};
    const Records three{record(1, memoFields("one", "a")), record(0, {text(1, "task")}),
                        record(1, memoFields("three", "c"))};
    const QByteArray whole = buildIpdFile(names, three);
    const QByteArray firstTwo = buildIpdFile(names, three.mid(0, 2));
    // thirdAt is the byte offset where the third record begins, since the two files share the
    // header and first two records.
    const qint64 thirdAt = firstTwo.size();
    using S = ReadOutcome::Status;
    // All three records are counted, including the AutoText one, while only two memos are built.
    QTest::newRow("read to the end") << whole << true << S::Done << qint64(3) << qint64(-1) << 2;
    // Bytes after the end marker are left unread and the read is still Done.
    QTest::newRow("end marker ends the read")
        << whole + endMarker() + QByteArray("junk") << true << S::Done << qint64(3) << qint64(-1) << 2;
    // Losing 3 bytes from the third record's fields marks damage at that record's start and counts
    // 2 records, yet its memo is still built from what remains.
    QTest::newRow("cut inside the last record's fields")
        << whole.left(whole.size() - 3) << true << S::Damaged << qint64(2) << thirdAt << 2;
    // Only 5 bytes of the third record's header are present, so no third memo is built.
    QTest::newRow("cut inside the last record's header")
        << whole.left(int(thirdAt) + 5) << true << S::Damaged << qint64(2) << thirdAt << 1;
    // A single byte too short to be a record header after a whole record counts as damage at
    // whole.size().
    QTest::newRow("one stray byte after the last record")
        << whole + QByteArray(1, '\x01') << true << S::Damaged << qint64(3) << qint64(whole.size()) << 2;
    // At 45 bytes the name table that starts at offset 42 is cut, so damage is reported at 42 with
    // no records.
    QTest::newRow("name table runs past the end")
        << whole.left(45) << true << S::Damaged << qint64(0) << qint64(42) << 0;
    QTest::newRow("random bytes are no backup")
        << QByteArray("\x8f\x13 not an IPD file at all, just noise").repeated(20) << true << S::NotABackup
        << qint64(0) << qint64(-1) << 0;
    // Too short to hold the signature at all.
    QTest::newRow("shorter than the signature")
        << whole.left(20) << true << S::NotABackup << qint64(0) << qint64(-1) << 0;
    QTest::newRow("empty file") << QByteArray() << true << S::NotABackup << qint64(0) << qint64(-1) << 0;
    // In a single-database file all three records belong to Memos whatever their id, hence 3 memo
    // nodes.
    const QByteArray single = buildDatabaseFile("Memos", three);
    QTest::newRow("database file read to the end")
        << single << false << S::Done << qint64(3) << qint64(-1) << 3;
    // Cutting the last byte reports damage where the third record starts but still yields its
    // memo, for 3 nodes.
    QTest::newRow("database file cut inside a record")
        << single.left(single.size() - 1) << false << S::Damaged << qint64(2)
        << qint64(buildDatabaseFile("Memos", three.mid(0, 2)).size()) << 3;
    QTest::newRow("database file of random bytes")
        << QByteArray(200, '\x42') << false << S::NotABackup << qint64(0) << qint64(-1) << 0;
}

void TestIpdReader::outcome() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wholeFile);
    QFETCH(ReadOutcome::Status, status);
    QFETCH(qint64, records);
    QFETCH(qint64, damagedAt);
    QFETCH(int, memoNodes);
    IpdReader reader;
    RecordingReceiver receiver;
    // Same cursor type for both reads; the row's wholeFile flag picks which is run.
    const ByteCursor cursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    if (wholeFile)
        reader.readWholeFile(cursor, receiver);
    else
        reader.readDatabaseFile(cursor, receiver);
    QCOMPARE(reader.outcome().status, status);
    QCOMPARE(reader.outcome().records, records);
    QCOMPARE(reader.outcome().damagedAt, damagedAt);
    QCOMPARE(int(receiver.memos.size()), memoNodes);
}

// A memo database typed byte by byte from the public notes on the container (the header text, 0x0A,
// version 2, a big-endian count of 1, a NUL, the name table, one record of one field), then cut before its
// last byte: our writer plays no part, so it cannot share a misreading with the reader.
void TestIpdReader::handTypedBackupCutInItsLastByte() {
    // The length is given outright because the literal holds NUL bytes, which the char-pointer
    // constructor alone would stop at.
    QByteArray bytes("Inter@ctive Pager Backup/Restore File\x0a\x02\x00\x01\x00", 42);
    bytes += QByteArray("\x06\x00Memos\x00", 8);                                     // name table at 42
    bytes += QByteArray("\x00\x00\x0c\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00", 13); // record at 50
    bytes += QByteArray("\x02\x00\x01\x61\x00", 5);                                  // title "a"
    RecordingReceiver whole;
    // The full bytes read as one memo titled "a".
    QCOMPARE(readWhole(bytes, whole), QStringList({"memo", "progress 90"}));
    QCOMPARE(whole.memos.at(0)->getTitle(), QString("a"));
    IpdReader reader;
    RecordingReceiver cut;
    // Without its last byte the only record is cut, so damage is at offset 50, where that record
    // starts, and no record is counted.
    reader.readWholeFile(ByteCursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size() - 1),
                         cut);
    QCOMPARE(reader.outcome().status, ReadOutcome::Status::Damaged);
    QCOMPARE(reader.outcome().damagedAt, qint64(50));
    QCOMPARE(reader.outcome().records, qint64(0));
}

// The outcome after a folder scan sums records over all files and names the first damaged file.
void TestIpdReader::folderOutcome() {
    QTemporaryDir dir;
    const QByteArray memos =
        buildDatabaseFile("Memos", {record(0, memoFields("a", "")), record(0, memoFields("b", ""))});
    QVERIFY(writeBytes(dir.filePath("1.dat"), memos));
    IpdReader reader;
    RecordingReceiver whole;
    reader.scanDatabaseFolder(dir.path(), whole);
    QCOMPARE(reader.outcome().status, ReadOutcome::Status::Done);
    QCOMPARE(reader.outcome().records, qint64(2));
    // A second file cut short: the folder is read in part and names that file.
    QVERIFY(writeBytes(dir.filePath("2.dat"), memos.left(memos.size() - 2)));
    RecordingReceiver partly;
    reader.scanDatabaseFolder(dir.path(), partly);
    QCOMPARE(reader.outcome().status, ReadOutcome::Status::Damaged);
    QCOMPARE(reader.outcome().records, qint64(3));
    QCOMPARE(reader.outcome().path, dir.filePath("2.dat"));
    // describe() ends with the record count in this exact wording.
    QVERIFY(reader.outcome().describe().endsWith("; 3 records read"));
    // Nothing but files that are no backup: nothing was read.
    QTemporaryDir noise;
    // Neither file is a backup, so the folder outcome is NotABackup and the log holds only
    // "finish".
    QVERIFY(writeBytes(noise.filePath("a.dat"), QByteArray(100, 'x')));
    QVERIFY(writeBytes(noise.filePath("b.dat"), QByteArray(10, 'y')));
    RecordingReceiver none;
    reader.scanDatabaseFolder(noise.path(), none);
    QCOMPARE(reader.outcome().status, ReadOutcome::Status::NotABackup);
    QCOMPARE(none.log, QStringList({"finish"}));
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestIpdReader)
#include "tst_IpdReader.moc"
