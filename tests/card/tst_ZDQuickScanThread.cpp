/*
 * Runs ZDQuickScanThread against FakeRecoveryLib's scripted scanner and checks what reaches the
 * test's thread. Recorder lives on the test's thread while the worker emits from its own, so each
 * connection is queued, and QTRY_VERIFY's event loop is what delivers the signals. Recorder logs
 * each signal as a line and keeps the file nodes it receives, deleting them when it goes. The
 * tests cover how found files are sorted into the five kinds, how unknown events are dropped, the
 * several ways a stop request ends a scan, and reuse of one thread object for a second run.
 */
#include "card/ZDQuickScanFileNode.h"
#include "card/ZDQuickScanThread.h"
#include "card/ZDRecovery.h"
#include "tests/card/FakeRecoveryLib.h"

#include <QtTest>

using namespace quorvane::card;

// Receives the worker's signals on the test's thread, as the window does, and logs them in order.
class Recorder : public QObject {
    Q_OBJECT
  public:
    // The worker emits from its own thread, so these connections to an object on the test's thread
    // are queued and only arrive while the test spins the event loop.
    explicit Recorder(ZDQuickScanThread* thread) {
        connect(thread, &ZDQuickScanThread::singalDiskProgress, this,
                [this](int v) { log << QStringLiteral("progress %1").arg(v); });
        connect(thread, &ZDQuickScanThread::signalDiskFinish, this,
                [this] { log << QStringLiteral("finish"); });
        connect(thread, &ZDQuickScanThread::ScanQuickImageFileNode, this,
                [this](ZDQuickScanFileNode* n) { take(QStringLiteral("image"), n); });
        connect(thread, &ZDQuickScanThread::ScanQuickAudioFileNode, this,
                [this](ZDQuickScanFileNode* n) { take(QStringLiteral("audio"), n); });
        connect(thread, &ZDQuickScanThread::ScanQuickVideoFileNode, this,
                [this](ZDQuickScanFileNode* n) { take(QStringLiteral("video"), n); });
        connect(thread, &ZDQuickScanThread::ScanQuickDocumentFileNode, this,
                [this](ZDQuickScanFileNode* n) { take(QStringLiteral("document"), n); });
        connect(thread, &ZDQuickScanThread::ScanQuickOtherFileNode, this,
                [this](ZDQuickScanFileNode* n) { take(QStringLiteral("other"), n); });
    }
    // The nodes are handed over by the signals and nothing else frees them, so the recorder
    // deletes them.
    ~Recorder() override { qDeleteAll(nodes); }
    // The finish signal is the last one a scan emits, so its log line marks that every earlier
    // signal has been delivered.
    bool finished() const { return log.contains(QStringLiteral("finish")); }

    QStringList log;
    QList<ZDQuickScanFileNode*> nodes;

  private:
    void take(const QString& kind, ZDQuickScanFileNode* node) {
        log << kind + QLatin1Char(' ') + node->path;
        nodes << node;
    }
};

class tst_ZDQuickScanThread : public QObject {
    Q_OBJECT
  private slots:
    void signalsInOrder();
    void stopBeforeAnyFile();
    void stopDuringScan();
    void threadFlagAloneStops();
    void stopWhileIdleDoesNotAffectNextScan();
    void secondRunDeliversEachFileOnce();
    void pathWithoutNulIsBounded();
    void signalOrderOfTheClass();

  private:
    // partition is cleared so the worker runs on the fake scanner alone; waiting for the finish
    // line first drains the queued signals, and wait() then confirms the thread itself has ended.
    void run(ZDQuickScanThread& thread, FakeRecoveryLib& lib, Recorder& recorder) {
        thread.scanner = &lib.scanner;
        thread.partition = nullptr;
        thread.start(QThread::InheritPriority);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), 20000);
        QVERIFY(thread.wait(5000));
    }
};

void tst_ZDQuickScanThread::signalsInOrder() {
    FakeRecoveryLib lib;
    lib.scanner.addProgress(0);
    lib.scanner.reportFile({QStringLiteral("/DCIM/IMG_0001.JPG"), QByteArray(3000, 'j')});
    lib.scanner.reportFile({QStringLiteral("/BlackBerry/README"), QByteArray("r")});
    lib.scanner.addProgress(50);
    lib.scanner.reportFile({QStringLiteral("/music.old/song.mp3"), QByteArray()});
    lib.scanner.reportFile({QStringLiteral("/docs/a.PDF"), QByteArray()});
    lib.scanner.reportFile({QStringLiteral("/videos/v.3gp"), QByteArray()});
    // Event type 99 and the found-file event with index -1 must produce no signal; the expected
    // log below has no line for either.
    lib.scanner.events.append({99, 7, -1}); // an event the program does not know
    lib.scanner.addFoundFile(-1);           // a found-file event without a file
    lib.scanner.addProgress(100);
    ZDQuickScanThread thread;
    Recorder recorder(&thread);
    run(thread, lib, recorder);
    QCOMPARE(recorder.log, QStringList({"progress 0", "image /DCIM/IMG_0001.JPG", "other /BlackBerry/README",
                                        "progress 50", "audio /music.old/song.mp3", "document /docs/a.PDF",
                                        "video /videos/v.3gp", "progress 100", "finish"}));
    const ZDQuickScanFileNode* jpg = recorder.nodes.at(0);
    QCOMPARE(jpg->fileName, QStringLiteral("IMG_0001.JPG"));
    QCOMPARE(jpg->size, quint64(3000));
    // 3000 / 1024 = 2.93, while the 1-byte file below is shown as "1 bytes" with no singular form.
    QCOMPARE(jpg->sizeText, QStringLiteral("2.93 KB"));
    // The node points at the scanner's own found-file object, the same pointer held in files[0].
    QCOMPARE(jpg->file, static_cast<IFoundFile*>(lib.scanner.files[0].get()));
    QCOMPARE(recorder.nodes.at(1)->sizeText, QStringLiteral("1 bytes"));
    QCOMPARE(lib.scanner.prepareCount.load(), 1); // the worker readies the scanner right before Scan
    QCOMPARE(lib.scanner.scanCount.load(), 1);
}

void tst_ZDQuickScanThread::stopBeforeAnyFile() {
    FakeRecoveryLib lib;
    // The fake scanner blocks on its gate, so the stop request is in place before the first event
    // is delivered.
    lib.scanner.waitForGate = true;
    lib.scanner.addProgress(1);
    lib.scanner.reportFile({QStringLiteral("/a.jpg"), QByteArray("x")});
    lib.scanner.reportFile({QStringLiteral("/b.jpg"), QByteArray("y")});
    ZDQuickScanThread thread;
    Recorder recorder(&thread);
    thread.clearStop();
    thread.scanner = &lib.scanner;
    thread.start();
    thread.requestStop();
    lib.scanner.gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), 20000);
    QVERIFY(thread.wait(5000));
    // The event that met the stop request is still reported; nothing after it.
    QCOMPARE(recorder.log, QStringList({"progress 1", "finish"}));
    QVERIFY(lib.scanner.stoppedBySink);
    // The sink is asked once, on the first event; finding the stop set, it ends the scan there.
    QCOMPARE(lib.scanner.notifyCount.load(), 1);
}

void tst_ZDQuickScanThread::stopDuringScan() {
    FakeRecoveryLib lib;
    lib.scanner.reportFile({QStringLiteral("/a.jpg"), QByteArray("x")});
    lib.scanner.runUntilStopped = true;
    ZDQuickScanThread thread;
    Recorder recorder(&thread);
    thread.scanner = &lib.scanner;
    thread.start();
    // runUntilStopped keeps the fake producing events, so the scan is known to be underway but
    // unfinished before the stop is requested.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.log.contains(QStringLiteral("progress 50")), 20000);
    QVERIFY(!recorder.finished());
    thread.requestStop();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), 20000);
    QVERIFY(thread.wait(5000));
    QVERIFY(lib.scanner.stoppedBySink);
    // The single scripted file arrives once, however long the scan kept running.
    QCOMPARE(recorder.nodes.size(), 1);
}

void tst_ZDQuickScanThread::threadFlagAloneStops() {
    FakeRecoveryLib lib;
    lib.scanner.runUntilStopped = true;
    ZDQuickScanThread thread;
    Recorder recorder(&thread);
    thread.scanner = &lib.scanner;
    thread.start();
    // More than three notifications show the scan is running before the flag is set.
    QTRY_VERIFY_WITH_TIMEOUT(lib.scanner.notifyCount.load() > 3, 20000);
    // Setting the public field directly, without requestStop, is enough for the sink to end the
    // scan.
    thread.stop = true; // what the window's destructor sets
    QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), 20000);
    QVERIFY(lib.scanner.stoppedBySink);
}

void tst_ZDQuickScanThread::stopWhileIdleDoesNotAffectNextScan() {
    FakeRecoveryLib lib;
    lib.scanner.reportFile({QStringLiteral("/a.jpg"), QByteArray("x")});
    lib.scanner.reportFile({QStringLiteral("/b.wav"), QByteArray("y")});
    ZDQuickScanThread thread;
    Recorder recorder(&thread);
    thread.requestStop();
    // Clearing drops the stop requested while idle, so the scan below runs to its end without the
    // sink stopping it.
    thread.clearStop(); // what every scan start does
    run(thread, lib, recorder);
    QCOMPARE(recorder.log, QStringList({"image /a.jpg", "audio /b.wav", "finish"}));
    QVERIFY(!lib.scanner.stoppedBySink);
}

void tst_ZDQuickScanThread::secondRunDeliversEachFileOnce() {
    FakeRecoveryLib lib;
    lib.scanner.reportFile({QStringLiteral("/a.jpg"), QByteArray("x")});
    ZDQuickScanThread thread;
    Recorder recorder(&thread);
    run(thread, lib, recorder);
    recorder.log.clear();
    // The same thread object is started again; the log shows the file once, with nothing carried
    // over from the first run.
    run(thread, lib, recorder);
    QCOMPARE(recorder.log, QStringList({"image /a.jpg", "finish"}));
    QCOMPARE(lib.scanner.scanCount.load(), 2);
}

void tst_ZDQuickScanThread::pathWithoutNulIsBounded() {
    FakeRecoveryLib lib;
    FakeFileScript script;
    // The path fills the whole buffer with no terminating NUL; the node's path must stop at the
    // buffer's length.
    script.rawPath = QVector<char16_t>(kFoundFilePathUnits, u'a');
    script.rawPath[10] = u'/';
    lib.scanner.reportFile(script);
    ZDQuickScanThread thread;
    Recorder recorder(&thread);
    run(thread, lib, recorder);
    QCOMPARE(recorder.nodes.size(), 1);
    QCOMPARE(recorder.nodes.at(0)->path.size(), kFoundFilePathUnits);
    // The file name is what follows the '/' at index 10, so it is 11 units shorter than the path.
    QCOMPARE(recorder.nodes.at(0)->fileName.size(), kFoundFilePathUnits - 11);
}

void tst_ZDQuickScanThread::signalOrderOfTheClass() {
    const QMetaObject& mo = ZDQuickScanThread::staticMetaObject;
    QStringList signalNames;
    // Starting at methodOffset skips the methods inherited from QThread, leaving only this class's
    // own signals in declaration order.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        if (mo.method(i).methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(mo.method(i).methodSignature());
    }
    // Both the order and the exact signatures are pinned, including the spelling
    // singalDiskProgress.
    QCOMPARE(signalNames, QStringList({"singalDiskProgress(int)", "signalDiskFinish()",
                                       "ScanQuickOtherFileNode(ZDQuickScanFileNode*)",
                                       "ScanQuickImageFileNode(ZDQuickScanFileNode*)",
                                       "ScanQuickVideoFileNode(ZDQuickScanFileNode*)",
                                       "ScanQuickAudioFileNode(ZDQuickScanFileNode*)",
                                       "ScanQuickDocumentFileNode(ZDQuickScanFileNode*)"}));
}

QTEST_GUILESS_MAIN(tst_ZDQuickScanThread)
#include "tst_ZDQuickScanThread.moc"
