#include "recovery/InOrderWork.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using recovery::InOrderWork;

// Format checks run on helper threads while found files are reported in their order: each item is
// worked on once, its own result comes back to it, and a stop part way leaves no thread behind.
class tst_InOrderWork : public QObject {
    Q_OBJECT

  private slots:
    void resultsComeInOrder_data();
    void resultsComeInOrder();
    void stopPartWayJoinsTheHelpers();
};

void tst_InOrderWork::resultsComeInOrder_data() {
    QTest::addColumn<unsigned>("helpers");
    QTest::addColumn<int>("count");
    QTest::newRow("no helper: all on the caller's thread") << 0u << 50;
    QTest::newRow("one helper") << 1u << 200;
    QTest::newRow("three helpers, fewer items than threads") << 3u << 2;
    QTest::newRow("three helpers") << 3u << 300;
    QTest::newRow("nothing to do") << 3u << 0;
}

void tst_InOrderWork::resultsComeInOrder() {
    QFETCH(unsigned, helpers);
    QFETCH(int, count);
    std::vector<std::atomic<int>> calls(size_t(count) + 1);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onCaller{0};
    {
        InOrderWork<int> work(
            size_t(count),
            [&](size_t i) {
                ++calls[i];
                if (std::this_thread::get_id() == caller)
                    ++onCaller;
                // Uneven costs, so that helpers finish out of order.
                if (i % 7 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                return int(i) * 3 + 1;
            },
            helpers);
        for (int i = 0; i < count; ++i)
            QCOMPARE(work.take(size_t(i)), i * 3 + 1);
    }
    for (int i = 0; i < count; ++i)
        QCOMPARE(calls[size_t(i)].load(), 1);
    if (helpers == 0)
        QCOMPARE(onCaller.load(), count);
}

void tst_InOrderWork::stopPartWayJoinsTheHelpers() {
    std::atomic<int> calls{0};
    {
        InOrderWork<int> work(
            1000,
            [&](size_t i) {
                ++calls;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return int(i);
            },
            2);
        QCOMPARE(work.take(0), 0);
        QCOMPARE(work.take(1), 1);
    }
    // The helpers stopped after the items in hand: far fewer than the thousand were worked on.
    const int afterStop = calls.load();
    QVERIFY(afterStop < 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QCOMPARE(calls.load(), afterStop);
}

QTEST_GUILESS_MAIN(tst_InOrderWork)
#include "tst_InOrderWork.moc"
