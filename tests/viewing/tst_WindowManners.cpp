// The window as a desktop user handles it, through real input events: the home cards take a click
// anywhere and Return as well as Space, view buttons name their view and show the one open, panes
// follow the current row whatever moved it, MMS pictures show, file dialogs start where the user was.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "SmallBackup.h"
#include "app/Quorvane.h"
#include "backup/PRBBScanThread.h"
#include "tools/demo/DialogDriver.h"

using namespace IpdFields;

namespace {

// Filled in by the dialog watcher; an empty title means no file dialog has been seen yet.
struct SeenDialog {
    QString title;
    QString folder;
    QStringList filters;
};

// Notes the next modal file dialog's title, folder and filters, then cancels it.
void noteAndCancelNextFileDialog(SeenDialog* seen) {
    // The timer polls every 20 ms because the click below opens a modal dialog whose own event
    // loop blocks the test until it closes. Only a timer can run inside that loop. It is made on
    // the heap and removes itself with deleteLater once it has seen a dialog.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, seen] {
        // Before the dialog is up, or while some other modal widget is active, the tick does
        // nothing and polling goes on.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        seen->title = dialog->windowTitle();
        seen->folder = dialog->directory().absolutePath();
        seen->filters = dialog->nameFilters();
        poll->stop();
        poll->deleteLater();
        // Rejecting the dialog ends its modal loop, so the click that opened it returns and the
        // test goes on with the window unchanged.
        dialog->reject();
    });
    poll->start();
}

// A 320×240 white JPEG with a filled blue circle of radius 100 at its centre. After scaling, a
// test can tell from it whether the aspect ratio was kept.
QByteArray jpegCircle() {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::blue);
    painter.drawEllipse(QPoint(160, 120), 100, 100);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A click as the window system delivers it: at a point of the window, to whatever lies there.
void clickAt(QWidget* window, QWidget* target, QPoint inTarget = QPoint(-1, -1)) {
    // QPoint(-1, -1) marks that no point was given, and then the target's centre is used.
    const QPoint local = inTarget == QPoint(-1, -1) ? target->rect().center() : inTarget;
    // The click is sent to the window handle at the target's point mapped into window coordinates.
    // The window system then delivers it to whatever child lies there, so a label on top of a
    // button gets it as a user's click would.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, local));
}

// Clicks the centre of the row's first cell inside the viewport, which is the widget that receives
// an item view's mouse events.
void clickRow(QTableWidget* table, int row) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(row, 0)).center());
}

} // namespace

class tst_WindowManners : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void homeCardTakesClicksEverywhere_data();
    void homeCardTakesClicksEverywhere();
    void homeCardTakesKeys_data();
    void homeCardTakesKeys();
    void focusedHomeCardHasARing();
    void viewButtonsNameAndMarkTheirView();
    void paneFollowsTheCurrentRow();
    void mmsPaneShowsPictureAndRecipients();
    void fileDialogsStartWhereTheUserWas();

  private:
    // The next file dialog is answered with path before Select is clicked. The test then waits for
    // the contacts frame and for the scan thread to end within 10 s, so later checks see a
    // finished read.
    void openBackup(Quorvane& window, const QString& path) {
        acceptNextFileDialog(path);
        QTest::mouseClick(window.ui.SelectButton, Qt::LeftButton);
        QTRY_VERIFY(window.ui.ContactFrame->isVisible());
        QVERIFY(window.bbScanThread->wait(10000));
    }
    // Holds the built backup for every test in the class; the folder goes away with the test
    // object.
    QTemporaryDir m_root;
    QString m_ipd;
};

// Q_INIT_RESOURCE loads the window's resources into this test binary.
void tst_WindowManners::initTestCase() {
    Q_INIT_RESOURCE(quorvane);
    QVERIFY(m_root.isValid());
    // Adds one MMS record to SmallBackup's "MMS Messages" database: three recipients and the
    // circle picture named harbour.jpg. The whole list is then written as one .ipd file shared by
    // the tests.
    QList<DatabaseRecords> databases = SmallBackup::databases();
    for (DatabaseRecords& database : databases)
        if (database.name == "MMS Messages")
            database.records << mmsFields({"+447700900101", "+447700900102", "+447700900103"}, "harbour.jpg",
                                          jpegCircle());
    m_ipd = m_root.filePath("small.ipd");
    QVERIFY(writeBytes(m_ipd, wholeIpdFile(databases)));
}

// Each row names a child of a home card by object name. A click on its icon, title, description or
// bare button must act as a click on the card. backupCard true is the card that opens the backup
// file dialog; false is the card that shows the memory-card list.
void tst_WindowManners::homeCardTakesClicksEverywhere_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("backupCard");
    QTest::newRow("backup card icon") << "label_3" << true;
    QTest::newRow("backup card title") << "label_4" << true;
    QTest::newRow("backup card description") << "label_5" << true;
    QTest::newRow("backup card background") << "SelectButton" << true;
    QTest::newRow("memory card icon") << "label_11" << false;
    QTest::newRow("memory card title") << "label_9" << false;
    QTest::newRow("memory card description") << "label_10" << false;
    QTest::newRow("memory card background") << "cardButton" << false;
}

void tst_WindowManners::homeCardTakesClicksEverywhere() {
    QFETCH(QString, target);
    QFETCH(bool, backupCard);
    Quorvane window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* widget = window.findChild<QWidget*>(target);
    QVERIFY(widget);
    // The bare background of a button lies in its corner, away from the pictures and texts.
    const QPoint where = qobject_cast<QPushButton*>(widget) ? QPoint(12, 12) : widget->rect().center();
    SeenDialog seen;
    if (backupCard)
        noteAndCancelNextFileDialog(&seen);
    // On the backup card the watcher notes and cancels the dialog, so afterwards the window must
    // still be on the welcome frame.
    clickAt(&window, widget, where);
    if (backupCard) {
        // QTRY_VERIFY waits until the watcher has seen the dialog, which proves the click reached
        // the card.
        QTRY_VERIFY(!seen.title.isEmpty());
        QVERIFY(window.ui.Welcomeframe->isVisible());
    } else {
        QVERIFY(window.ui.disklistFrame->isVisible());
    }
}

void tst_WindowManners::homeCardTakesKeys_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// Return, keypad Enter and Space must each open the memory-card list from the focused card.
void tst_WindowManners::homeCardTakesKeys() {
    QFETCH(int, key);
    Quorvane window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.ui.cardButton->setFocus();
    QTest::keyClick(window.ui.cardButton, Qt::Key(key));
    QTRY_VERIFY(window.ui.disklistFrame->isVisible());
}

void tst_WindowManners::focusedHomeCardHasARing() {
    Quorvane window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The focused card has a ring the other one lacks.
    window.ui.SelectButton->setFocus();
    // Focus is waited for before grabbing, as the look of the focus ring depends on it.
    QTRY_VERIFY(window.ui.SelectButton->hasFocus());
    const QImage focused = window.ui.SelectButton->grab().toImage();
    window.ui.cardButton->setFocus();
    QTRY_VERIFY(window.ui.cardButton->hasFocus());
    const QImage unfocused = window.ui.SelectButton->grab().toImage();
    // The pixel one column in from the left edge at half height lies on the ring. It must differ
    // between the focused and unfocused grabs and be #2ea3ae within one step per channel, which
    // allows for rounding.
    const QPoint edge(1, window.ui.SelectButton->height() / 2);
    QVERIFY(focused.pixel(edge) != unfocused.pixel(edge));
    const QColor ring(focused.pixel(edge));
    QVERIFY2(qAbs(ring.red() - 0x2e) <= 1 && qAbs(ring.green() - 0xa3) <= 1 && qAbs(ring.blue() - 0xae) <= 1,
             qPrintable(ring.name()));
}

// Every view button carries its view's name as a tooltip even before a backup is open. Once one is
// open, exactly one of the seven backup views is checked, and that one is the view shown.
void tst_WindowManners::viewButtonsNameAndMarkTheirView() {
    Quorvane window;
    window.show();
    const QList<QPair<QPushButton*, QString>> names = {{window.ui.ContactButton, "Contacts"},
                                                       {window.ui.callButton, "Call log"},
                                                       {window.ui.messageButton, "Messages"},
                                                       {window.ui.mmsButton, "MMS messages"},
                                                       {window.ui.noteButton, "Memos"},
                                                       {window.ui.calButton, "Calendar"},
                                                       {window.ui.ContentButton, "Content store"},
                                                       {window.ui.imageButton, "Images"},
                                                       {window.ui.videoButton, "Videos"},
                                                       {window.ui.audioButton, "Audio"},
                                                       {window.ui.documentButton, "Documents"},
                                                       {window.ui.otherButton, "Other files"}};
    for (const auto& name : names)
        QCOMPARE(name.first->toolTip(), name.second);

    openBackup(window, m_ipd);
    const QList<QPushButton*> backupButtons = {
        window.ui.ContactButton, window.ui.callButton, window.ui.messageButton, window.ui.mmsButton,
        window.ui.noteButton,    window.ui.calButton,  window.ui.ContentButton};
    // Collects the checked buttons so each comparison proves one is on and also that all the
    // others are off.
    const auto checked = [&] {
        QList<QPushButton*> on;
        for (QPushButton* button : backupButtons)
            if (button->isChecked())
                on << button;
        return on;
    };
    // The read ends on the contacts.
    QCOMPARE(checked(), QList<QPushButton*>{window.ui.ContactButton});
    // The grab taken before the click is compared with one taken after, so being checked must
    // change the button's look and not only its state.
    const QImage plain = window.ui.messageButton->grab().toImage();
    QTest::mouseClick(window.ui.messageButton, Qt::LeftButton);
    QCOMPARE(checked(), QList<QPushButton*>{window.ui.messageButton});
    QVERIFY(window.ui.messageButton->grab().toImage() != plain);
    // A second click on the view shown keeps it marked.
    QTest::mouseClick(window.ui.messageButton, Qt::LeftButton);
    QCOMPARE(checked(), QList<QPushButton*>{window.ui.messageButton});
    QVERIFY(window.ui.MessageFrame->isVisible());
    window.ui.noteButton->setFocus();
    // Return on the focused Memos button must switch the checked view as a click does;
    // QTRY_COMPARE waits for the switch.
    QTest::keyClick(window.ui.noteButton, Qt::Key_Return);
    QTRY_COMPARE(checked(), QList<QPushButton*>{window.ui.noteButton});
}

// The contact name label and the memo text label must follow the current row whichever way it
// moved: a click, Down, Ctrl+End, Up or Ctrl+Home.
void tst_WindowManners::paneFollowsTheCurrentRow() {
    Quorvane window;
    window.show();
    openBackup(window, m_ipd);
    QTableWidget* contacts = window.ui.contantTableWidget;
    const QStringList names = SmallBackup::contactNames();
    clickRow(contacts, 0);
    QCOMPARE(window.ui.ContactNamelab->text(), names.at(0));
    QTest::keyClick(contacts, Qt::Key_Down);
    QCOMPARE(window.ui.ContactNamelab->text(), names.at(1));
    QTest::keyClick(contacts, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(window.ui.ContactNamelab->text(), names.last());
    QTest::keyClick(contacts, Qt::Key_Up);
    // names.size() − 2 is the row above the last, where Up from Ctrl+End lands.
    QCOMPARE(window.ui.ContactNamelab->text(), names.at(names.size() - 2));

    QTest::mouseClick(window.ui.noteButton, Qt::LeftButton);
    QTableWidget* memos = window.ui.noteTableWidget;
    clickRow(memos, 0);
    const QString first = window.ui.noteContentlab->text();
    QTest::keyClick(memos, Qt::Key_Down);
    // Memos have no known list here, so the test checks only that moving changes the text and that
    // Ctrl+Home brings the first one back.
    QVERIFY(window.ui.noteContentlab->text() != first);
    QTest::keyClick(memos, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(window.ui.noteContentlab->text(), first);
}

void tst_WindowManners::mmsPaneShowsPictureAndRecipients() {
    Quorvane window;
    window.show();
    openBackup(window, m_ipd);
    QTest::mouseClick(window.ui.mmsButton, Qt::LeftButton);
    QTableWidget* table = window.ui.MMSTableWidget;
    // Two rows: row 1 holds the picture message and row 0 a text part, as the Up step below relies
    // on.
    QCOMPARE(table->rowCount(), 2);
    clickRow(table, 1);
    auto* picture = window.findChild<QLabel*>("MMSImagelab");
    auto* details = window.findChild<QLabel*>("MMSDetaillab");
    QVERIFY(picture && details);
    QVERIFY(picture->isVisible());
    const QImage shown = picture->pixmap(Qt::ReturnByValue).toImage();
    // The picture is fitted into a 201×161 box. 320×240 at 201 wide is about 151 high, so rows at
    // the top and bottom stay transparent, and (100, 2) must have alpha 0.
    QCOMPARE(shown.size(), QSize(201, 161));
    // The circle stays round: as high as it is wide, in the middle of the box.
    QCOMPARE(QColor(shown.pixel(100, 80)).blue() > 200 && QColor(shown.pixel(100, 80)).red() < 60, true);
    QCOMPARE(qAlpha(shown.pixel(100, 2)), 0);
    const auto blue = [&](int x, int y) {
        const QColor c(shown.pixel(x, y));
        return c.blue() > 200 && c.red() < 100;
    };
    // Walks left and up from the centre while pixels stay blue, which gives the circle's
    // horizontal and vertical radii. They must agree within 2 pixels, so scaling kept the aspect
    // (about 63 pixels each, from 100 × 201/320).
    int left = 100, top = 80;
    while (blue(left - 1, 80))
        --left;
    while (blue(100, top - 1))
        --top;
    QVERIFY2(qAbs((100 - left) - (80 - top)) <= 2,
             qPrintable(QString("%1 wide, %2 high").arg(100 - left).arg(80 - top)));
    for (const char* recipient : {"+447700900101", "+447700900102", "+447700900103"})
        QVERIFY2(details->text().contains(recipient), recipient);
    QVERIFY(details->text().contains("harbour.jpg"));

    // The text part shows its text and the keyboard moves between the two.
    QTest::keyClick(table, Qt::Key_Up);
    QVERIFY(details->text().contains("See you at the harbour"));
    QVERIFY(picture->pixmap(Qt::ReturnByValue).isNull());
}

// Select must open in the home folder with the backup filter. After a backup is open, Export must
// start in the folder that holds it.
void tst_WindowManners::fileDialogsStartWhereTheUserWas() {
    Quorvane window;
    window.show();
    SeenDialog seen;
    noteAndCancelNextFileDialog(&seen);
    QTest::mouseClick(window.ui.SelectButton, Qt::LeftButton);
    QTRY_VERIFY(!seen.title.isEmpty());
    QCOMPARE(seen.folder, QDir::homePath());
    QCOMPARE(seen.filters, QStringList{"BlackBerry backups (*.bbb *.ipd)"});

    openBackup(window, m_ipd);
    // Resetting the record stops the earlier dialog's title from satisfying the next wait.
    seen = SeenDialog();
    noteAndCancelNextFileDialog(&seen);
    QTest::mouseClick(window.ui.SaveButton, Qt::LeftButton);
    QTRY_VERIFY(!seen.title.isEmpty());
    QCOMPARE(seen.title, QStringLiteral("Export to folder"));
    QCOMPARE(seen.folder, QFileInfo(m_ipd).absolutePath());
}

QTEST_MAIN(tst_WindowManners)
#include "tst_WindowManners.moc"
