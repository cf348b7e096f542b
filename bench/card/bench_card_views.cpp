// Prints how the card pages cope with a scan that reports 100,000 found files: the scan's wall
// time through the worker's queued signals, the longest stall of the window's event loop while
// the files arrive, and the time to open a kind view of 100,000 files (first and second time).
//
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_card_views [files]
#include "app/Quorvane.h"
#include "card/ZDQuickScanThread.h"
#include "tests/card/FakeRecoveryLib.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>

using namespace quorvane::card;

namespace {

struct ScanFigures {
    double scanMs = 0;         // scan button to the results view shown
    double arrivalMs = 0;      // scan button to the finish signal handled
    double longestStallMs = 0; // while found files arrive, before the finish
    double finishMs = 0;       // the finish: enabling the buttons and opening the image view
    int found = 0;
};

// Measures one scan: a 5 ms timer shows how long the event loop goes without turning while found
// files arrive, and a finish probe, connected before the window's own connection so that it runs
// right before the window's finish slot, marks their end.
class ScanProbe : public QObject {
  public:
    explicit ScanProbe(Quorvane& window) : m_window(window) {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        connect(window.quickScanThread, &ZDQuickScanThread::signalDiskFinish, this, [this] {
            tick();
            m_figures.arrivalMs = m_clock.nsecsElapsed() / 1e6;
            m_arrived = true;
        });
    }

    // Runs one scan through the window, as the card button, a row click and the scan button do.
    ScanFigures run() {
        m_figures = ScanFigures();
        m_arrived = false;
        m_window.ScanBlackBerryCardAction();
        m_window.ClickDeleteDiskTabelWidget(m_window.ui.deletediskTableWidget->item(0, 0));
        m_clock.start();
        m_lastTick = 0;
        m_timer.start();
        m_window.ScanBlackBerryMemoryCardAction();
        while (!m_window.ui.ImageFrame->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_figures.scanMs = m_clock.nsecsElapsed() / 1e6;
        m_figures.finishMs = m_figures.scanMs - m_figures.arrivalMs;
        m_timer.stop();
        m_figures.found = m_window.foundFileCount;
        return m_figures;
    }

  private:
    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        if (!m_arrived)
            m_figures.longestStallMs = qMax(m_figures.longestStallMs, (now - m_lastTick) / 1e6);
        m_lastTick = now;
    }

    Quorvane& m_window;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    bool m_arrived = false;
    ScanFigures m_figures;
};

double openView(Quorvane& window, void (Quorvane::*action)(), QTableWidget* table) {
    QElapsedTimer clock;
    clock.start();
    (window.*action)();
    table->repaint(); // the first paint of the filled table belongs to opening it
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_INIT_RESOURCE(quorvane);
    QApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;

    FakeRecoveryLib lib;
    lib.addPartition({kKindImage, kFsFat32, QStringLiteral("BENCH"), 1 << 22, 2147483648ull, false});
    const char* const kinds[] = {"jpg", "mp3", "pdf", "3gp", "cod"};
    for (int i = 0; i < files; ++i) {
        lib.scanner.reportFile({QStringLiteral("/DCIM/100MEDIA/FILE%1.%2")
                                    .arg(i, 6, 10, QLatin1Char('0'))
                                    .arg(QLatin1String(kinds[i % 5])),
                                QByteArray()});
        if (i % 1000 == 0)
            lib.scanner.addProgress(i * 100 / files);
    }

    Quorvane window;
    window.m_recoveryLib = &lib;
    lib.fillTable(window.m_partitionTable);
    window.show();
    ScanProbe probe(window);

    const ScanFigures mixed = probe.run();
    std::printf(
        "scan reporting %d found files (five kinds): all delivered in %.0f ms (%.2f us per file), "
        "longest event-loop stall while they arrive %.1f ms; finish with image view of %d rows %.0f ms\n",
        mixed.found, mixed.arrivalMs, mixed.arrivalMs * 1000.0 / qMax(mixed.found, 1), mixed.longestStallMs,
        window.imageFileList->size(), mixed.finishMs);
    window.ClickdiskScanHomeAction();

    // The same number of files, all of one kind, for the view.
    for (auto& file : lib.scanner.files)
        file = std::make_unique<FakeFoundFile>(
            FakeFileScript(file->script().path.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".jpg"),
                           QByteArray(1, 'x')));
    const ScanFigures images = probe.run();
    // The finish opened the image view already: time it again from scratch, as a fresh first display.
    window.imageViewFilled = false;
    const double first = openView(window, &Quorvane::ClickImageAction, window.ui.imageTableWidget);
    const double again = openView(window, &Quorvane::ClickImageAction, window.ui.imageTableWidget);
    std::printf(
        "scan reporting %d image files: all delivered in %.0f ms, longest event-loop stall while they "
        "arrive %.1f ms; finish with image view %.0f ms\n",
        images.found, images.arrivalMs, images.longestStallMs, images.finishMs);
    std::printf("opening the image view of %d files: first display %.0f ms, again %.1f ms (%d rows)\n",
                window.imageFileList->size(), first, again, window.ui.imageTableWidget->rowCount());
    window.ClickdiskScanHomeAction();
    return 0;
}
