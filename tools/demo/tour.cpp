// quorvane-demo-tour BACKUP OUTDIR: opens BACKUP in the real window through its own dialog, shows every
// category (clicking a row in each that has a detail pane), exports into OUTDIR/export, then into a folder
// it may not write to, and saves a screenshot of each step as OUTDIR/NN-step.png. Run it under a display,
// e.g. xvfb-run.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>

#include "app/Quorvane.h"
#include "backup/PRBBScanThread.h"
#include "tools/demo/DialogDriver.h"

namespace {

QTextStream out(stdout);

void settle(int milliseconds = 150) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// settled: after the pending events (a picture of the screen); otherwise at once, as the widgets stand.
void shoot(Quorvane& window, const QString& folder, const QString& name, bool settled = true) {
    static int step = 0;
    QPixmap shot;
    if (settled) {
        settle();
        // The screen's own pixels where the window is, so the picture is what a user sees.
        shot = window.screen()->grabWindow(window.winId());
    }
    if (shot.isNull() || shot.size().isEmpty())
        shot = window.grab();
    const QString path = QString("%1/%2-%3.png").arg(folder).arg(++step, 2, 10, QChar('0')).arg(name);
    shot.save(path);
    out << path << "\n";
}

void clickRow(QTableWidget* table, const QString& text) {
    const QList<QTableWidgetItem*> found = table->findItems(text, Qt::MatchContains);
    if (found.isEmpty())
        return;
    table->scrollToItem(found.first());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(found.first()).center());
}

} // namespace

int main(int argc, char* argv[]) {
    Q_INIT_RESOURCE(quorvane);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: quorvane-demo-tour BACKUP OUTDIR\n";
        return 2;
    }
    const QString backup = QFileInfo(args.at(1)).absoluteFilePath();
    const QString folder = QFileInfo(args.at(2)).absoluteFilePath();
    QDir().mkpath(folder + "/export");

    Quorvane window;
    window.show();
    shoot(window, folder, "welcome");

    acceptNextFileDialog(backup);
    QTest::mouseClick(window.ui.SelectButton, Qt::LeftButton);
    shoot(window, folder, "scan", false);
    QElapsedTimer waiting;
    waiting.start();
    // A damaged backup keeps the scan frame (and its line) in sight once the read is over.
    while (!window.ui.ContactFrame->isVisible() && waiting.elapsed() < 30000 &&
           !(window.bbScanThread->isFinished() && waiting.elapsed() > 1000))
        settle(50);
    clickRow(window.ui.contantTableWidget, "Lee Ann");
    shoot(window, folder, "contacts-with-photo");

    QTest::mouseClick(window.ui.messageButton, Qt::LeftButton);
    clickRow(window.ui.messageTableWidget, "Спасибо");
    shoot(window, folder, "messages");
    QTest::mouseClick(window.ui.noteButton, Qt::LeftButton);
    clickRow(window.ui.noteTableWidget, "Shopping");
    shoot(window, folder, "memos");
    QTest::mouseClick(window.ui.calButton, Qt::LeftButton);
    shoot(window, folder, "calendar");
    QTest::mouseClick(window.ui.mmsButton, Qt::LeftButton);
    clickRow(window.ui.MMSTableWidget, "garden.jpg");
    shoot(window, folder, "mms");
    QTest::mouseClick(window.ui.callButton, Qt::LeftButton);
    shoot(window, folder, "calls");
    QTest::mouseClick(window.ui.ContentButton, Qt::LeftButton);
    clickRow(window.ui.ContentTableWidget, "IMG00021");
    shoot(window, folder, "content-store-preview");
    if (auto* mailButton = window.findChild<QPushButton*>("mailButton")) {
        QTest::mouseClick(mailButton, Qt::LeftButton);
        clickRow(window.findChild<QTableWidget*>("mailTableWidget"), "Ferry times");
        shoot(window, folder, "mail");
        clickRow(window.findChild<QTableWidget*>("mailTableWidget"), "This week");
        shoot(window, folder, "mail-html");
        clickRow(window.findChild<QTableWidget*>("mailTableWidget"), "Running late");
        shoot(window, folder, "mail-pin");
    }
    if (auto* taskButton = window.findChild<QPushButton*>("taskButton")) {
        QTest::mouseClick(taskButton, Qt::LeftButton);
        clickRow(window.findChild<QTableWidget*>("taskTableWidget"), "Renew passport");
        shoot(window, folder, "tasks");
        if (auto* tabs = window.findChild<QTabWidget*>("taskTabWidget"))
            tabs->setCurrentIndex(1);
        clickRow(window.findChild<QTableWidget*>("bookmarkTableWidget"), "Ferry timetable");
        shoot(window, folder, "bookmarks");
    }

    acceptNextFileDialog(folder + "/export");
    QTest::mouseClick(window.ui.SaveButton, Qt::LeftButton);
    shoot(window, folder, "export-done");
    out << window.ui.exportResultlab->text() << "\n";

    // A folder the user may not write to (root may write anywhere: run the tour as an ordinary user).
    const QString denied = folder + "/denied";
    QDir().mkpath(denied);
    QFile::setPermissions(denied, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    acceptNextFileDialog(denied);
    QTest::mouseClick(window.ui.SaveButton, Qt::LeftButton);
    shoot(window, folder, "export-denied");
    out << window.ui.exportResultlab->text() << "\n";
    return 0;
}
