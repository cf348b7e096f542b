// Drives the card pages on a real display (run it under xvfb-run) and saves a screenshot of each
// step: the partition page, the scan screen with its counts, the image view with a preview, the
// folder dialog and the view after recovery. The partition is the first row whose name is LABEL
// (a disk image offered through QUORVANE_DISK_IMAGES, for instance).
//
//   QUORVANE_DISK_IMAGES=card.img xvfb-run -a -s "-screen 0 1280x800x24" card_screenshots OUTDIR LABEL
//   RECOVERDIR
#include "app/Quorvane.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(const QString& dir, const QString& name) {
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

void clickRow(QTableWidget* table, int row) {
    table->selectRow(row);
    emit table->itemClicked(table->item(row, 0));
}

} // namespace

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(quorvane);
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: card_screenshots OUTDIR LABEL RECOVERDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString label = QString::fromLocal8Bit(argv[2]);
    const QString recoverTo = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(out);
    QDir().mkpath(recoverTo);

    Quorvane window;
    window.show();
    wait(800);
    window.ui.cardButton->click();
    wait(500);
    QTableWidget* partitions = window.ui.deletediskTableWidget;
    int row = -1;
    for (int r = 0; r < partitions->rowCount() && row < 0; ++r)
        row = partitions->item(r, 0)->text() == label ? r : -1;
    if (row < 0) {
        std::fprintf(stderr, "no partition named %s\n", qPrintable(label));
        return 2;
    }
    clickRow(partitions, row);
    wait(300);
    shoot(out, QStringLiteral("1-partition-page"));

    window.ui.scanDiskButton->click();
    // The counts are redrawn once a second: take the scan screen after the first redraw, or at the
    // finish for a scan shorter than that.
    bool shotScan = false;
    while (!window.ui.ImageFrame->isVisible()) {
        wait(50);
        if (!shotScan && window.ui.allfilecountlab->text() != QLatin1String("0")) {
            shoot(out, QStringLiteral("2-scan-counts"));
            shotScan = true;
        }
    }
    if (!shotScan)
        std::printf("the scan ended before the first redraw of the counts\n");
    wait(300);

    QTableWidget* images = window.ui.imageTableWidget;
    if (images->rowCount() > 0) {
        clickRow(images, 0);
        for (int r = 0; r < images->rowCount() && r < 6; r += 2)
            images->item(r, 0)->setCheckState(Qt::Checked);
    }
    wait(300);
    shoot(out, QStringLiteral("3-image-view-preview"));

    QTimer::singleShot(600, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->setDirectory(recoverTo);
        wait(300);
        shoot(out, QStringLiteral("4-folder-dialog"));
        static_cast<QDialog*>(dialog)->accept();
    });
    window.ui.recoverDiskButton->click();
    wait(300);
    shoot(out, QStringLiteral("5-after-recovery"));
    window.ui.documentButton->click();
    wait(300);
    shoot(out, QStringLiteral("6-document-view"));
    return 0;
}
