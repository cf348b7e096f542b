// The scan screen's progress line: phase, bytes done, files found, time left.
#include "card/ScanEstimate.h"

#include <QtTest>

using namespace quorvane::card;

class tst_ScanEstimate : public QObject {
    Q_OBJECT
  private slots:
    void line_data();
    void line();
    void figuresOnlyGrow();
    void duration_data();
    void duration();
};

// A 4 GiB partition whose scan starts at 1000 ms.
void tst_ScanEstimate::line_data() {
    QTest::addColumn<bool>("hasFileSystem");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("atMs");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("expected");
    // Sizes use 1024-based units: 5% of 4294967296 bytes is 214748364.8, shown as 204.80 MB, and
    // the whole partition is shown as 4.00 GB.
    QTest::newRow("start")
        << true << 0 << qint64(0) << 0
        << "Reading the file system: 0 bytes of 4.00 GB, 0 files found so far, estimating the "
           "time left";
    // After only 1.5 s no pace is given yet, so the time left is still being estimated; a count of
    // 1 takes the singular "file".
    QTest::newRow("walk, too early for a pace")
        << true << 5 << qint64(1500) << 1
        << "Reading the file system: 204.80 MB of 4.00 GB, 1 file found so far, estimating the time left";
    // 5% took 10 s, so the remaining 95% is expected to take 190 s, shown as 3 min 10 s.
    QTest::newRow("walk with a pace")
        << true << 5 << qint64(10000) << 12
        << "Reading the file system: 204.80 MB of 4.00 GB, 12 files found so far, "
           "about 3 min 10 s left";
    // By 40% a partition with a file system is in the free-space phase; the remaining 60% at 1.5 s
    // per percent gives 90 s.
    QTest::newRow("carving")
        << true << 40 << qint64(60000) << 100
        << "Searching free space: 1.60 GB of 4.00 GB, 100 files found so far, about 1 min 30 s "
           "left";
    // Without a file system there is no reading phase; 5% in 3 s leaves 95 × 0.6 s = 57 s.
    QTest::newRow("no file system: carving from the start")
        << false << 5 << qint64(3000) << 0
        << "Searching free space: 204.80 MB of 4.00 GB, 0 files found so far, about 57 s left";
    QTest::newRow("done")
        << true << 100 << qint64(3600000) << 101
        << "Searching free space: 4.00 GB of 4.00 GB, 101 files found so far, about 0 s left";
}

void tst_ScanEstimate::line() {
    QFETCH(bool, hasFileSystem);
    QFETCH(int, percent);
    QFETCH(qint64, atMs);
    QFETCH(int, files);
    QFETCH(QString, expected);
    ScanEstimate estimate;
    // The start is stamped at 1000 ms and progress at 1000 + atMs, so atMs is the elapsed time the
    // pace is worked from.
    estimate.start(4294967296ull, hasFileSystem, 1000);
    estimate.progress(percent, 1000 + atMs);
    QCOMPARE(estimate.line(files, 1000 + atMs), expected);
}

void tst_ScanEstimate::figuresOnlyGrow() {
    ScanEstimate estimate;
    estimate.start(1000, true, 0);
    estimate.progress(30, 100);
    // A lower value and values outside 0..100 are all ignored, so the shown percentage does not
    // fall back from 30.
    for (int stray : {10, -1, 101, 1000})
        estimate.progress(stray, 200);
    QCOMPARE(estimate.percent(), 30);
    // A new scan starts again from nothing.
    estimate.start(1000, true, 500);
    QCOMPARE(estimate.percent(), 0);
    // With no progress since the restart there is no pace, so timeLeft gives an empty string
    // however late it is asked.
    QCOMPARE(estimate.timeLeft(100000), QString());
}

void tst_ScanEstimate::duration_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 s";
    QTest::newRow("59") << qint64(59) << "59 s";
    QTest::newRow("60") << qint64(60) << "1 min 0 s";
    QTest::newRow("3599") << qint64(3599) << "59 min 59 s";
    // From an hour up the seconds are dropped, and hours are not rolled into days: 90061 s is 25 h
    // 1 min 1 s.
    QTest::newRow("3600") << qint64(3600) << "1 h 0 min";
    QTest::newRow("day") << qint64(90061) << "25 h 1 min";
}

void tst_ScanEstimate::duration() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(DurationText(seconds), text);
}

QTEST_MAIN(tst_ScanEstimate)
#include "tst_ScanEstimate.moc"
