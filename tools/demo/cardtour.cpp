// quorvane-demo-card-tour LABEL OUTDIR SHOTPREFIX: with a card image listed (QUORVANE_DISK_IMAGES), saves
// the partition labelled LABEL as OUTDIR/saved.img through "Save card image...", taking a picture while it
// copies, then scans the saved image and takes a picture of the image view with its dates. Run it under a
// display, e.g. xvfb-run.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <functional>

#include "app/Quorvane.h"
#include "tools/demo/DialogDriver.h"

namespace {

void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void shoot(Quorvane& window, const QString& path) {
    QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull() || shot.size().isEmpty())
        shot = window.grab();
    shot.save(path);
    QTextStream(stdout) << path << "\n";
}

template <typename T> T* widget(Quorvane& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

void click(Quorvane& window, const char* button) {
    if (auto* b = widget<QPushButton>(window, button))
        QTest::mouseClick(b, Qt::LeftButton);
}

bool waitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        settle(50);
    return done();
}

} // namespace

int main(int argc, char* argv[]) {
    Q_INIT_RESOURCE(quorvane);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: quorvane-demo-card-tour LABEL OUTDIR SHOTPREFIX\n";
        return 2;
    }
    const QString label = args.at(1);
    const QString outDir = QFileInfo(args.at(2)).absoluteFilePath();
    const QString prefix = args.at(3);
    Quorvane window;
    window.show();
    settle(500);
    click(window, "cardButton");
    settle(300);
    auto* partitions = widget<QTableWidget>(window, "deletediskTableWidget");
    const QList<QTableWidgetItem*> found = partitions->findItems(label, Qt::MatchExactly);
    if (found.isEmpty()) {
        QTextStream(stderr) << "no partition labelled " << label << "\n";
        return 1;
    }
    QTest::mouseClick(partitions->viewport(), Qt::LeftButton, {},
                      partitions->visualItemRect(found.first()).center());
    acceptNextFileDialog(outDir + "/saved.img");
    click(window, "saveCardImageButton");
    // Once a progress line with a speed shows, take the picture.
    waitFor([&] { return widget<QLabel>(window, "diskListStatuslab")->text().contains("/s"); }, 20000);
    settle(700);
    shoot(window, prefix + "-imaging-progress.png");
    waitFor([&] { return widget<QPushButton>(window, "saveCardImageButton")->isEnabled(); }, 600000);
    settle(300);
    shoot(window, prefix + "-imaging-done.png");
    // The saved image is chosen: scan it.
    click(window, "scanDiskButton");
    waitFor([&] { return widget<QPushButton>(window, "recoverDiskButton")->isEnabled(); }, 600000);
    settle(300);
    auto* images = widget<QTableWidget>(window, "imageTableWidget");
    images->sortItems(4, Qt::DescendingOrder);
    images->horizontalHeader()->setSortIndicator(4, Qt::DescendingOrder);
    images->horizontalHeader()->setSortIndicatorShown(true);
    images->scrollToItem(images->item(0, 4));
    settle(300);
    shoot(window, prefix + "-kind-view-dates.png");
    return 0;
}
