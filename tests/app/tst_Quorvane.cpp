// The main window as built by its form and constructor: widgets, skin, texts, tables and the page rule.
// The recovery library lies beside this test binary (both are built into bin/).
#include "app/Quorvane.h"
#include "backup/PRBBScanThread.h"
#include "card/DiskPartitionNode.h"
#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanThread.h"
#include "tests/ImageCompare.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QScopedPointer>
#include <QSet>
#include <QTranslator>
#include <QtTest>

using namespace quorvane::card;

namespace {

// One row of the expected form: the object name, which the data rows use as their tag, the exact
// class name compared with the meta-object, and the object name of the parent widget.
struct ExpectedWidget {
    const char* name;
    const char* className;
    const char* parent;
    QRect geometry; // null: placed by the window's layout, not checked
};

// Every widget of the window in creation order, with the geometry it has after construction: the
// page frames stand at the central widget's top-left corner, the body frames at (0, 80).
const ExpectedWidget kWidgets[] = {
    {"centralWidget", "QWidget", "QuorvaneClass", QRect()},
    {"Welcomeframe", "QFrame", "centralWidget", QRect(0, -10, 849, 452)},
    {"SelectButton", "QPushButton", "Welcomeframe", QRect(130, 120, 264, 203)},
    {"label", "QLabel", "Welcomeframe", QRect(10, 20, 431, 31)},
    {"label_2", "QLabel", "Welcomeframe", QRect(130, 360, 531, 16)},
    {"label_3", "QLabel", "Welcomeframe", QRect(200, 140, 69, 80)},
    {"label_4", "QLabel", "Welcomeframe", QRect(170, 230, 181, 16)},
    {"label_5", "QLabel", "Welcomeframe", QRect(170, 260, 191, 41)},
    {"cardButton", "QPushButton", "Welcomeframe", QRect(450, 120, 264, 203)},
    {"label_9", "QLabel", "Welcomeframe", QRect(490, 225, 181, 21)},
    {"label_10", "QLabel", "Welcomeframe", QRect(490, 265, 201, 41)},
    {"label_11", "QLabel", "Welcomeframe", QRect(520, 140, 69, 80)},
    {"label_16", "QLabel", "Welcomeframe", QRect(130, 380, 681, 31)},
    {"Resultframe", "QFrame", "centralWidget", QRect(0, 0, 849, 600)},
    {"ContentButton", "QPushButton", "Resultframe", QRect(15, 10, 91, 65)},
    {"messageButton", "QPushButton", "Resultframe", QRect(197, 10, 91, 65)},
    {"noteButton", "QPushButton", "Resultframe", QRect(288, 10, 91, 65)},
    {"calButton", "QPushButton", "Resultframe", QRect(379, 10, 91, 65)},
    {"mmsButton", "QPushButton", "Resultframe", QRect(470, 0, 91, 79)},
    {"callButton", "QPushButton", "Resultframe", QRect(561, 10, 91, 65)},
    {"HomeButton", "QPushButton", "Resultframe", QRect(50, 570, 77, 26)},
    {"SaveButton", "QPushButton", "Resultframe", QRect(750, 560, 61, 26)},
    {"exportResultlab", "QLabel", "Resultframe", QRect(140, 553, 600, 44)},
    {"ContactButton", "QPushButton", "Resultframe", QRect(106, 10, 91, 65)},
    {"ScanFrame", "QFrame", "Resultframe", QRect(0, 80, 850, 471)},
    {"progressBar", "QProgressBar", "ScanFrame", QRect(80, 10, 711, 12)},
    {"label_6", "QLabel", "ScanFrame", QRect(100, 90, 256, 256)},
    {"label_7", "QLabel", "ScanFrame", QRect(480, 90, 281, 71)},
    {"label_8", "QLabel", "ScanFrame", QRect(480, 190, 281, 161)},
    {"ContactFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"contantTableWidget", "QTableWidget", "ContactFrame", QRect(0, 0, 581, 425)},
    {"ContactImagelab", "QLabel", "ContactFrame", QRect(590, 10, 131, 101)},
    {"ContactNamelab", "QLabel", "ContactFrame", QRect(730, 20, 111, 16)},
    {"Contacttitlelab", "QLabel", "ContactFrame", QRect(730, 50, 111, 16)},
    {"contactCompanylab", "QLabel", "ContactFrame", QRect(730, 80, 111, 16)},
    {"contactPhoneNumlab", "QLabel", "ContactFrame", QRect(590, 130, 201, 16)},
    {"contactWorkCall", "QLabel", "ContactFrame", QRect(590, 160, 201, 16)},
    {"contactMoblieCalllab", "QLabel", "ContactFrame", QRect(590, 190, 201, 16)},
    {"contactEmaillab", "QLabel", "ContactFrame", QRect(590, 220, 201, 16)},
    {"contactPinNumlab", "QLabel", "ContactFrame", QRect(590, 250, 201, 16)},
    {"contactHomePagelab", "QLabel", "ContactFrame", QRect(590, 280, 201, 16)},
    {"contactAddresslab", "QLabel", "ContactFrame", QRect(590, 310, 201, 16)},
    {"contactBirthdaylab", "QLabel", "ContactFrame", QRect(590, 340, 201, 16)},
    {"contactNotelab", "QLabel", "ContactFrame", QRect(590, 370, 201, 51)},
    {"NoteFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"noteTableWidget", "QTableWidget", "NoteFrame", QRect(0, 0, 631, 425)},
    {"noteContentlab", "QLabel", "NoteFrame", QRect(640, 10, 201, 191)},
    {"callFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"callTableWidget", "QTableWidget", "callFrame", QRect(0, 0, 631, 425)},
    {"MMSFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"MMSTableWidget", "QTableWidget", "MMSFrame", QRect(0, 0, 631, 425)},
    {"MessageFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"messageTableWidget", "QTableWidget", "MessageFrame", QRect(0, 0, 631, 425)},
    {"MessagaeContent", "QLabel", "MessageFrame", QRect(640, 10, 201, 221)},
    {"CaldFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"caldTableWidget", "QTableWidget", "CaldFrame", QRect(0, 0, 631, 425)},
    {"ContentStoreFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"ContentTableWidget", "QTableWidget", "ContentStoreFrame", QRect(0, 0, 631, 425)},
    {"ContentImage", "QLabel", "ContentStoreFrame", QRect(640, 10, 201, 161)},
    {"diskResultframe", "QFrame", "centralWidget", QRect(0, 0, 850, 600)},
    {"imageButton", "QPushButton", "diskResultframe", QRect(200, 0, 91, 79)},
    {"audioButton", "QPushButton", "diskResultframe", QRect(380, 0, 91, 79)},
    {"documentButton", "QPushButton", "diskResultframe", QRect(470, 0, 91, 79)},
    {"otherButton", "QPushButton", "diskResultframe", QRect(560, 10, 91, 65)},
    {"diskScanHomeButton", "QPushButton", "diskResultframe", QRect(50, 570, 77, 26)},
    {"recoverDiskButton", "QPushButton", "diskResultframe", QRect(750, 570, 61, 26)},
    {"videoButton", "QPushButton", "diskResultframe", QRect(290, 0, 91, 79)},
    {"diskScanFrame", "QFrame", "diskResultframe", QRect(0, 80, 850, 471)},
    {"diskProgressBar", "QProgressBar", "diskScanFrame", QRect(80, 10, 680, 12)},
    {"label_12", "QLabel", "diskScanFrame", QRect(100, 90, 256, 256)},
    {"label_13", "QLabel", "diskScanFrame", QRect(480, 90, 281, 71)},
    {"label_14", "QLabel", "diskScanFrame", QRect(480, 190, 281, 161)},
    {"scanStopBtn", "QPushButton", "diskScanFrame", QRect(770, 5, 51, 21)},
    {"OtherFileNamelab_5", "QLabel", "diskScanFrame", QRect(569, 340, 71, 21)},
    {"allfilecountlab", "QLabel", "diskScanFrame", QRect(380, 340, 181, 41)},
    {"allfileSizelab", "QLabel", "diskScanFrame", QRect(640, 340, 191, 31)},
    {"disklistFrame", "QFrame", "centralWidget", QRect(0, 0, 850, 600)},
    {"diskHomeButton", "QPushButton", "disklistFrame", QRect(50, 520, 77, 26)},
    {"disklistFrame_2", "QFrame", "disklistFrame", QRect(0, 0, 850, 471)},
    {"deletediskTableWidget", "QTableWidget", "disklistFrame_2", QRect(40, 160, 771, 201)},
    {"diskwelcomelab", "QLabel", "disklistFrame_2", QRect(40, 40, 431, 31)},
    {"label_15", "QLabel", "disklistFrame_2", QRect(40, 110, 431, 20)},
    {"scanDiskButton", "QPushButton", "disklistFrame", QRect(700, 530, 89, 24)},
    {"ImageFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"imageTableWidget", "QTableWidget", "ImageFrame", QRect(0, 134, 851, 291)},
    {"previewImagelab", "QLabel", "ImageFrame", QRect(160, 10, 181, 120)},
    {"filelocation", "QLabel", "ImageFrame", QRect(390, 10, 401, 81)},
    {"checkBox_Image", "QCheckBox", "ImageFrame", QRect(3, 138, 16, 16)},
    {"AudioFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"AudioTableWidget", "QTableWidget", "AudioFrame", QRect(0, 134, 851, 291)},
    {"noteContentlab_2", "QLabel", "AudioFrame", QRect(640, 10, 141, 111)},
    {"checkBox_Audio", "QCheckBox", "AudioFrame", QRect(3, 138, 16, 16)},
    {"AudioFileNamelab", "QLabel", "AudioFrame", QRect(140, 20, 381, 21)},
    {"AudioFileSizelab", "QLabel", "AudioFrame", QRect(140, 40, 381, 21)},
    {"AudioFileSourcelab", "QLabel", "AudioFrame", QRect(140, 60, 621, 41)},
    {"OtherFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"OtherTableWidget", "QTableWidget", "OtherFrame", QRect(0, 134, 851, 291)},
    {"ContentImage_2", "QLabel", "OtherFrame", QRect(640, 10, 181, 111)},
    {"checkBox_Other", "QCheckBox", "OtherFrame", QRect(3, 138, 16, 16)},
    {"OtherFileSourcelab", "QLabel", "OtherFrame", QRect(130, 60, 621, 41)},
    {"OtherFileNamelab", "QLabel", "OtherFrame", QRect(130, 20, 381, 21)},
    {"OtherFileSizelab", "QLabel", "OtherFrame", QRect(130, 40, 381, 21)},
    {"documentFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"documentTableWidget", "QTableWidget", "documentFrame", QRect(0, 134, 851, 291)},
    {"checkBox_Document", "QCheckBox", "documentFrame", QRect(3, 138, 16, 16)},
    {"DocumentFileNamelab", "QLabel", "documentFrame", QRect(130, 20, 381, 21)},
    {"DocumentFileSourcelab", "QLabel", "documentFrame", QRect(130, 60, 621, 41)},
    {"DocumentFileSizelab", "QLabel", "documentFrame", QRect(130, 40, 381, 21)},
    {"VideoFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"videoTableWidget", "QTableWidget", "VideoFrame", QRect(0, 134, 851, 291)},
    {"MessagaeContent_2", "QLabel", "VideoFrame", QRect(640, 10, 141, 101)},
    {"checkBox_Video", "QCheckBox", "VideoFrame", QRect(3, 138, 16, 16)},
    {"VideoFileNamelab", "QLabel", "VideoFrame", QRect(130, 20, 381, 21)},
    {"VideoFileSizelab", "QLabel", "VideoFrame", QRect(130, 40, 381, 21)},
    {"VideoFileSourcelab", "QLabel", "VideoFrame", QRect(130, 60, 621, 41)},
    // The Mail and Tasks categories, made by the window after the form; the row above holds nine tiles.
    {"mailButton", "QPushButton", "Resultframe", QRect(652, 10, 91, 65)},
    {"taskButton", "QPushButton", "Resultframe", QRect(743, 10, 91, 65)},
    {"MailFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"mailTableWidget", "QTableWidget", "MailFrame", QRect(0, 0, 631, 425)},
    {"mailHeaderlab", "QLabel", "MailFrame", QRect(640, 10, 201, 170)},
    {"mailAttachmentlab", "QLabel", "MailFrame", QRect(640, 182, 201, 32)},
    {"mailBodyText", "QPlainTextEdit", "MailFrame", QRect(640, 218, 201, 207)},
    {"TaskFrame", "QFrame", "centralWidget", QRect(0, 80, 850, 471)},
    {"taskTabWidget", "QTabWidget", "TaskFrame", QRect(0, 0, 850, 435)},
    // The shown tab's page is raised above the other one.
    {"bookmarkPage", "QWidget", "qt_tabwidget_stackedwidget", QRect()},
    {"bookmarkTableWidget", "QTableWidget", "bookmarkPage", QRect(0, 0, 631, 400)},
    {"bookmarkDetaillab", "QLabel", "bookmarkPage", QRect(640, 10, 201, 390)},
    {"taskPage", "QWidget", "qt_tabwidget_stackedwidget", QRect()},
    {"taskTableWidget", "QTableWidget", "taskPage", QRect(0, 0, 631, 400)},
    {"taskDetaillab", "QLabel", "taskPage", QRect(640, 10, 201, 390)},
    {"menuBar", "QMenuBar", "QuorvaneClass", QRect()},
    {"mainToolBar", "QToolBar", "QuorvaneClass", QRect()},
    {"statusBar", "QStatusBar", "QuorvaneClass", QRect()},
};

// The four page frames whose visibility tells which page the window shows; visiblePages reports
// them in this order.
const char* const kPages[] = {"Welcomeframe", "Resultframe", "disklistFrame", "diskResultframe"};
// The sixteen body frames that fill the area below a page's tile row; none of them is visible on
// the start page.
const char* const kBodies[] = {"ScanFrame",     "ContactFrame", "NoteFrame",  "callFrame",
                               "MMSFrame",      "MessageFrame", "CaldFrame",  "ContentStoreFrame",
                               "diskScanFrame", "ImageFrame",   "AudioFrame", "VideoFrame",
                               "documentFrame", "OtherFrame",   "MailFrame",  "TaskFrame"};
// All sixteen table widgets of the form; tableSetup and the transparent style rows are generated
// from this list, so a new table must be added here.
const char* const kTables[] = {
    "ContentTableWidget",  "contantTableWidget", "caldTableWidget",  "callTableWidget",
    "noteTableWidget",     "messageTableWidget", "MMSTableWidget",   "deletediskTableWidget",
    "imageTableWidget",    "OtherTableWidget",   "AudioTableWidget", "videoTableWidget",
    "documentTableWidget", "mailTableWidget",    "taskTableWidget",  "bookmarkTableWidget"};

// Rich text the form sets on the title labels of both scan pages; compared as a whole string, so
// any change to the form's markup must be copied here.
const QString kTitleText = "<html><head/><body><p><span style=\" font-size:12pt; font-weight:600;\">Tarnwick "
                           "Quorvane</span></p></body></html>";
// The waiting text of both scan pages, compared whole like the title.
const QString kWaitingText =
    "<html><head/><body><p>Please waiting...</p><p>Scanning time might take several seconds to few hours "
    "depending on your blackberry data, and selected media size, speed, intensity of file system corruption "
    "and physical conditions.</p><p><br/></p></body></html>";

// Rebuilds the form's push-button sheet: each of the normal, hover and pressed images is closed by
// ");}" from the url template and the blocks are joined by newlines. Example: ("a.png", "b.png",
// "c.png", false) gives "...background-image:
// url(:/Quorvane/Skin/a.png);}\nQPushButton::hover{...b.png);}\nQPushButton::Pressed{...c.png);}"
// with no newline at the end; true adds one.
QString buttonSkin(const QString& normal, const QString& hover, const QString& pressed, bool trailingBreak) {
    const QString url = "url(:/Quorvane/Skin/%1);}";
    return "QPushButton{background:transparent;\nborder:transparent;\nbackground-image: " + url.arg(normal) +
           "\nQPushButton::hover{background-image: " + url.arg(hover) +
           "\nQPushButton::Pressed{background-image: " + url.arg(pressed) + (trailingBreak ? "\n" : "");
}

// Names from the list whose widget is visible relative to window, in list order. isVisibleTo
// follows the shown and hidden state of the widget and its ancestors up to window, so a page
// counts as visible even when a sibling covers it. A name with no widget is left out rather than
// failing.
QStringList visibleOf(const QWidget& window, const char* const* names, int count) {
    QStringList visible;
    for (int i = 0; i < count; ++i) {
        const QWidget* widget = window.findChild<QWidget*>(names[i]);
        if (widget && widget->isVisibleTo(&window))
            visible << names[i];
    }
    return visible;
}

QStringList visiblePages(const QWidget& window) {
    return visibleOf(window, kPages, int(std::size(kPages)));
}

QStringList visibleBodies(const QWidget& window) {
    return visibleOf(window, kBodies, int(std::size(kBodies)));
}

// The top-left corner that centring over the desktop's geometry gives, by integer division: a
// 1920x1080 desktop and an 849x452 window give (535, 314).
QPoint centredPosition(const QWidget& window) {
    const QRect desktop = QApplication::desktop()->geometry();
    return QPoint((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);
}

// Prefixes every text of the form's translation context, so that a text set without it stands out.
class MarkingTranslator : public QTranslator {
  public:
    // Reports itself as holding translations, so it is not taken for an empty translator.
    bool isEmpty() const override { return false; }
    // An empty result for any other context lets Qt fall back to the source text, so only the
    // form's strings get the prefix: "Quorvane" in context QuorvaneClass comes back as
    // "tr:Quorvane".
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (qstrcmp(context, "QuorvaneClass") != 0)
            return QString();
        return "tr:" + QString::fromUtf8(sourceText);
    }
};

} // namespace

// Qt Test cases for the main window. Each slot ending in _data adds rows for the slot of the same
// name, which then runs once per row, and the row's tag, usually an object name, is read back with
// currentDataTag.
class tst_Quorvane : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();

    void startState();
    void recoveryLibraryLoaded();
    void widgets_data();
    void widgets();
    void creationOrder();
    void noWidgetsBeyondTheList();
    void frameSkin();
    void styleSheets_data();
    void styleSheets();
    void skinImages_data();
    void skinImages();
    void labelTexts_data();
    void labelTexts();
    void emptyTexts();
    void labelFlags_data();
    void labelFlags();
    void labelFonts_data();
    void labelFonts();
    void progressValues();
    void textsGoThroughTranslation();
    void headers_data();
    void headers();
    void tableSetup_data();
    void tableSetup();
    void homeActionLeavesBackupPage();
    void diskHomeActionLeavesPartitionPage();
    void homeActionsFromStartPage_data();
    void homeActionsFromStartPage();
    void pageWidgetsLieInsideTheWindow_data();
    void pageWidgetsLieInsideTheWindow();

  private:
    // One window for the checks that only read the built form; tests that act on a window make their own.
    QScopedPointer<Quorvane> m_window;
};

// Makes the images of the quorvane resource file available under ":/" before any window loads its
// skin, then builds the shared window that the read-only checks share.
void tst_Quorvane::initTestCase() {
    Q_INIT_RESOURCE(quorvane);
    m_window.reset(new Quorvane());
}

// Releases the shared window once the last test function has run.
void tst_Quorvane::cleanupTestCase() {
    m_window.reset();
}

// A window of its own, so nothing an earlier test did changes the start state.
void tst_Quorvane::startState() {
    Quorvane window;
    // Equal size, minimum and maximum mean the start window is held at 849x452, the size of
    // MainImage.png in skinImages.
    QCOMPARE(window.size(), QSize(849, 452));
    QCOMPARE(window.minimumSize(), QSize(849, 452));
    QCOMPARE(window.maximumSize(), QSize(849, 452));
    QCOMPARE(window.windowTitle(), QString("Quorvane"));
    QCOMPARE(window.objectName(), QString("QuorvaneClass"));
    QVERIFY(!window.windowIcon().isNull());
    // Compared within one step per channel, because the icon goes through a pixmap; 128x128 is the
    // size skinImages expects of smallog.png.
    QUORVANE_COMPARE_IMAGES(window.windowIcon().pixmap(128, 128).toImage(),
                            QImage(":/Quorvane/Skin/smallog.png"));

    window.show();
    // Waits until the window system has exposed the window, so the visibility checks below see it
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Only the start page and no body frame are shown at first.
    QCOMPARE(visiblePages(window), QStringList{"Welcomeframe"});
    QCOMPARE(visibleBodies(window), QStringList{});
    QVERIFY(window.ui.Welcomeframe->isVisible());
    QCOMPARE(window.size(), QSize(849, 452));
    // The form's empty tool bar and status bar are kept but not shown, so the pages get the whole window.
    QVERIFY(!window.ui.mainToolBar->isVisible());
    QVERIFY(!window.ui.statusBar->isVisible());

    // -1 stands for no partition chosen yet; the found-file count and byte total start at zero,
    // and no file view is marked filled.
    QCOMPARE(window.selectedPartition, -1);
    QCOMPARE(window.foundFileCount, 0);
    QCOMPARE(window.foundFileBytes, quint64(0));
    QVERIFY(!window.imageViewFilled && !window.videoViewFilled && !window.audioViewFilled &&
            !window.documentViewFilled && !window.otherViewFilled);
    QVERIFY(window.recoverDir.isEmpty());
    // No disk scanner exists before a scan; the update timer already exists, is a child of the
    // window and does not run yet.
    QVERIFY(window.scanDiskScanner == nullptr);
    QVERIFY(window.updateTimer && window.updateTimer->parent() == &window && !window.updateTimer->isActive());
    // Both scan threads are made at construction but have no QObject parent.
    QVERIFY(window.bbScanThread && window.bbScanThread->parent() == nullptr);
    QVERIFY(window.quickScanThread && window.quickScanThread->parent() == nullptr);
    const int listSizes[] = {
        window.callLogList->size(),   window.contactList->size(),   window.smsList->size(),
        window.mmsList->size(),       window.noteList->size(),      window.calendarList->size(),
        window.contentList->size(),   window.partitionList->size(), window.imageFileList->size(),
        window.videoFileList->size(), window.audioFileList->size(), window.documentFileList->size(),
        window.otherFileList->size()};
    // Every list the window fills from a scan starts empty.
    for (int size : listSizes)
        QCOMPARE(size, 0);
}

void tst_Quorvane::recoveryLibraryLoaded() {
    // This binary shares its folder with the engine library, so the window must find it there.
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/libZDDataRecoveryLib.so"));
    // The window holds a non-null recovery library pointer after construction.
    QVERIFY(m_window->m_recoveryLib != nullptr);
    // The partition table's last slot is still empty after construction.
    QVERIFY(m_window->m_partitionTable[kPartitionTableSize - 1] == nullptr);
}

// One row per listed widget, tagged by its object name, which widgets() reads back as the name to
// look up.
void tst_Quorvane::widgets_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    for (const ExpectedWidget& widget : kWidgets)
        QTest::newRow(widget.name) << widget.className << widget.parent << widget.geometry;
}

void tst_Quorvane::widgets() {
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    const QString name = QTest::currentDataTag();
    // findChildren with a name searches the whole tree, so a count of exactly one also proves the
    // name is used once in the window.
    const QList<QWidget*> found = m_window->findChildren<QWidget*>(name);
    QCOMPARE(found.size(), 1);
    QWidget* widget = found.first();
    QCOMPARE(QString(widget->metaObject()->className()), className);
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    // A null QRect in the list marks a widget placed by the layout, whose geometry is not
    // compared.
    if (!geometry.isNull())
        QCOMPARE(widget->geometry(), geometry);
}

void tst_Quorvane::creationOrder() {
    // Creation order is stacking order among siblings; the list holds the widgets in creation order.
    QHash<QString, QStringList> expected;
    QSet<QString> listed;
    for (const ExpectedWidget& widget : kWidgets) {
        expected[widget.parent] << widget.name;
        listed.insert(widget.name);
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The window itself is the parent named QuorvaneClass; every other parent is found by
        // name, so bookmarkPage and taskPage are checked under the tab widget's internal stack,
        // qt_tabwidget_stackedwidget.
        QObject* parent = it.key() == "QuorvaneClass" ? static_cast<QObject*>(m_window.data())
                                                      : m_window->findChild<QObject*>(it.key());
        QVERIFY2(parent, qPrintable(it.key()));
        QStringList actual;
        // Children that are not listed, such as Qt's internal widgets or layouts, are skipped, so
        // only the relative order of the listed widgets is compared.
        for (const QObject* child : parent->children())
            if (listed.contains(child->objectName()))
                actual << child->objectName();
        QCOMPARE(actual, it.value());
    }
}

// Fails when a plain QFrame or the central widget holds a child that kWidgets does not list, so a
// widget added to the form must be added to the list as well.
void tst_Quorvane::noWidgetsBeyondTheList() {
    QSet<QString> listed;
    for (const ExpectedWidget& widget : kWidgets)
        listed.insert(widget.name);
    for (const QFrame* frame : m_window->findChildren<QFrame*>()) {
        // Labels, tables and other QFrame subclasses are skipped by exact class name, since their
        // children are Qt's own.
        if (qstrcmp(frame->metaObject()->className(), "QFrame") != 0 &&
            frame->objectName() != "centralWidget")
            continue;
        for (const QObject* child : frame->children())
            if (child->isWidgetType())
                QVERIFY2(listed.contains(child->objectName()),
                         qPrintable(frame->objectName() + " holds " + child->objectName()));
    }
    // The central widget is a QWidget rather than a QFrame, so its children are checked here,
    // non-widget children included.
    for (const QObject* child : m_window->ui.centralWidget->children())
        QVERIFY2(listed.contains(child->objectName()), qPrintable(child->objectName()));
}

// Every plain QFrame shares one background sheet and a raised styled panel. 21 is the count of
// QFrame rows in kWidgets, so a new plain frame must be counted here too.
void tst_Quorvane::frameSkin() {
    int frames = 0;
    for (const QFrame* frame : m_window->findChildren<QFrame*>()) {
        if (qstrcmp(frame->metaObject()->className(), "QFrame") != 0)
            continue;
        ++frames;
        QCOMPARE(frame->styleSheet(), QString("background-image: url(:/Quorvane/Skin/MainImage.png);"));
        QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
        QCOMPARE(frame->frameShadow(), QFrame::Raised);
    }
    QCOMPARE(frames, 21);
}

// Each row is tagged by object name; the sheet is what that widget's style sheet must begin with.
void tst_Quorvane::styleSheets_data() {
    QTest::addColumn<QString>("sheet");
    // Most buttons' sheets end with a newline; the two start-page buttons are added by hand below
    // without it.
    const auto button = [](const char* name, const char* normal, const char* hover, const char* pressed) {
        QTest::newRow(name) << buttonSkin(normal, hover, pressed, true);
    };
    QTest::newRow("SelectButton") << buttonSkin("firstBtn.png", "firstBtnDown.png", "firstBtnDown.png",
                                                false);
    QTest::newRow("cardButton") << buttonSkin("firstBtn.png", "firstBtnDown.png", "firstBtnDown.png", false);
    button("ContentButton", "contentStoreNom.png", "contentStoreOn.png", "contentStoreOn.png");
    button("ContactButton", "contactNom.png", "contactOn.png", "contactOn.png");
    button("messageButton", "messageNom.png", "messageOn.png", "messageOn.png");
    button("noteButton", "noteNom.png", "noteOn.png", "noteOn.png");
    button("calButton", "CalendarReminderNom.png", "CalendarReminderOn.png", "CalendarReminderOn.png");
    button("mmsButton", "MMSMessageBtn.png", "MMSMessageBtnDown.png", "MMSMessageBtnDown.png");
    button("mailButton", "mailNom.png", "mailOn.png", "mailOn.png");
    button("taskButton", "taskNom.png", "taskOn.png", "taskOn.png");
    button("callButton", "callNom.png", "callOn.png", "callOn.png");
    button("HomeButton", "homeNom.png", "homeNom.png", "homeNom.png");
    button("SaveButton", "saveNom.png", "saveDown.png", "saveDown.png");
    button("diskHomeButton", "homeNom.png", "homeNom.png", "homeNom.png");
    button("scanDiskButton", "scanbtn.png", "scanbtn.png", "scanbtn.png");
    button("imageButton", "imageButton.png", "imageButtonDown.png", "imageButton.png");
    button("audioButton", "audioBtn.png", "audioBtnDown.png", "audioBtn.png");
    button("documentButton", "DocumentBtn.png", "DocumentBtnDown.png", "DocumentBtn.png");
    button("otherButton", "contentStoreNom.png", "contentStoreOn.png", "contentStoreNom.png");
    button("diskScanHomeButton", "homeNom.png", "homeNom.png", "homeNom.png");
    button("recoverDiskButton", "saveNom.png", "saveDown.png", "saveDown.png");
    button("videoButton", "videoBtn.png", "videoBtnDown.png", "videoBtn.png");
    // The stop button uses a single border-image rule instead of the three-state shape of
    // buttonSkin.
    QTest::newRow("scanStopBtn") << "border-image: url(:/Quorvane/Skin/stopbtn.png);";

    // The four picture labels: label_3 and label_11 have images of their own, label_6 and label_12
    // both show the large logo.
    for (const char* name : {"label_3", "label_11", "label_6", "label_12"}) {
        const char* image = qstrcmp(name, "label_3") == 0    ? "ipdBtn.png"
                            : qstrcmp(name, "label_11") == 0 ? "cardBtn.png"
                                                             : "bigLog.png";
        QTest::newRow(name) << QString("background-image: url(:/Quorvane/Skin/%1);").arg(image);
    }
    // Labels whose font is set in the sheet; the second value is the weight and size part of the
    // "font:" shorthand, so label_2 expects "font: 75 10pt \"Lucida Bright\";".
    const QList<QPair<const char*, const char*>> fonts = {
        {"label", "14pt"},          {"label_2", "75 10pt"},     {"label_4", "75 12pt"},
        {"label_5", "8pt"},         {"label_9", "75 12pt"},     {"label_10", "8pt"},
        {"label_16", "75 10pt"},    {"diskwelcomelab", "14pt"}, {"label_15", "75 9pt"},
        {"filelocation", "75 10pt"}};
    for (const auto& font : fonts)
        QTest::newRow(font.first) << QString("font: %1 \"Lucida Bright\";").arg(font.second);
    // Tables and check boxes only get a transparent background.
    for (const char* table : kTables)
        QTest::newRow(table) << "background:transparent;";
    for (const char* box :
         {"checkBox_Image", "checkBox_Audio", "checkBox_Other", "checkBox_Document", "checkBox_Video"})
        QTest::newRow(box) << "background:transparent;";
}

void tst_Quorvane::styleSheets() {
    QFETCH(QString, sheet);
    const QWidget* widget = m_window->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(widget);
    // The form's sheet stands whole at the start; the window adds its focus, checked and overlay rules
    // after it.
    QCOMPARE(widget->styleSheet().left(sheet.size()), sheet);
}

// The pixel size of each skin image in the resources, tagged by file name.
void tst_Quorvane::skinImages_data() {
    QTest::addColumn<QSize>("size");
    // Shared sizes: 91x65 for the category tiles, 91x79 for the taller tiles, which matches the
    // 91x79 geometry of mmsButton and the card page tiles, and 128x128 for icons.
    const QSize button(91, 65), tall(91, 79), icon(128, 128);
    QTest::newRow("MainImage.png") << QSize(849, 452);
    QTest::newRow("firstBtn.png") << QSize(264, 203);
    QTest::newRow("firstBtnDown.png") << QSize(264, 203);
    QTest::newRow("ipdBtn.png") << QSize(69, 80);
    QTest::newRow("cardBtn.png") << QSize(69, 80);
    QTest::newRow("bigLog.png") << QSize(256, 256);
    QTest::newRow("smallog.png") << icon;
    for (const char* name :
         {"contentStoreNom.png", "contentStoreOn.png", "contactNom.png", "contactOn.png", "messageNom.png",
          "messageOn.png", "noteNom.png", "noteOn.png", "CalendarReminderNom.png", "CalendarReminderOn.png",
          "callNom.png", "callOn.png", "mailNom.png", "mailOn.png", "taskNom.png", "taskOn.png"})
        QTest::newRow(name) << button;
    for (const char* name : {"MMSMessageBtn.png", "MMSMessageBtnDown.png", "imageButton.png",
                             "imageButtonDown.png", "videoBtn.png", "videoBtnDown.png", "audioBtn.png",
                             "audioBtnDown.png", "DocumentBtn.png", "DocumentBtnDown.png"})
        QTest::newRow(name) << tall;
    QTest::newRow("homeNom.png") << QSize(77, 26);
    QTest::newRow("saveNom.png") << QSize(61, 26);
    QTest::newRow("saveDown.png") << QSize(61, 26);
    QTest::newRow("scanbtn.png") << QSize(89, 25);
    QTest::newRow("stopbtn.png") << QSize(61, 26);
    QTest::newRow("contact.png") << icon;
    QTest::newRow("documentImg.png") << icon;
    QTest::newRow("bbicon.ico") << icon;
}

void tst_Quorvane::skinImages() {
    QFETCH(QSize, size);
    // The tag is the file name, so every row reads a different image under the same skin folder.
    const QString path = QString(":/Quorvane/Skin/") + QTest::currentDataTag();
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const QImage image(path);
    // A file that exists but does not decode fails here, before its size is compared.
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

// The exact text of each label after construction; every label not listed here must be empty,
// which emptyTexts checks.
void tst_Quorvane::labelTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("label") << "Welcome to Tarnwick Quorvane";
    QTest::newRow("label_2") << "*Extract data and files from BlackBerry's .BBB or .IPD backup files.";
    QTest::newRow("label_4") << "Backup File Recovery";
    // "Extrac" is the program's own wording, not a typo to mend.
    QTest::newRow("label_5") << "Extrac and recover data stored in .bbb and .ipd backup files.";
    QTest::newRow("label_9") << "Memory Card Recovery";
    QTest::newRow("label_10")
        << "Recover lost data from the memory card. Please insert the memory card on the computer.";
    QTest::newRow("label_16") << "*Recover deleted Photos, Videos, Audios, Documents and others from "
                                 "BlackBerry's external memory card.";
    // Both scan pages use the same title and waiting texts.
    QTest::newRow("label_7") << kTitleText;
    QTest::newRow("label_8") << kWaitingText;
    QTest::newRow("label_13") << kTitleText;
    QTest::newRow("label_14") << kWaitingText;
    QTest::newRow("diskwelcomelab") << "Welcome to Tarnwick Quorvane";
    // The trailing space belongs to the text.
    QTest::newRow("label_15") << "Please select the BlackBerry's external memory card. ";
    QTest::newRow("OtherFileNamelab_5") << "files in";
    QTest::newRow("allfilecountlab") << "0";
    QTest::newRow("allfileSizelab") << "0KB";
}

void tst_Quorvane::labelTexts() {
    QFETCH(QString, text);
    const QLabel* label = m_window->findChild<QLabel*>(QTest::currentDataTag());
    QVERIFY(label);
    QCOMPARE(label->text(), text);
}

// Every QLabel outside Qt's own must be one listed in kWidgets, every label without an expected
// text must be empty, and every named button must have no text at all.
void tst_Quorvane::emptyTexts() {
    QSet<QString> listedLabels;
    for (const ExpectedWidget& widget : kWidgets)
        if (qstrcmp(widget.className, "QLabel") == 0)
            listedLabels.insert(widget.name);
    QSet<QString> withText;
    // These names must match the rows of labelTexts: a label that gets a text in the form needs a
    // row there and an entry here.
    withText << "label"
             << "label_2"
             << "label_4"
             << "label_5"
             << "label_9"
             << "label_10"
             << "label_16"
             << "label_7"
             << "label_8"
             << "label_13"
             << "label_14"
             << "diskwelcomelab"
             << "label_15"
             << "OtherFileNamelab_5"
             << "allfilecountlab"
             << "allfileSizelab";
    QSet<QString> labels;
    for (const QLabel* label : m_window->findChildren<QLabel*>()) {
        // Labels whose names begin with qt_ belong to Qt's own widgets and are neither counted nor
        // checked.
        if (label->objectName().startsWith("qt_"))
            continue;
        labels.insert(label->objectName());
        if (!withText.contains(label->objectName()))
            QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName()));
    }
    // Equal sets: a listed label missing from the window and a named label absent from the list
    // both fail.
    QCOMPARE(labels, listedLabels);
    // Unnamed buttons are skipped along with Qt's internal qt_ ones; check boxes count as buttons
    // too.
    for (const QAbstractButton* button : m_window->findChildren<QAbstractButton*>())
        if (!button->objectName().isEmpty() && !button->objectName().startsWith("qt_"))
            QVERIFY2(button->text().isEmpty(), qPrintable(button->objectName()));
}

// Per label: word wrap, text format and alignment as the form stores them.
void tst_Quorvane::labelFlags_data() {
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("alignment");
    const int leftTop = Qt::AlignLeft | Qt::AlignTop;
    const int rightTop = Qt::AlignRight | Qt::AlignTop;
    const int plain = Qt::AlignLeft | Qt::AlignVCenter; // a label's own default
    // Labels that wrap and keep the default alignment.
    for (const char* name : {"label_5", "label_10", "label_8", "label_14", "noteContentlab",
                             "MessagaeContent", "noteContentlab_2", "MessagaeContent_2"})
        QTest::newRow(name) << true << int(Qt::AutoText) << plain;
    // The name, size and source labels of the card pages wrap and sit at the top left.
    for (const char* name :
         {"filelocation", "OtherFileNamelab_5", "allfileSizelab", "AudioFileNamelab", "AudioFileSizelab",
          "AudioFileSourcelab", "OtherFileSourcelab", "OtherFileNamelab", "OtherFileSizelab",
          "DocumentFileNamelab", "DocumentFileSourcelab", "DocumentFileSizelab", "VideoFileNamelab",
          "VideoFileSizelab", "VideoFileSourcelab"})
        QTest::newRow(name) << true << int(Qt::AutoText) << leftTop;
    // The file count is right-aligned and wraps; its box ends at x 561, just left of the "files
    // in" label at x 569.
    QTest::newRow("allfilecountlab") << true << int(Qt::AutoText) << rightTop;
    // Texts from a backup are shown as they stand, never as markup.
    for (const char* name : {"mailHeaderlab", "mailAttachmentlab", "taskDetaillab", "bookmarkDetaillab"})
        QTest::newRow(name) << true << int(Qt::PlainText) << leftTop;
    // The export's line shows paths and the system's words as they are, never as markup.
    QTest::newRow("exportResultlab") << true << int(Qt::PlainText) << plain;
    // Single-line labels: no wrap, automatic format, default alignment.
    for (const char* name : {"label", "label_2", "label_4", "label_9", "label_16", "label_7", "label_13",
                             "label_15", "diskwelcomelab", "ContactNamelab", "ContentImage"})
        QTest::newRow(name) << false << int(Qt::AutoText) << plain;
}

void tst_Quorvane::labelFlags() {
    QFETCH(bool, wordWrap);
    QFETCH(int, format);
    QFETCH(int, alignment);
    const QLabel* label = m_window->findChild<QLabel*>(QTest::currentDataTag());
    QVERIFY(label);
    QCOMPARE(label->wordWrap(), wordWrap);
    QCOMPARE(int(label->textFormat()), format);
    QCOMPARE(int(label->alignment()), alignment);
    // None of the checked labels scales its content.
    QVERIFY(!label->hasScaledContents());
}

// Labels whose font is set as a property rather than in the sheet. The weight uses Qt's 0 to 99
// scale, on which Normal is 50 and Bold is 75.
void tst_Quorvane::labelFonts_data() {
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("bold");
    QTest::newRow("OtherFileNamelab_5") << 14 << int(QFont::Normal) << false;
    QTest::newRow("allfilecountlab") << 16 << 75 << true;
    QTest::newRow("allfileSizelab") << 16 << 75 << true;
    QTest::newRow("label_15") << 9 << 9 << false;
}

void tst_Quorvane::labelFonts() {
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    QFETCH(bool, bold);
    const QLabel* label = m_window->findChild<QLabel*>(QTest::currentDataTag());
    QVERIFY(label);
    const QFont font = label->font();
    // Every listed label uses the Lucida Bright family and is not italic.
    QCOMPARE(font.family(), QString("Lucida Bright"));
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.weight(), weight);
    QCOMPARE(font.bold(), bold);
    QVERIFY(!font.italic());
}

void tst_Quorvane::progressValues() {
    // The form's initial values: 24 on the backup scan bar, 0 on the disk scan bar.
    QCOMPARE(m_window->ui.progressBar->value(), 24);
    QCOMPARE(m_window->ui.diskProgressBar->value(), 0);
}

// retranslateUi runs again with the marking translator installed, so every text the form passes
// through translation comes back with "tr:" in front, including the window title and the header
// items.
void tst_Quorvane::textsGoThroughTranslation() {
    Quorvane window;
    MarkingTranslator translator;
    // retranslateUi is called directly, so the result does not depend on the window handling a
    // language change event.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    window.ui.retranslateUi(&window);
    // Removed straight away, so later tests see texts without the prefix.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(window.windowTitle(), QString("tr:Quorvane"));
    QCOMPARE(window.ui.label_9->text(), QString("tr:Memory Card Recovery"));
    QCOMPARE(window.ui.allfilecountlab->text(), QString("tr:0"));
    QCOMPARE(window.ui.imageTableWidget->horizontalHeaderItem(0)->text(), QString("tr:    File Name"));
    QCOMPARE(window.ui.deletediskTableWidget->horizontalHeaderItem(2)->text(), QString("tr:Partition Type"));
    // The image-only SelectButton still has no text after retranslation.
    QVERIFY(window.ui.SelectButton->text().isEmpty());
}

// Header labels and per-column fonts of each table, tagged by table name.
void tst_Quorvane::headers_data() {
    QTest::addColumn<QStringList>("labels");
    // Per column: "" no font of its own, "Tahoma", or "Tahoma bold" (weight 75).
    QTest::addColumn<QStringList>("fonts");
    // Backup tables: Tahoma on the first four columns and no font of its own on Index.
    const QStringList backupFonts = {"Tahoma", "Tahoma", "Tahoma", "Tahoma", ""};
    // Card tables with five columns: bold Tahoma on the first three, plain Tahoma on File Path,
    // none on Index.
    const QStringList cardFonts = {"Tahoma bold", "Tahoma bold", "Tahoma bold", "Tahoma", ""};
    QTest::newRow("contantTableWidget")
        << QStringList{"Name", "Email", "Phone", "File Path", "Index"} << backupFonts;
    QTest::newRow("noteTableWidget") << QStringList{"Title", "Content", "Belong app", "File Path", "Index"}
                                     << backupFonts;
    QTest::newRow("callTableWidget") << QStringList{"Name", "Phone", "Type", "File Path", "Index"}
                                     << backupFonts;
    QTest::newRow("MMSTableWidget") << QStringList{"Number", "Type", "Content", "File Path", "Index"}
                                    << backupFonts;
    QTest::newRow("messageTableWidget")
        << QStringList{"Name", "Phone Number", "Content", "File Path", "Index"} << backupFonts;
    QTest::newRow("caldTableWidget") << QStringList{"Title", "Note", "Belong app", "File Path", "Index"}
                                     << backupFonts;
    QTest::newRow("ContentTableWidget")
        << QStringList{"File Name", "File Size", "Belong app", "File Path", "Index"} << backupFonts;
    // The partition table has three plain Tahoma columns.
    QTest::newRow("deletediskTableWidget")
        << QStringList{"Partition Name", "Partition Size", "Partition Type"}
        << QStringList{"Tahoma", "Tahoma", "Tahoma"};
    // The card tables leave four spaces in front of the first label for the check box over that section.
    QTest::newRow("imageTableWidget")
        << QStringList{"    File Name", "File Size", "Source Path", "Create Date"}
        << QStringList{"Tahoma bold", "Tahoma bold", "Tahoma bold", "Tahoma bold"};
    QTest::newRow("AudioTableWidget")
        << QStringList{"    File Name", "File Size", "Source Path", "Create Date", "Modify Date"}
        << QStringList{"Tahoma bold", "Tahoma bold", "Tahoma bold", "Tahoma bold", "Tahoma bold"};
    QTest::newRow("OtherTableWidget")
        << QStringList{"    File Name", "File Size", "Source Path", "File Path", "Index"} << cardFonts;
    QTest::newRow("documentTableWidget")
        << QStringList{"    File Name", "File Size", "Source Path", "File Path", "Index"} << cardFonts;
    QTest::newRow("videoTableWidget")
        << QStringList{"    File Name", "File Size", "Source Path", "File Path", "Index"} << cardFonts;
}

void tst_Quorvane::headers() {
    QFETCH(QStringList, labels);
    QFETCH(QStringList, fonts);
    const QTableWidget* table = m_window->findChild<QTableWidget*>(QTest::currentDataTag());
    QVERIFY(table);
    // The column count must equal the number of labels, and every table starts without rows.
    QCOMPARE(table->columnCount(), labels.size());
    QCOMPARE(table->rowCount(), 0);
    for (int column = 0; column < labels.size(); ++column) {
        const QTableWidgetItem* item = table->horizontalHeaderItem(column);
        QVERIFY(item);
        QCOMPARE(item->text(), labels[column]);
        const QVariant font = item->data(Qt::FontRole);
        // An empty font entry means the header item has no FontRole data at all, not merely a
        // default font.
        if (fonts[column].isEmpty()) {
            QVERIFY2(!font.isValid(), qPrintable(labels[column]));
            continue;
        }
        QVERIFY2(font.isValid(), qPrintable(labels[column]));
        const QFont itemFont = font.value<QFont>();
        QCOMPARE(itemFont.family(), QString("Tahoma"));
        const bool bold = fonts[column].endsWith("bold");
        QCOMPARE(itemFont.bold(), bold);
        // The weight is checked only for bold columns, where it must be 75, Qt's Bold.
        if (bold)
            QCOMPARE(itemFont.weight(), 75);
    }
    // Only the image table's first header item carries its own alignment, left and vertically
    // centred; every other first item has none and takes the header's default, which tableSetup
    // checks.
    const QVariant alignment = table->horizontalHeaderItem(0)->data(Qt::TextAlignmentRole);
    if (table == m_window->ui.imageTableWidget)
        QCOMPARE(alignment.toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    else
        QVERIFY(!alignment.isValid());
}

void tst_Quorvane::tableSetup_data() {
    QTest::addColumn<QString>("name");
    for (const char* table : kTables)
        QTest::newRow(table) << table;
}

// Properties the form gives every table alike: no frame, no drag and drop, sortable, read-only
// rows selected as a whole, a hidden row header and no horizontal scroll bar.
void tst_Quorvane::tableSetup() {
    QFETCH(QString, name);
    const QTableWidget* table = m_window->findChild<QTableWidget*>(name);
    QVERIFY(table);
    QCOMPARE(table->frameShape(), QFrame::NoFrame);
    QCOMPARE(table->frameShadow(), QFrame::Sunken);
    QCOMPARE(table->dragDropMode(), QAbstractItemView::NoDragDrop);
    QVERIFY(!table->dragEnabled());
    QVERIFY(table->isSortingEnabled());
    QVERIFY(table->showGrid());
    QCOMPARE(table->textElideMode(), Qt::ElideRight);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    // No edit trigger at all, so cells cannot be edited in place.
    QCOMPARE(table->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
    QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    const QHeaderView* header = table->horizontalHeader();
    QVERIFY(header->stretchLastSection());
    QCOMPARE(header->defaultAlignment(), Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    // The header's minimum section size of 100 also limits how narrow the user can drag a column.
    QCOMPARE(header->minimumSectionSize(), 100);
    QVERIFY(!header->isSortIndicatorShown());
    QVERIFY(table->verticalHeader()->isHidden());
    QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Equal minimum and maximum heights hold the header at 22 pixels.
    QCOMPARE(header->minimumHeight(), 22);
    QCOMPARE(header->maximumHeight(), 22);
}

// A fresh window put into the state the backup page leaves, then HomeButton is clicked: the window
// must return to the start page, its 849x452 size and a centred position, and clear every file
// view's filled flag.
void tst_Quorvane::homeActionLeavesBackupPage() {
    Quorvane window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The backup page with the contact view open, as the backup side leaves it.
    window.setFixedSize(849, 620);
    window.ui.Welcomeframe->hide();
    window.ui.Resultframe->show();
    window.ui.ContactFrame->show();
    // The flags are set by hand in place of views a scan would have filled.
    window.imageViewFilled = window.videoViewFilled = window.audioViewFilled = true;
    window.documentViewFilled = window.otherViewFilled = true;
    QCOMPARE(visiblePages(window), QStringList{"Resultframe"});
    QCOMPARE(visibleBodies(window), QStringList{"ContactFrame"});

    QTest::mouseClick(window.ui.HomeButton, Qt::LeftButton);

    QCOMPARE(visiblePages(window), QStringList{"Welcomeframe"});
    QCOMPARE(visibleBodies(window), QStringList{});
    QCOMPARE(window.size(), QSize(849, 452));
    QCOMPARE(window.maximumSize(), QSize(849, 452));
    // Compared with the centring over the whole desktop geometry that centredPosition works out.
    QCOMPARE(window.pos(), centredPosition(window));
    QVERIFY(!window.imageViewFilled && !window.videoViewFilled && !window.audioViewFilled &&
            !window.documentViewFilled && !window.otherViewFilled);
}

// Like the backup case, but leaving the partition page must also empty partitionList and keep the
// window where it stands.
void tst_Quorvane::diskHomeActionLeavesPartitionPage() {
    Quorvane window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The partition page with one listed partition, as the card side leaves it.
    window.setFixedSize(849, 620);
    window.ui.Welcomeframe->hide();
    window.ui.disklistFrame->show();
    // A default-constructed node is enough to make the list non-empty.
    window.partitionList->append(new DiskPartitionNode());
    // An arbitrary place away from the centre, so a move to the centre would be noticed.
    const QPoint place(13, 17);
    window.move(place);
    QCOMPARE(visiblePages(window), QStringList{"disklistFrame"});

    QTest::mouseClick(window.ui.diskHomeButton, Qt::LeftButton);

    QCOMPARE(visiblePages(window), QStringList{"Welcomeframe"});
    QCOMPARE(visibleBodies(window), QStringList{});
    QCOMPARE(window.size(), QSize(849, 452));
    QCOMPARE(window.maximumSize(), QSize(849, 452));
    QCOMPARE(window.pos(), place); // leaving the partition page does not move the window
    QVERIFY(window.partitionList->isEmpty());
}

// Both home actions called on the start page itself must leave it shown at the start size; the
// tags are the names of the slots called.
void tst_Quorvane::homeActionsFromStartPage_data() {
    QTest::addColumn<bool>("diskHome");
    QTest::newRow("ClickHomeAction") << false;
    QTest::newRow("ClickdiskHomeAction") << true;
}

void tst_Quorvane::homeActionsFromStartPage() {
    QFETCH(bool, diskHome);
    Quorvane window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The slots are called directly rather than through a button, since the start page shows no
    // home button.
    if (diskHome)
        window.ClickdiskHomeAction();
    else
        window.ClickHomeAction();
    QCOMPARE(visiblePages(window), QStringList{"Welcomeframe"});
    QCOMPARE(visibleBodies(window), QStringList{});
    QCOMPARE(window.size(), QSize(849, 452));
}

// Widgets near a page's lower edge that must lie wholly inside the central widget and inside the
// window once that page is shown at 849x620.
void tst_Quorvane::pageWidgetsLieInsideTheWindow_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("widget");
    QTest::newRow("start page, lower text") << "Welcomeframe"
                                            << "label_16";
    QTest::newRow("backup page, home") << "Resultframe"
                                       << "HomeButton";
    QTest::newRow("backup page, save") << "Resultframe"
                                       << "SaveButton";
    QTest::newRow("partition page, home") << "disklistFrame"
                                          << "diskHomeButton";
    QTest::newRow("partition page, scan") << "disklistFrame"
                                          << "scanDiskButton";
    QTest::newRow("card page, home") << "diskResultframe"
                                     << "diskScanHomeButton";
    QTest::newRow("card page, recover") << "diskResultframe"
                                        << "recoverDiskButton";
}

void tst_Quorvane::pageWidgetsLieInsideTheWindow() {
    QFETCH(QString, page);
    QFETCH(QString, widget);
    Quorvane window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every page but the start page is shown the way the backup and partition tests set it up: the
    // window grown to 849x620 and the start page hidden.
    if (page != "Welcomeframe") {
        window.setFixedSize(849, 620);
        window.ui.Welcomeframe->hide();
        window.findChild<QWidget*>(page)->show();
    }
    QCoreApplication::processEvents(); // lets the main window lay out its central widget
    const QWidget* target = window.findChild<QWidget*>(widget);
    QVERIFY(target && target->isVisible());
    // Both rectangles are in window coordinates, mapTo adding every ancestor's offset. HomeButton
    // at (50, 570), 26 high, in Resultframe at (0, 0) ends 596 pixels down the central widget,
    // which must therefore be at least 596 high.
    const QRect inWindow(target->mapTo(&window, QPoint(0, 0)), target->size());
    const QRect central(window.ui.centralWidget->mapTo(&window, QPoint(0, 0)),
                        window.ui.centralWidget->size());
    // On failure the message gives the widget's rectangle in window coordinates.
    QVERIFY2(central.contains(inWindow), qPrintable(QString("%1,%2 %3x%4")
                                                        .arg(inWindow.x())
                                                        .arg(inWindow.y())
                                                        .arg(inWindow.width())
                                                        .arg(inWindow.height())));
    // The widget must also lie within the window's own rectangle.
    QVERIFY(window.rect().contains(inWindow));
}

// Creates the QApplication the widgets need and runs every private slot of tst_Quorvane in
// declaration order.
QTEST_MAIN(tst_Quorvane)
#include "tst_Quorvane.moc"
