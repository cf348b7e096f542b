// The backup worker: its signals, what a run emits in which order, and the diagnostic writer.
#include "backup/DiagnosticDump.h"
#include "backup/PRBBScanThread.h"
#include "backup/PRBlackBerryBookmarkNode.h"
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryMailNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"
#include "backup/PRBlackBerryTaskNode.h"
#include "tools/ipdwriter/BackupSamples.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace IpdFields;

// Receives the worker's signals on the test's thread, as the window does, and keeps the order.
class Recorder : public QObject {
    Q_OBJECT
  public:
    // Each connection has this recorder as context, so signals sent from the worker thread are
    // queued and the lambdas run on the test's thread. Every node handler logs one field and then
    // deletes the node, taking over the node the signal carried.
    explicit Recorder(PRBBScanThread* thread) {
        connect(thread, &PRBBScanThread::singalProgress, this,
                [this](int v) { log << QString("progress %1").arg(v); });
        connect(thread, &PRBBScanThread::signalFinish, this, [this] { log << "finish"; });
        connect(thread, &PRBBScanThread::ScanCallLogFileNode, this, [this](PRBlackBerryCallNode* n) {
            log << "call " + n->getPhoneNumber();
            delete n;
        });
        connect(thread, &PRBBScanThread::ScanContactFileNode, this, [this](PRBlackBerryContactNode* n) {
            log << "contact " + n->getName();
            delete n;
        });
        connect(thread, &PRBBScanThread::ScanSMSMessageFileNode, this, [this](PRBlackBerrySMSMessageNode* n) {
            log << "sms " + n->getContent();
            delete n;
        });
        connect(thread, &PRBBScanThread::ScanMMSMessageFileNode, this, [this](PRBlackBerryMMSMessageNode* n) {
            log << "mms " + n->getNumber();
            delete n;
        });
        connect(thread, &PRBBScanThread::ScanNoteFileNode, this, [this](PRBlackBerryNoteNode* n) {
            log << "memo " + n->getTitle();
            delete n;
        });
        connect(thread, &PRBBScanThread::ScanCalFileNode, this, [this](PRBlackBerryCalenderNode* n) {
            log << "calendar " + n->getSubject();
            delete n;
        });
        connect(thread, &PRBBScanThread::ScanContentDataNode, this, [this](PRBlackBerryContentNode* n) {
            log << "content " + n->getFileName();
            delete n;
        });
        connect(thread, &PRBBScanThread::ScanMailFileNode, this, [this](PRBlackBerryMailNode* n) {
            log << "mail " + n->subject;
            delete n;
        });
        connect(thread, &PRBBScanThread::ScanTaskFileNode, this, [this](PRBlackBerryTaskNode* n) {
            log << "task " + n->title;
            delete n;
        });
        connect(thread, &PRBBScanThread::ScanBookmarkFileNode, this, [this](PRBlackBerryBookmarkNode* n) {
            log << "bookmark " + n->name;
            delete n;
        });
        // Logged under its own tag so a run can check that this signal never fires.
        connect(thread, &PRBBScanThread::CalllogScanFinish, this, [this] { log << "calllog finish"; });
    }
    QStringList log;
};

namespace {

// The recorder is connected before start(), so no signal is missed, and it is destroyed on return,
// so a later run on the same thread object logs only its own signals. QVERIFY sits in a void
// lambda because on failure it returns from the enclosing function, which here returns a
// QStringList.
QStringList runThread(PRBBScanThread& thread, const QString& path, bool folderMode) {
    Recorder recorder(&thread);
    thread.path = path;
    thread.folderMode = folderMode;
    thread.start();
    [&] { QVERIFY(thread.wait(30000)); }();
    // The worker's signals are queued events posted to this thread; they must be delivered before
    // the log is read, or it would be empty.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return recorder.log;
}

} // namespace

class TestPRBBScanThread : public QObject {
    Q_OBJECT
  private slots:
    void metaObject();
    void construction();
    void memosWholeFile();
    void unreadableWholeFileEmitsNothing();
    void demoBackupEveryCategory();
    void hugeRecordLengthStillFinishes();
    void folderRuns_data();
    void folderRuns();
    void secondRunOnlySecondBackup();
    void unreadableFolderFileGoesToNumberWriter();
    void writeNumberFile();
};

// Only signals declared by PRBBScanThread itself are listed, starting at methodOffset(), so
// QThread's own are left out. The list fixes each name, parameter type and declaration order, and
// the first method of the class must be singalProgress(int).
void TestPRBBScanThread::metaObject() {
    const QMetaObject& mo = PRBBScanThread::staticMetaObject;
    QCOMPARE(QString(mo.className()), QString("PRBBScanThread"));
    const QStringList expected{"singalProgress(int)",
                               "signalFinish()",
                               "ScanCallLogFileNode(PRBlackBerryCallNode*)",
                               "ScanContactFileNode(PRBlackBerryContactNode*)",
                               "ScanSMSMessageFileNode(PRBlackBerrySMSMessageNode*)",
                               "ScanMMSMessageFileNode(PRBlackBerryMMSMessageNode*)",
                               "ScanNoteFileNode(PRBlackBerryNoteNode*)",
                               "ScanCalFileNode(PRBlackBerryCalenderNode*)",
                               "ScanContentDataNode(PRBlackBerryContentNode*)",
                               "CalllogScanFinish()",
                               "scanProblem(QString)",
                               "ScanMailFileNode(PRBlackBerryMailNode*)",
                               "ScanTaskFileNode(PRBlackBerryTaskNode*)",
                               "ScanBookmarkFileNode(PRBlackBerryBookmarkNode*)"};
    QStringList found;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        if (mo.method(i).methodType() == QMetaMethod::Signal)
            found << QString::fromLatin1(mo.method(i).methodSignature());
    }
    QCOMPARE(found, expected);
    QCOMPARE(mo.method(mo.methodOffset()).methodSignature(), QByteArray("singalProgress(int)"));
}

// A parent handed to the constructor is not kept; path starts empty but not null, and folderMode
// starts false.
void TestPRBBScanThread::construction() {
    QObject window;
    PRBBScanThread thread(&window);
    QVERIFY(!thread.parent());
    QVERIFY(!thread.folderMode);
    QVERIFY(thread.path.isEmpty() && !thread.path.isNull());
    QVERIFY(thread.databaseTable.isEmpty());
}

// The id-0 AutoText record in the middle is dropped; the three memos come in file order, each with
// progress 90, then one "finish".
void TestPRBBScanThread::memosWholeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("memos.ipd");
    QVERIFY(writeBytes(path, buildIpdFile({"AutoText", "Memos"}, {{1, memoFields("a", "")},
                                                                  {0, {text(1, "t")}},
                                                                  {1, memoFields("b", "")},
                                                                  {1, memoFields("c", "")}})));
    PRBBScanThread thread;
    QCOMPARE(runThread(thread, path, false), QStringList({"memo a", "progress 90", "memo b", "progress 90",
                                                          "memo c", "progress 90", "finish"}));
    QCOMPARE(thread.databaseNameForId(1), QString("Memos"));
    // The name table stays on the thread object after the run.
    QCOMPARE(thread.databaseTable.size(), 2);
}

// A whole file that cannot be opened produces no signal at all, not even "finish".
void TestPRBBScanThread::unreadableWholeFileEmitsNothing() {
    QTemporaryDir dir;
    PRBBScanThread thread;
    QCOMPARE(runThread(thread, dir.filePath("missing.ipd"), false), QStringList());
}

void TestPRBBScanThread::demoBackupEveryCategory() {
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.ipd");
    QVERIFY(writeBytes(path, demoBackup(4000)));
    PRBBScanThread thread;
    const QStringList log = runThread(thread, path, false);
    // The demo backup's contacts, checked by name in file order.
    QCOMPARE(log.filter(QRegularExpression("^contact ")), QStringList({"contact Ann Smith", "contact Lee"}));
    QCOMPARE(log.filter(QRegularExpression("^call ")).size(), 3);
    QCOMPARE(log.filter(QRegularExpression("^sms ")).size(), 4);
    QCOMPARE(log.filter(QRegularExpression("^mms ")).size(), 1);
    QCOMPARE(log.filter(QRegularExpression("^memo ")).size(), 2);
    QCOMPARE(log.filter(QRegularExpression("^calendar ")).size(), 2);
    QCOMPARE(log.filter(QRegularExpression("^content ")).size(), 3);
    QCOMPARE(log.filter(QRegularExpression("^task ")), QStringList({"task Call the bank"}));
    QCOMPARE(log.filter(QRegularExpression("^bookmark ")), QStringList({"bookmark Example"}));
    // Every node is followed by its progress value; one content record without data gives progress alone.
    QCOMPARE(log.filter(QRegularExpression("^progress ")).size(), 19 + 1);
    // The demo backup starts with a contact, whose database gives progress 70.
    QCOMPARE(log.at(0), QString("contact Ann Smith"));
    QCOMPARE(log.at(1), QString("progress 70"));
    QCOMPARE(log.last(), QString("finish"));
    QCOMPARE(log.count("finish"), 1);
    // A whole-file run ends with signalFinish only.
    QVERIFY(!log.contains("calllog finish"));
}

// A record length of 2^32 - 1 must neither loop nor lose the end of the run.
void TestPRBBScanThread::hugeRecordLengthStillFinishes() {
    // The first record states the largest 32-bit length; the run must still emit its memo and
    // "finish" and never reach "c".
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.ipd");
    IpdRecord liar;
    liar.databaseId = 0;
    liar.fields = memoFields("a", "b");
    liar.lengthOverride = 0xffffffffll;
    QVERIFY(writeBytes(path, buildIpdFile({"Memos"}, {liar, {0, memoFields("c", "")}})));
    PRBBScanThread thread;
    QCOMPARE(runThread(thread, path, false), QStringList({"memo a", "progress 90", "finish"}));
}

void TestPRBBScanThread::folderRuns_data() {
    // Each entry is "file=database:title": one single-database file holding one memo of that
    // title.
    QTest::addColumn<QStringList>("files"); // name=database:memo title
    QTest::addColumn<QStringList>("log");
    // A folder with no files still emits "finish".
    QTest::newRow("empty folder finishes at once") << QStringList{} << QStringList{"finish"};
    QTest::newRow("names sorted with case ignored")
        << QStringList{"B.dat=Memos:two", "a.dat=Memos:one"}
        << QStringList{"memo one", "progress 90", "memo two", "progress 90", "finish"};
    QTest::newRow("file of an unknown database contributes nothing")
        << QStringList{"1.dat=AutoText:x", "2.dat=Memos:m"} << QStringList{"memo m", "progress 90", "finish"};
    QTest::newRow("no known database still finishes")
        << QStringList{"1.dat=AutoText:x"} << QStringList{"finish"};
}

// "B.dat=Memos:two" splits into the file name "B.dat", the database "Memos" and the title "two".
void TestPRBBScanThread::folderRuns() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, log);
    QTemporaryDir dir;
    for (const QString& entry : files) {
        const QString name = entry.section('=', 0, 0);
        const QByteArray database = entry.section('=', 1).section(':', 0, 0).toUtf8();
        const QString title = entry.section(':', 1);
        QVERIFY(writeBytes(dir.filePath(name), buildDatabaseFile(database, {{0, memoFields(title, "")}})));
    }
    PRBBScanThread thread;
    QCOMPARE(runThread(thread, dir.path(), true), log);
}

// One thread object runs twice; the second log holds only the second file's records and the name
// table is the second file's.
void TestPRBBScanThread::secondRunOnlySecondBackup() {
    QTemporaryDir dir;
    const QString first = dir.filePath("1.ipd");
    const QString second = dir.filePath("2.ipd");
    QVERIFY(writeBytes(first, buildIpdFile({"Memos"}, {{0, memoFields("first", "")}})));
    QVERIFY(writeBytes(
        second, buildIpdFile({"SMS Messages", "Phone Call Logs"},
                             {{0, smsFields(true, "1", "hi", 0)}, {1, callLogFields("", "555", 1, 3)}})));
    PRBBScanThread thread;
    // The second file's table maps id 0 to SMS and id 1 to call logs, so the two records route to
    // sms and call.
    QCOMPARE(runThread(thread, first, false), QStringList({"memo first", "progress 90", "finish"}));
    QCOMPARE(runThread(thread, second, false),
             QStringList({"sms hi", "progress 60", "call 555", "progress 40", "finish"}));
    QCOMPARE(thread.databaseNameForId(0), QString("SMS Messages"));
}

// scanDatabaseFile is called directly on this thread, without start(). An unopenable file is
// handed to the number writer as a single call with number 0 and the full path, and no signal is
// emitted.
void TestPRBBScanThread::unreadableFolderFileGoesToNumberWriter() {
    PRBBScanThread thread;
    QList<QPair<int, QString>> written;
    thread.setNumberWriter([&](int n, const QString& text) { written.append({n, text}); });
    Recorder recorder(&thread);
    thread.scanDatabaseFile("/nonexistent/Databases/1.dat");
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).first, 0);
    QCOMPARE(written.at(0).second, QString("/nonexistent/Databases/1.dat"));
    QVERIFY(recorder.log.isEmpty());
}

// Writing number 0 twice leaves 0.txt holding only the second, shorter text, with no bytes left
// over from the first. The é is stored as the single byte 0xE9, and a folder that does not exist
// makes the call return false.
void TestPRBBScanThread::writeNumberFile() {
    QTemporaryDir dir;
    QVERIFY(Backup::writeNumberFile(dir.path(), 0, QString::fromUtf8("first much longer text")));
    QVERIFY(Backup::writeNumberFile(dir.path(), 0, QString::fromUtf8("/tmp/caf\u00e9")));
    QFile file(dir.filePath("0.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("/tmp/caf\xe9"));
    QVERIFY(!Backup::writeNumberFile(dir.filePath("no/such/folder"), 1, "x"));
}

QTEST_GUILESS_MAIN(TestPRBBScanThread)
#include "tst_PRBBScanThread.moc"
