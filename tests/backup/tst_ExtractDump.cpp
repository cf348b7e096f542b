// quorvane-extract --dump over generated backups: one JSON object per node, then the summary line.
#include "tools/extract/ExtractModes.h"
#include "tools/extract/NodeJson.h"
#include "tools/ipdwriter/BackupSamples.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code;
    QList<QByteArray> lines;
    QByteArray err;
};

Run dump(const QStringList& arguments) {
    QByteArray out, err;
    QBuffer outBuffer(&out), errBuffer(&err);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    const int code = runExtract(arguments, outBuffer, errBuffer);
    QList<QByteArray> lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return {code, lines, err};
}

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
    void folderOfDatabaseFiles();
    void failures_data();
    void failures();
    void jsonStrings_data();
    void jsonStrings();
    void programExitCodes();
};

void TestExtractDump::wholeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.ipd");
    QVERIFY(writeBytes(path, demoBackup(5000)));
    const Run run = dump({"--dump", path});
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.isEmpty());
    QStringList categories;
    for (const QByteArray& line : run.lines.mid(0, run.lines.size() - 1)) {
        QVERIFY2(line.startsWith("{\"category\": \""), line.constData());
        categories << object(line).value("category").toString();
    }
    QCOMPARE(categories,
             QStringList({"contact", "call", "sms", "contact", "sms", "sms", "sms", "call", "call", "mms",
                          "memo", "memo", "calendar", "calendar", "content", "content", "content"}));
    const QJsonObject contact = object(run.lines.at(0));
    QCOMPARE(contact.value("name").toString(), QString("Ann Smith"));
    QCOMPARE(contact.value("photo").toObject().value("width").toInt(), 48);
    QCOMPARE(contact.value("photo").toObject().value("height").toInt(), 64);
    QCOMPARE(contact.value("note").toString(), QString("Met at the fair2009"));
    QCOMPARE(contact.keys().size(), 19);
    QVERIFY(object(run.lines.at(3)).value("photo").isNull());
    QCOMPARE(object(run.lines.at(3)).value("homePhone").toString(), QString("555 0102, 555 0101"));
    const QJsonObject call = object(run.lines.at(1));
    QCOMPARE(call.value("duration").toString(), QString("5minutes"));
    QCOMPARE(call.value("callType").toString(), QString("Outgoing"));
    QCOMPARE(object(run.lines.at(2)).value("messageType").toString(), QString("Incoming"));
    QCOMPARE(object(run.lines.at(4)).value("messageType").toString(), QString("outgoing"));
    QCOMPARE(object(run.lines.at(5)).value("content").toString(), QString::fromUtf8("Καλημέρα! Τι κάνεις;"));
    QCOMPARE(object(run.lines.at(6)).value("content").toString(), QString::fromUtf8("你好，明天见"));
    QCOMPARE(object(run.lines.at(11)).value("title").toString(), QString::fromUtf8("Café list"));
    const QJsonObject content = object(run.lines.at(14));
    QCOMPARE(content.value("fileSize").toInt(), 5000);
    QCOMPARE(content.value("data").toObject().value("size").toInt(), 5000);
    QCOMPARE(content.value("data").toObject().value("sha256").toString().size(), 64);
    QCOMPARE(content.value("fileSizeText").toString(), QString("4.88 KB"));
    const QJsonObject summary = object(run.lines.last()).value("summary").toObject();
    QCOMPARE(summary.value("contact").toInt(), 2);
    QCOMPARE(summary.value("call").toInt(), 3);
    QCOMPARE(summary.value("sms").toInt(), 4);
    QCOMPARE(summary.value("mms").toInt(), 1);
    QCOMPARE(summary.value("memo").toInt(), 2);
    QCOMPARE(summary.value("calendar").toInt(), 2);
    QCOMPARE(summary.value("content").toInt(), 3);
}

void TestExtractDump::folderOfDatabaseFiles() {
    QTemporaryDir dir;
    const QMap<QString, QByteArray> files = demoDatabaseFiles(5000);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(writeBytes(dir.filePath(it.key()), it.value()));
    const Run run = dump({"--dump", dir.path()});
    QCOMPARE(run.code, 0);
    // Files in name order: 1.dat calls, 3.dat contacts, 4.dat sms, 6.dat mms, 7.dat memos, 8 calendar, 9
    // content.
    QCOMPARE(object(run.lines.at(0)).value("category").toString(), QString("call"));
    QCOMPARE(object(run.lines.at(3)).value("category").toString(), QString("contact"));
    QCOMPARE(object(run.lines.last()).value("summary").toObject().value("sms").toInt(), 4);
}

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
    QCOMPARE(run.code, 2);
    QVERIFY(run.lines.isEmpty());
    QCOMPARE(run.err, message);
}

void TestExtractDump::jsonStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes and backslash") << "a\"b\\c";
    QTest::newRow("control characters") << QString("t\tn\nr\rnul") + QChar(1) + QChar(0x7f);
    QTest::newRow("non-ASCII") << QString::fromUtf8("你好 € é");
    QTest::newRow("ASCII between non-ASCII runs") << QString::fromUtf8("é\"a\nü—\\😀x");
    QTest::newRow("longer than one buffered piece") << QString::fromUtf8("ab\"ç").repeated(40000);
}

void TestExtractDump::jsonStrings() {
    QFETCH(QString, text);
    const QJsonDocument doc = QJsonDocument::fromJson("[" + jsonString(text) + "]");
    QCOMPARE(doc.array().at(0).toString(), text);
}

void TestExtractDump::programExitCodes() {
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.ipd");
    QVERIFY(writeBytes(path, demoBackup(1000)));
    QProcess ok;
    ok.start(QStringLiteral(QUORVANE_EXTRACT), {"--dump", path});
    QVERIFY(ok.waitForFinished(30000));
    QCOMPARE(ok.exitCode(), 0);
    const QList<QByteArray> lines = ok.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 18);
    QVERIFY(lines.last().startsWith("{\"summary\": {\"call\": 3, "));
    QProcess missing;
    missing.start(QStringLiteral(QUORVANE_EXTRACT), {"--dump", dir.filePath("none.ipd")});
    QVERIFY(missing.waitForFinished(30000));
    QCOMPARE(missing.exitCode(), 2);
    QVERIFY(missing.readAllStandardOutput().isEmpty());
    QCOMPARE(missing.readAllStandardError().count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestExtractDump)
#include "tst_ExtractDump.moc"
