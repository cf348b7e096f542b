// The window's backup side: opening a backup, collecting records, the category views and export.
// The slots only read and set widgets; opening, filling and writing live in viewing/.
#include "app/Quorvane.h"

#include "backup/DiagnosticDump.h"
#include "backup/PRBBScanThread.h"
#include "viewing/BackupExport.h"
#include "viewing/BackupOpening.h"
#include "viewing/CategoryViews.h"
#include "viewing/ContactNames.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolTip>

#include <cstdio>

namespace {

// The waiting label's own text, kept on the label the first time it is replaced by a failure line.
const char* const kWaitingTextProperty = "quorvaneWaitingText";

// A failure line stands alone: a progress bar beside it would pass for work going on.
void showOpeningState(QLabel* label, QProgressBar* bar, const BackupOpening::PreparedBackup& prepared) {
    // The label's own waiting text is saved in a dynamic property only on the first call. Later
    // calls find the property valid and leave it alone, so a successful opening after a failure
    // can bring the waiting text back. For example, the label reads "Reading...", a failed opening
    // replaces it with the failure line, and the next good opening restores "Reading..." from the
    // property.
    if (!label->property(kWaitingTextProperty).isValid())
        label->setProperty(kWaitingTextProperty, label->text());
    // Only OpeningFailure::None counts as opened. A read still running is a failure value here
    // too, so its line replaces the waiting text and the bar is hidden.
    const bool opened = prepared.failure == BackupOpening::OpeningFailure::None;
    label->setText(opened ? label->property(kWaitingTextProperty).toString()
                          : BackupOpening::failureText(prepared));
    bar->setVisible(opened);
}

} // namespace

// Opening a backup runs in this order: pick a file, wire the worker's signals, prepare the file,
// start the worker if preparing succeeded, then show the result page with its scan frame. A
// cancelled dialog returns before anything shown or held is changed.
void Quorvane::SelectBlackBerryAction() {
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Open File"), dialogFolder(),
                                                        tr("BlackBerry backups (*.bbb *.ipd)"));
    // An empty name means the dialog was cancelled; the records and the last export line stay as
    // they were.
    if (chosen.isEmpty())
        return;
    // Only the chosen file's folder is remembered, not the file name.
    rememberFolder(QFileInfo(chosen).absolutePath());
    // The last export's line belongs to the backup it came from.
    ui.exportResultlab->clear();
    ui.exportResultlab->setToolTip(QString());

    // Unique connections: a second opening must not deliver each record twice.
    connect(bbScanThread, &PRBBScanThread::singalProgress, this, &Quorvane::singalProgressHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanCallLogFileNode, this, &Quorvane::ScanCallLogFileNodeHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanContactFileNode, this, &Quorvane::ScanContactFileNodeHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanSMSMessageFileNode, this,
            &Quorvane::ScanSMSMessageFileNodeHandle, Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanMMSMessageFileNode, this,
            &Quorvane::ScanMMSMessageFileNodeHandle, Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanNoteFileNode, this, &Quorvane::ScanNoteFileNodeHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanCalFileNode, this, &Quorvane::ScanCalFileNodeHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanContentDataNode, this, &Quorvane::ScanContentDataNodeHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanMailFileNode, this, &Quorvane::ScanMailFileNodeHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanTaskFileNode, this, &Quorvane::ScanTaskFileNodeHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::ScanBookmarkFileNode, this, &Quorvane::ScanBookmarkFileNodeHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::signalFinish, this, &Quorvane::signalFinishHandle,
            Qt::UniqueConnection);
    connect(bbScanThread, &PRBBScanThread::scanProblem, this, &Quorvane::showScanProblem,
            Qt::UniqueConnection);

    // Preparing a .bbb replaces the unpacked folder, which a running read may still be reading.
    BackupOpening::PreparedBackup prepared;
    // While a read is running, PrepareBackupFile is not called at all. The prepared value then
    // carries only the failure, and its path stays default-constructed.
    if (bbScanThread->isRunning())
        prepared.failure = BackupOpening::OpeningFailure::ReadStillRunning;
    else
        prepared = BackupOpening::PrepareBackupFile(chosen, BackupOpening::workFolder());

    // A read still running keeps delivering the backup it reads; any other opening replaces what is shown.
    if (prepared.failure != BackupOpening::OpeningFailure::ReadStillRunning)
        forgetBackupRecords();
    // The number writer, path and folderMode are all set before start(), so the worker sees them
    // from its first step. Any failure leaves the worker idle.
    if (prepared.failure == BackupOpening::OpeningFailure::None) {
        // The lambda captures the window, and writeNumber runs on the scan thread. The window must
        // therefore outlive the thread, which the destructor's wait provides.
        bbScanThread->setNumberWriter([this](int number, const QString& text) { writeNumber(number, text); });
        bbScanThread->path = prepared.path;
        bbScanThread->folderMode = prepared.folderMode;
        // InheritPriority gives the worker the priority of the thread that starts it.
        bbScanThread->start(QThread::InheritPriority);
    }
    // This is reset for each opening, so a problem line from an earlier read does not keep
    // signalFinishHandle from switching to the contacts view.
    m_scanProblemShown = false;
    showOpeningState(ui.label_8, ui.progressBar, prepared);
    // showPage sets the 849x620 size before centreWindow runs. Centring uses width() and height(),
    // so reversing the two calls would centre the smaller start-page size.
    showPage(ui.Resultframe);
    showBackupBody(ui.ScanFrame);
    centreWindow();
}

// The detail panes are built once, on first use. The contact label doubles as the guard for both
// panes because both are created in the same call, and forgetBackupRecords relies on that.
void Quorvane::setUpDetailPanes() {
    if (m_contactMoreLabel)
        return;
    // Word wrap and top-left alignment let long values take several lines. The interaction flags
    // let the user select and copy the shown text.
    const auto selectable = [](QLabel* label) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    };
    for (QLabel* label :
         {ui.ContactNamelab, ui.Contacttitlelab, ui.contactCompanylab, ui.MessagaeContent, ui.noteContentlab})
        selectable(label);

    // The contact's numbers, addresses and further fields in one scrolling column below the picture, so
    // that a long value takes the lines it needs; the fixed one-line labels it stands for keep their texts
    // and give way to it.
    auto* area = new QScrollArea(ui.ContactFrame);
    area->setObjectName(QStringLiteral("contactDetailArea"));
    // The area sits inside the contact frame, in the column to the right of the table.
    area->setGeometry(590, 125, 255, 305);
    area->setFrameShape(QFrame::NoFrame);
    // With a resizable widget and no horizontal bar, the label's width follows the area, so word
    // wrap breaks long lines instead of scrolling sideways.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The label is made without a parent; setWidget hands it to the scroll area, which then owns
    // it.
    m_contactMoreLabel = new QLabel;
    m_contactMoreLabel->setObjectName(QStringLiteral("contactDetaillab"));
    m_contactMoreLabel->setFont(ui.contactNotelab->font());
    selectable(m_contactMoreLabel);
    area->setWidget(m_contactMoreLabel);
    // A widget added to a parent that is already visible is not shown by itself, so show() is
    // called explicitly.
    area->show();
    // These fixed labels still receive their texts in ClickedContactTabelWidget; they are hidden
    // so the scrolling column stands in their place.
    for (QLabel* label : {ui.contactPhoneNumlab, ui.contactWorkCall, ui.contactMoblieCalllab,
                          ui.contactEmaillab, ui.contactPinNumlab, ui.contactHomePagelab,
                          ui.contactAddresslab, ui.contactBirthdaylab, ui.contactNotelab})
        label->hide();

    // The message details sit below the message content in the same right-hand column.
    m_messageDetailsLabel = new QLabel(ui.MessageFrame);
    m_messageDetailsLabel->setObjectName(QStringLiteral("messageDetailslab"));
    m_messageDetailsLabel->setGeometry(640, 240, 201, 185);
    m_messageDetailsLabel->setFont(ui.MessagaeContent->font());
    selectable(m_messageDetailsLabel);
    m_messageDetailsLabel->show();
}

// The lists own their records, so each one is deleted before its list is cleared. The tables are
// then emptied so that no row still stands for a deleted record.
void Quorvane::forgetBackupRecords() {
    qDeleteAll(*callLogList);
    callLogList->clear();
    qDeleteAll(*contactList);
    contactList->clear();
    qDeleteAll(*smsList);
    smsList->clear();
    qDeleteAll(*mmsList);
    mmsList->clear();
    qDeleteAll(*noteList);
    noteList->clear();
    qDeleteAll(*calendarList);
    calendarList->clear();
    qDeleteAll(*contentList);
    contentList->clear();
    for (QTableWidget* table :
         {ui.contantTableWidget, ui.messageTableWidget, ui.noteTableWidget, ui.caldTableWidget,
          ui.MMSTableWidget, ui.callTableWidget, ui.ContentTableWidget})
        table->setRowCount(0);
    for (QLabel* label : {ui.ContactNamelab, ui.Contacttitlelab, ui.contactCompanylab, ui.contactPhoneNumlab,
                          ui.contactWorkCall, ui.contactMoblieCalllab, ui.contactEmaillab,
                          ui.contactPinNumlab, ui.contactHomePagelab, ui.contactAddresslab,
                          ui.contactBirthdaylab, ui.contactNotelab, ui.MessagaeContent, ui.noteContentlab})
        label->clear();
    // Only the contact label is checked, because the message label is always created together with
    // it.
    if (m_contactMoreLabel) {
        m_contactMoreLabel->clear();
        m_messageDetailsLabel->clear();
    }
    ui.ContactImagelab->clear();
    ui.ContentImage->clear();
    ui.progressBar->setValue(0);
    // The save button's tooltip held the previous export's summary.
    ui.SaveButton->setToolTip(QString());
}

// A cancelled folder dialog returns before anything is remembered or written. Otherwise every
// current list is exported, and the writer's summary is shown on the result line and as both
// tooltips.
void Quorvane::ClickSaveAction() {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, tr("Export to folder"), dialogFolder(),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    rememberFolder(chosen);
    const BackupRecords records{*callLogList,  *contactList, *smsList,  *mmsList,  *noteList,
                                *calendarList, *contentList, *mailList, *taskList, *bookmarkList};
    // exportFolderFor derives the target folder from the chosen one, and the writer collects the
    // outcome that summary() later reports.
    BackupExport::ExportWriter writer(BackupExport::exportFolderFor(chosen));
    BackupExport::exportAll(records, writer);
    // A line in the result frame (no message box) says where the files went, or why some are missing;
    // it stays until the next export or opening.
    const QString note = writer.summary();
    ui.exportResultlab->setText(note);
    ui.exportResultlab->setToolTip(note);
    ui.SaveButton->setToolTip(note);
}

// Each category button shows its body frame and then refills the table from the list on every
// click, so records appended since the last click appear.
void Quorvane::ClickCotentStoreAction() {
    showBackupBody(ui.ContentStoreFrame);
    CategoryViews::fillCategoryTable(ui.ContentTableWidget, *contentList);
}

void Quorvane::ClickContactAction() {
    showBackupBody(ui.ContactFrame);
    CategoryViews::fillCategoryTable(ui.contantTableWidget, *contactList);
}

void Quorvane::ClickMessageAction() {
    showBackupBody(ui.MessageFrame);
    CategoryViews::fillCategoryTable(ui.messageTableWidget, *smsList);
}

void Quorvane::ClickNoteAction() {
    showBackupBody(ui.NoteFrame);
    CategoryViews::fillCategoryTable(ui.noteTableWidget, *noteList);
}

void Quorvane::ClickCaladaAction() {
    showBackupBody(ui.CaldFrame);
    CategoryViews::fillCategoryTable(ui.caldTableWidget, *calendarList);
}

void Quorvane::ClickMMssageAction() {
    showBackupBody(ui.MMSFrame);
    CategoryViews::fillCategoryTable(ui.MMSTableWidget, *mmsList);
}

void Quorvane::ClickCallAction() {
    showBackupBody(ui.callFrame);
    CategoryViews::fillCategoryTable(ui.callTableWidget, *callLogList);
}

// Called on the scan thread: it touches no widget, only a file in the work folder.
void Quorvane::writeNumber(int number, QString text) {
    const QString folder = BackupOpening::workFolder();
    // mkpath also succeeds when the folder already exists; it is called so the first number
    // written finds its folder.
    QDir().mkpath(folder);
    Backup::writeNumberFile(folder, number, text);
}

void Quorvane::ClickContentTabelWidget(QTableWidgetItem* item) {
    // listIndexOf is given the list size, and a negative result means the clicked item maps to no
    // record. In that case the pane keeps its current content.
    const int index = CategoryViews::listIndexOf(item, contentList->size());
    if (index < 0)
        return;
    ui.ContentImage->setPixmap(QPixmap::fromImage(CategoryViews::contentPreview(*contentList->at(index))));
}

void Quorvane::ClickedContactTabelWidget(QTableWidgetItem* item) {
    const int index = CategoryViews::listIndexOf(item, contactList->size());
    if (index < 0)
        return;
    const PRBlackBerryContactNode& contact = *contactList->at(index);
    const CategoryViews::ContactPane pane = CategoryViews::contactPane(contact);
    ui.ContactNamelab->setText(pane.name);
    ui.Contacttitlelab->setText(pane.title);
    ui.contactCompanylab->setText(pane.company);
    ui.contactPhoneNumlab->setText(pane.homePhone);
    ui.contactWorkCall->setText(pane.workPhone);
    ui.contactMoblieCalllab->setText(pane.mobilePhone);
    ui.contactEmaillab->setText(pane.email);
    ui.contactPinNumlab->setText(pane.pinNumber);
    ui.contactHomePagelab->setText(pane.homePage);
    ui.contactAddresslab->setText(pane.address);
    ui.contactBirthdaylab->setText(pane.birthday);
    ui.contactNotelab->setText(pane.note);
    // The detail panes must exist before the contact label is used below; the first click creates
    // them.
    setUpDetailPanes();
    // The nine pane texts come first, then the extra lines. Empty fields stay as blank lines, so
    // nine fields plus two extra lines always give eleven lines.
    const QStringList lines =
        QStringList{pane.homePhone, pane.workPhone, pane.mobilePhone, pane.email, pane.pinNumber,
                    pane.homePage,  pane.address,   pane.birthday,    pane.note} +
        CategoryViews::contactMoreLines(contact);
    m_contactMoreLabel->setText(lines.join(QLatin1Char('\n')));
    ui.ContactImagelab->setPixmap(QPixmap::fromImage(CategoryViews::contactPicture(contact)));
}

void Quorvane::ClickMessageTabelWidget(QTableWidgetItem* item) {
    const int index = CategoryViews::listIndexOf(item, smsList->size());
    if (index < 0)
        return;
    ui.MessagaeContent->setText(smsList->at(index)->content);
    setUpDetailPanes();
    m_messageDetailsLabel->setText(CategoryViews::messageDetails(*smsList->at(index)));
}

// The MMS pane is built once, guarded by the image label; both labels are created in the same
// call.
void Quorvane::ensureMmsPane() {
    if (m_mmsImageLabel)
        return;
    m_mmsImageLabel = new QLabel(ui.MMSFrame);
    m_mmsImageLabel->setObjectName(QStringLiteral("MMSImagelab"));
    m_mmsImageLabel->setGeometry(640, 10, 201, 161);
    m_mmsImageLabel->setAlignment(Qt::AlignCenter);
    m_mmsImageLabel->show();
    m_mmsDetailLabel = new QLabel(ui.MMSFrame);
    m_mmsDetailLabel->setObjectName(QStringLiteral("MMSDetaillab"));
    m_mmsDetailLabel->setGeometry(640, 180, 201, 245);
    m_mmsDetailLabel->setWordWrap(true);
    m_mmsDetailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text format keeps message text from being read as rich text.
    m_mmsDetailLabel->setTextFormat(Qt::PlainText);
    m_mmsDetailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_mmsDetailLabel->show();
}

void Quorvane::ClickMMSTabelWidget(QTableWidgetItem* item) {
    const int index = CategoryViews::listIndexOf(item, mmsList->size());
    if (index < 0)
        return;
    ensureMmsPane();
    const PRBlackBerryMMSMessageNode& mms = *mmsList->at(index);
    const QImage picture = CategoryViews::mmsPicture(mms);
    // A null picture clears the label, so the previous message's picture does not stay in view.
    if (picture.isNull())
        m_mmsImageLabel->clear();
    else
        m_mmsImageLabel->setPixmap(QPixmap::fromImage(picture));
    m_mmsDetailLabel->setText(CategoryViews::mmsDetails(mms));
}

void Quorvane::ClickNoteTabelWidget(QTableWidgetItem* item) {
    const int index = CategoryViews::listIndexOf(item, noteList->size());
    if (index < 0)
        return;
    ui.noteContentlab->setText(noteList->at(index)->content);
}

// The record handlers run on the window's thread because the worker emits from its own thread, so
// these connections are queued. Each appended node is owned by its list from then on.
void Quorvane::ScanCallLogFileNodeHandle(PRBlackBerryCallNode* node) {
    callLogList->append(node);
}
void Quorvane::ScanContactFileNodeHandle(PRBlackBerryContactNode* node) {
    contactList->append(node);
}
void Quorvane::ScanSMSMessageFileNodeHandle(PRBlackBerrySMSMessageNode* node) {
    smsList->append(node);
}
void Quorvane::ScanMMSMessageFileNodeHandle(PRBlackBerryMMSMessageNode* node) {
    mmsList->append(node);
}
void Quorvane::ScanNoteFileNodeHandle(PRBlackBerryNoteNode* node) {
    noteList->append(node);
}
void Quorvane::ScanCalFileNodeHandle(PRBlackBerryCalenderNode* node) {
    calendarList->append(node);
}
void Quorvane::ScanContentDataNodeHandle(PRBlackBerryContentNode* node) {
    contentList->append(node);
}

void Quorvane::singalProgressHandle(int value) {
    ui.progressBar->setValue(value);
}

// Contact names are resolved only after the read finishes, because a message or call may come
// before its contact in the backup.
void Quorvane::signalFinishHandle() {
    // Messages and calls hold only numbers; the address book says whose they are once all is read.
    resolveContactNames(BackupRecords{*callLogList, *contactList, *smsList, *mmsList, *noteList,
                                      *calendarList, *contentList});
    // The problem line stays in sight; the category buttons show what was read.
    if (m_scanProblemShown)
        return;
    // With no problem reported, the contacts view is opened as the first result.
    ClickContactAction();
}

void Quorvane::showScanProblem(const QString& line) {
    // The flag keeps signalFinishHandle from replacing this line with the contacts view.
    m_scanProblemShown = true;
    ui.label_8->setText(line);
    ui.progressBar->hide();
    // The line is also written to standard error in the local 8-bit encoding.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}
