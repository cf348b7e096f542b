// quorvane-extract --dump over generated backups: one JSON object per node, then the summary line.
#include "tools/extract/ExtractModes.h"
#include "tools/extract/NodeJson.h"
#include "tools/ipdwriter/BackupSamples.h"

#include <QBuffer>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One run of the extractor: its exit code, its standard output split into lines, and its standard
// error as raw bytes.
struct Run {
    int code;
    QList<QByteArray> lines;
    QByteArray err;
};

// Runs runExtract in this process, with two QBuffers standing in for stdout and stderr, so tests
// can read what would have been printed.
Run dump(const QStringList& arguments) {
    QByteArray out, err;
    QBuffer outBuffer(&out), errBuffer(&err);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    const int code = runExtract(arguments, outBuffer, errBuffer);
    QList<QByteArray> lines = out.split('\n');
    // The output ends with '\n', so split leaves an empty last element, which is dropped here.
    // With no output at all the list ends up empty, and failures relies on that.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return {code, lines, err};
}

// A line that is not JSON only logs a warning and gives an empty object, so the test fails later
// at the first value it compares.
QJsonObject object(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << line << error.errorString();
    return doc.object();
}

} // namespace

class TestExtractDump : public QObject {
    Q_OBJECT
  private slots:
    void wholeFile();
    void realShapedRecords();
    void folderOfDatabaseFiles();
    void failures_data();
    void failures();
    void jsonStrings_data();
    void jsonStrings();
    void jsonStringsEncodeLikeQt_data();
    void jsonStringsEncodeLikeQt();
    void programExitCodes();
    void damagedAndForeignFiles_data();
    void damagedAndForeignFiles();
    void outputThatFailsIsNoSuccess();
    void helpAndVersion_data();
    void helpAndVersion();
};

// Dumps the whole demo backup and checks the node order, selected field values and the summary
// counts. The 5000 passed to demoBackup shows up as the fileSize of the first content node.
void TestExtractDump::wholeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.ipd");
    QVERIFY(writeBytes(path, demoBackup(5000)));
    const Run run = dump({"--dump", path});
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.isEmpty());
    QStringList categories;
    // Every line except the last, which is the summary, must start with the category member,
    // written exactly as quote, colon, space. This checks the text layout as well as the JSON.
    for (const QByteArray& line : run.lines.mid(0, run.lines.size() - 1)) {
        QVERIFY2(line.startsWith("{\"category\": \""), line.constData());
        categories << object(line).value("category").toString();
    }
    // The 19 categories, in the order the records appear in the file.
    QCOMPARE(categories, QStringList({"contact", "call", "task", "sms", "contact", "sms", "sms", "sms",
                                      "call", "bookmark", "call", "mms", "memo", "memo", "calendar",
                                      "calendar", "content", "content", "content"}));
    const QJsonObject contact = object(run.lines.at(0));
    QCOMPARE(contact.value("name").toString(), QString("Ann Smith"));
    QCOMPARE(contact.value("photo").toObject().value("width").toInt(), 48);
    QCOMPARE(contact.value("photo").toObject().value("height").toInt(), 64);
    QCOMPARE(contact.value("note").toString(), QString("Met at the fair2009"));
    // The fields of real records (nickname, further numbers, home address, categories, anniversary) are
    // members too, so that the CSV export has them as columns.
    QCOMPARE(contact.keys().size(), 36);
    QVERIFY(object(run.lines.at(4)).value("photo").isNull());
    QCOMPARE(object(run.lines.at(4)).value("homePhone").toString(), QString("555 0102, 555 0101"));
    const QJsonObject call = object(run.lines.at(1));
    // Durations come out as the coarse text made by formatDuration, not as seconds.
    QCOMPARE(call.value("duration").toString(), QString("5minutes"));
    QCOMPARE(call.value("callType").toString(), QString("Outgoing"));
    const QJsonObject task = object(run.lines.at(2));
    QCOMPARE(task.value("title").toString(), QString("Call the bank"));
    QCOMPARE(task.value("due").toString(), QString("2010-01-04T09:30:00Z"));
    QCOMPARE(task.value("priority").toString(), QString("High"));
    QCOMPARE(object(run.lines.at(9)).value("url").toString(), QString("http://example.org"));
    QCOMPARE(object(run.lines.at(3)).value("messageType").toString(), QString("Incoming"));
    // The spelling of messageType is compared exactly as the dump writes it for each message,
    // upper-case for one and lower-case for the other.
    QCOMPARE(object(run.lines.at(5)).value("messageType").toString(), QString("outgoing"));
    QCOMPARE(object(run.lines.at(6)).value("content").toString(), QString::fromUtf8("Καλημέρα! Τι κάνεις;"));
    QCOMPARE(object(run.lines.at(7)).value("content").toString(), QString::fromUtf8("你好，明天见"));
    QCOMPARE(object(run.lines.at(13)).value("title").toString(), QString::fromUtf8("Café list"));
    // A content node shows the size and a 64-digit hex SHA-256 of its data, not the bytes.
    // fileSizeText is 5000 / 1024 = 4.88 KB.
    const QJsonObject content = object(run.lines.at(16));
    QCOMPARE(content.value("fileSize").toInt(), 5000);
    QCOMPARE(content.value("data").toObject().value("size").toInt(), 5000);
    QCOMPARE(content.value("data").toObject().value("sha256").toString().size(), 64);
    QCOMPARE(content.value("fileSizeText").toString(), QString("4.88 KB"));
    // The counts add up to the 19 node lines: 2 + 3 + 4 + 1 + 2 + 2 + 3 + 1 + 1. Mail is present
    // with 0 even though no mail node was written.
    const QJsonObject summary = object(run.lines.last()).value("summary").toObject();
    QCOMPARE(summary.value("contact").toInt(), 2);
    QCOMPARE(summary.value("call").toInt(), 3);
    QCOMPARE(summary.value("sms").toInt(), 4);
    QCOMPARE(summary.value("mms").toInt(), 1);
    QCOMPARE(summary.value("memo").toInt(), 2);
    QCOMPARE(summary.value("calendar").toInt(), 2);
    QCOMPARE(summary.value("content").toInt(), 3);
    QCOMPARE(summary.value("mail").toInt(), 0);
    QCOMPARE(summary.value("task").toInt(), 1);
    QCOMPARE(summary.value("bookmark").toInt(), 1);
}

// A backup in the shapes real handsets write: the dump gives clean subjects, the locations, UTF-8 names,
// GSM text, the times in UTC with a Z, the status, and the contact a message's number belongs to, also
// when the address book comes after the messages.
void TestExtractDump::realShapedRecords() {
    using namespace IpdFields;
    // The first value of each IpdRecord picks its database from the name list given to
    // buildIpdFile, so 0 is the address book and 1 is the SMS database.
    QVector<IpdRecord> records;
    SmsMessage received;
    received.number = "+447700900101";
    received.body = QString::fromUtf8("Grüße @ 5$ {ok}");
    // 1276351205250 ms is expected back as 2010-06-12T14:00:05.250Z. The service-centre time is
    // 3000 ms earlier, which gives 14:00:02.250Z.
    received.milliseconds = 1276351205250ull;
    received.serviceCentreMilliseconds = 1276351202250ull;
    records.append({1, smsFields(received)});
    SmsMessage draft;
    draft.received = false;
    draft.number = "555 0100";
    draft.body = "later";
    // This status is expected to come out as "draft". The number matches no contact, so
    // contactName is "".
    draft.status = 0x7FFFFFFF;
    records.append({1, smsFields(draft)});
    // Called with 3725 seconds, expected as "1hours" because formatDuration drops the smaller
    // units.
    records.append({2, callLogFields("", "07700 900101", 0, 3725, 1276351205250ull)});
    CalendarEntry dinner;
    dinner.subject = "Dinner at Rosa's";
    dinner.information = "Bring the wine";
    dinner.location = QString::fromUtf8("Trattoria — Via Appia");
    dinner.start = QDateTime::fromString("2010-06-12T18:00:00Z", Qt::ISODate);
    dinner.end = QDateTime::fromString("2010-06-12T20:30:00Z", Qt::ISODate);
    records.append({3, calendarFields(dinner)});
    // The contact record comes last, after the messages, yet the first SMS must still get its
    // name. Its number "+44 7700 900101" is written with spaces, while the message number
    // "+447700900101" has none.
    records.append({0, contactFields({utf8Text(32, QString::fromUtf8("Νίκος")), handsetText(32, "Lee"),
                                      text(8, "+44 7700 900101")})});
    QTemporaryDir dir;
    const QString path = dir.filePath("real.ipd");
    QVERIFY(writeBytes(
        path,
        buildIpdFile({"Address Book - All", "SMS Messages", "Phone Call Logs", "Calendar - All"}, records)));
    const Run run = dump({"--dump", path});
    QCOMPARE(run.code, 0);
    // Five node lines and the summary. Nodes follow record order (sms, sms, call, calendar,
    // contact), not the order of the database names.
    QCOMPARE(run.lines.size(), 6);
    const QJsonObject sms = object(run.lines.at(0));
    QCOMPARE(sms.value("content").toString(), QString::fromUtf8("Grüße @ 5$ {ok}"));
    QCOMPARE(sms.value("dateTime").toString(), QString("2010-06-12T14:00:05.250Z"));
    QCOMPARE(sms.value("serviceCentreDateTime").toString(), QString("2010-06-12T14:00:02.250Z"));
    QCOMPARE(sms.value("status").toString(), QString("received"));
    QCOMPARE(sms.value("contactName").toString(), QString::fromUtf8("Νίκος Lee"));
    const QJsonObject unknown = object(run.lines.at(1));
    QCOMPARE(unknown.value("status").toString(), QString("draft"));
    QCOMPARE(unknown.value("contactName").toString(), QString(""));
    const QJsonObject call = object(run.lines.at(2));
    QCOMPARE(call.value("dateTime").toString(), QString("2010-06-12T14:00:05.250Z"));
    QCOMPARE(call.value("duration").toString(), QString("1hours"));
    const QJsonObject calendar = object(run.lines.at(3));
    QCOMPARE(calendar.value("subject").toString(), QString("Dinner at Rosa's"));
    QCOMPARE(calendar.value("information").toString(), QString("Bring the wine"));
    QCOMPARE(calendar.value("location").toString(), QString::fromUtf8("Trattoria — Via Appia"));
    QCOMPARE(calendar.value("start").toString(), QString("2010-06-12T18:00:00Z"));
    QCOMPARE(calendar.value("end").toString(), QString("2010-06-12T20:30:00Z"));
    // The default true makes a missing allDay member fail the comparison.
    QCOMPARE(calendar.value("allDay").toBool(true), false);
    const QJsonObject contact = object(run.lines.at(4));
    QCOMPARE(contact.value("firstName").toString(), QString::fromUtf8("Νίκος"));
    QCOMPARE(contact.value("lastName").toString(), QString("Lee"));
    // contactName is built first name then last name, while name is last name then first name.
    QCOMPARE(contact.value("name").toString(), QString::fromUtf8("Lee Νίκος"));
}

// Writes the demo as separate database files in one folder and dumps the folder instead of a
// single backup.
void TestExtractDump::folderOfDatabaseFiles() {
    QTemporaryDir dir;
    const QMap<QString, QByteArray> files = demoDatabaseFiles(5000);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(writeBytes(dir.filePath(it.key()), it.value()));
    const Run run = dump({"--dump", dir.path()});
    QCOMPARE(run.code, 0);
    // Files in name order: 1.dat calls, 2.dat tasks, 3.dat contacts, 4.dat sms, 5.dat bookmarks, 6.dat mms,
    // 7.dat memos, 8 calendar, 9 content.
    QCOMPARE(object(run.lines.at(0)).value("category").toString(), QString("call"));
    QCOMPARE(object(run.lines.at(3)).value("category").toString(), QString("task"));
    QCOMPARE(object(run.lines.at(4)).value("category").toString(), QString("contact"));
    QCOMPARE(object(run.lines.last()).value("summary").toObject().value("sms").toInt(), 4);
}

// Each row gives command-line arguments and the exact stderr text expected when the run does
// nothing and exits with 2.
void TestExtractDump::failures_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("missing file") << QStringList{"--dump", "/nonexistent/x.ipd"}
                                  << QByteArray("quorvane-extract: cannot open /nonexistent/x.ipd\n");
    QTest::newRow("no backup named")
        << QStringList{"--dump"}
        << QByteArray("usage: quorvane-extract --dump BACKUP | quorvane-extract BACKUP OUTDIR | "
                      "quorvane-extract --format csv,ics,vcf,xml,txt BACKUP OUTDIR\n");
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate", "x"}
        << QByteArray("usage: quorvane-extract --dump BACKUP | quorvane-extract BACKUP OUTDIR | "
                      "quorvane-extract --format csv,ics,vcf,xml,txt BACKUP OUTDIR\n");
}

void TestExtractDump::failures() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Run run = dump(arguments);
    // Exit code 2 means nothing was done, so no output line may appear, not even a summary.
    QCOMPARE(run.code, 2);
    QVERIFY(run.lines.isEmpty());
    QCOMPARE(run.err, message);
}

// Each text must survive jsonString and be read back unchanged by Qt's JSON parser.
void TestExtractDump::jsonStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes and backslash") << "a\"b\\c";
    QTest::newRow("control characters") << QString("t\tn\nr\rnul") + QChar(1) + QChar(0x7f);
    QTest::newRow("non-ASCII") << QString::fromUtf8("你好 € é");
    QTest::newRow("ASCII between non-ASCII runs") << QString::fromUtf8("é\"a\nü—\\😀x");
    // 40000 repetitions of four characters give 160000 characters, enough to cross the writer's
    // internal buffer.
    QTest::newRow("longer than one buffered piece") << QString::fromUtf8("ab\"ç").repeated(40000);
}

void TestExtractDump::jsonStrings() {
    QFETCH(QString, text);
    // The string is wrapped in an array because the document parser needs an array or object at
    // the top level.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + jsonString(text) + "]");
    QCOMPARE(doc.array().at(0).toString(), text);
}

void TestExtractDump::jsonStringsEncodeLikeQt_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("two-byte, three-byte and four-byte characters") << QString::fromUtf8("é€😀ß");
    QTest::newRow("lone high surrogate") << QString("a") + QChar(0xD83D) + "b";
    QTest::newRow("lone low surrogate at the end") << QString("a") + QChar(0xDE00);
    QTest::newRow("high surrogate at the end") << QString("z") + QChar(0xD800);
    // Long texts are written in slices of 2^20 characters; a pair must not be cut in two.
    QTest::newRow("surrogate pair across a slice") << QString((1 << 20) - 1, 'a') + QString::fromUtf8("😀b");
}

// Texts without characters to escape come out exactly as Qt encodes them in UTF-8.
void TestExtractDump::jsonStringsEncodeLikeQt() {
    QFETCH(QString, text);
    // None of these rows contains a character that needs escaping, so the result must match Qt's
    // own UTF-8 bytes, lone surrogates included.
    QCOMPARE(jsonString(text), '"' + text.toUtf8() + '"');
}

// Runs the built program, whose path comes from QUORVANE_EXTRACT, to check real exit codes and
// streams.
void TestExtractDump::programExitCodes() {
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.ipd");
    QVERIFY(writeBytes(path, demoBackup(1000)));
    QProcess ok;
    ok.start(QStringLiteral(QUORVANE_EXTRACT), {"--dump", path});
    QVERIFY(ok.waitForFinished(30000));
    QCOMPARE(ok.exitCode(), 0);
    // trimmed removes the final newline, so the 20 lines are 19 nodes plus the summary.
    const QList<QByteArray> lines = ok.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 20);
    QVERIFY(lines.last().startsWith("{\"summary\": {\"call\": 3, "));
    QProcess missing;
    missing.start(QStringLiteral(QUORVANE_EXTRACT), {"--dump", dir.filePath("none.ipd")});
    QVERIFY(missing.waitForFinished(30000));
    QCOMPARE(missing.exitCode(), 2);
    QVERIFY(missing.readAllStandardOutput().isEmpty());
    // A missing input gives exactly one line on stderr and nothing on stdout.
    QCOMPARE(missing.readAllStandardError().count('\n'), 1);
}

void TestExtractDump::damagedAndForeignFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("errorEnd"); // how the one error line ends, "" for none
    QTest::addColumn<int>("nodeLines");
    const QByteArray demo = demoBackup(1000);
    // Each row gives the file bytes, the expected exit code, how the single error line ends and
    // the number of node lines before the summary.
    QTest::newRow("whole") << demo << 0 << QByteArray() << 19;
    // Cut in the middle of the demo's last record (a content-store file of a few hundred bytes).
    QTest::newRow("cut in the middle of a record")
        << demo.left(demo.size() - 150) << 1 << QByteArray("; 19 records read\n") << 19;
    // The noise comes from a fixed formula, so the same bytes in the range 0 to 250 are used on
    // every run.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("random bytes") << noise << 2
                                  << QByteArray(": not a backup (no BlackBerry backup header)\n") << 0;
}

void TestExtractDump::damagedAndForeignFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QByteArray, errorEnd);
    QFETCH(int, nodeLines);
    QTemporaryDir dir;
    const QString path = dir.filePath("backup.ipd");
    QVERIFY(writeBytes(path, bytes));
    const Run run = dump({"--dump", path});
    QCOMPARE(run.code, code);
    // An empty errorEnd means stderr must stay empty. Otherwise there is exactly one line, naming
    // the program and the path.
    if (errorEnd.isEmpty()) {
        QVERIFY(run.err.isEmpty());
    } else {
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.startsWith("quorvane-extract: " + path.toLocal8Bit()), run.err.constData());
        QVERIFY2(run.err.endsWith(errorEnd), run.err.constData());
    }
    // What was read before the damage is dumped, with its summary; a foreign file gives nothing.
    QCOMPARE(run.lines.size(), nodeLines ? nodeLines + 1 : 0);
    if (nodeLines)
        QVERIFY(run.lines.last().startsWith("{\"summary\": "));
}

// A device that takes nothing, like a full disk or a closed pipe.
class RefusingDevice : public QIODevice {
  protected:
    // Every read and write fails, so no byte of the dump can be written.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

void TestExtractDump::outputThatFailsIsNoSuccess() {
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.ipd");
    QVERIFY(writeBytes(path, demoBackup(1000)));
    RefusingDevice out;
    out.open(QIODevice::WriteOnly);
    QByteArray err;
    QBuffer errBuffer(&err);
    errBuffer.open(QIODevice::WriteOnly);
    // A dump that cannot be written exits with 1, not 0, and reports it with one message.
    QCOMPARE(runExtract({"--dump", path}, out, errBuffer), 1);
    QCOMPARE(err, QByteArray("quorvane-extract: the output could not be written in full\n"));
}

void TestExtractDump::helpAndVersion_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("mustSay");
    QTest::newRow("--help") << QStringList{"--help"}
                            << QStringList{
                                   "usage: quorvane-extract --dump BACKUP | quorvane-extract BACKUP OUTDIR",
                                   "quorvane-extract --version", "0 done", "1 partly done", "2 nothing done"};
    // Only the prefix is checked, so any version starting with 0. passes.
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{"quorvane-extract 0."};
}

void TestExtractDump::helpAndVersion() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, mustSay);
    // Through the program itself, as a user runs it.
    QProcess program;
    program.start(QStringLiteral(QUORVANE_EXTRACT), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // --help and --version count as success: normal exit, code 0, nothing on stderr.
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(program.readAllStandardError().isEmpty());
    const QString said = QString::fromLocal8Bit(program.readAllStandardOutput());
    for (const QString& text : mustSay)
        QVERIFY2(said.contains(text), qPrintable(said));
    // Given anything more they are a wrong command line.
    QCOMPARE(dump(arguments + QStringList{"x"}).code, 2);
}

// QTEST_GUILESS_MAIN builds a main that runs these slots without a GUI application.
QTEST_GUILESS_MAIN(TestExtractDump)
#include "tst_ExtractDump.moc"
