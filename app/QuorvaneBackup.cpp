// The window's backup side: opening a backup, collecting records, the category views and export.
// The slots only read and set widgets; opening, filling and writing live in viewing/.
#include "app/Quorvane.h"

#include "backup/DiagnosticDump.h"
#include "backup/PRBBScanThread.h"
#include "viewing/BackupExport.h"
#include "viewing/BackupOpening.h"
#include "viewing/CategoryViews.h"

#include <QDir>
#include <QFileDialog>
#include <QPixmap>

namespace {

// The waiting label's own text, kept on the label the first time it is replaced by a failure line.
const char* const kWaitingTextProperty = "quorvaneWaitingText";

void showOpeningState(QLabel* label, BackupOpening::OpeningFailure failure) {
    if (!label->property(kWaitingTextProperty).isValid())
        label->setProperty(kWaitingTextProperty, label->text());
    if (failure == BackupOpening::OpeningFailure::None)
        label->setText(label->property(kWaitingTextProperty).toString());
    else
        label->setText(BackupOpening::failureText(failure));
}

} // namespace

void Quorvane::SelectBlackBerryAction() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr("Open File"), "/home", tr("Images (*.bbb *.ipd)"));
    if (chosen.isEmpty())
        return;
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
    connect(bbScanThread, &PRBBScanThread::signalFinish, this, &Quorvane::signalFinishHandle,
            Qt::UniqueConnection);

    // Preparing a .bbb replaces the unpacked folder, which a running read may still be reading.
    BackupOpening::PreparedBackup prepared;
    if (bbScanThread->isRunning())
        prepared.failure = BackupOpening::OpeningFailure::ReadStillRunning;
    else
        prepared = BackupOpening::PrepareBackupFile(chosen, BackupOpening::workFolder());

    if (prepared.failure == BackupOpening::OpeningFailure::None) {
        bbScanThread->setNumberWriter([this](int number, const QString& text) { writeNumber(number, text); });
        bbScanThread->path = prepared.path;
        bbScanThread->folderMode = prepared.folderMode;
        bbScanThread->start(QThread::InheritPriority);
    }
    showOpeningState(ui.label_8, prepared.failure);
    showPage(ui.Resultframe);
    showBackupBody(ui.ScanFrame);
    centreWindow();
}

void Quorvane::ClickSaveAction() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), "/home", QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    const BackupRecords records{*callLogList, *contactList,  *smsList,    *mmsList,
                                *noteList,    *calendarList, *contentList};
    BackupExport::ExportWriter writer(BackupExport::exportFolderFor(chosen));
    BackupExport::exportAll(records, writer);
    // A line in the result frame (no message box) says where the files went, or why some are missing;
    // it stays until the next export or opening.
    const QString note = writer.summary();
    ui.exportResultlab->setText(note);
    ui.exportResultlab->setToolTip(note);
    ui.SaveButton->setToolTip(note);
}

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
    QDir().mkpath(folder);
    Backup::writeNumberFile(folder, number, text);
}

void Quorvane::ClickContentTabelWidget(QTableWidgetItem* item) {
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
    ui.ContactImagelab->setPixmap(QPixmap::fromImage(CategoryViews::contactPicture(contact)));
}

void Quorvane::ClickMessageTabelWidget(QTableWidgetItem* item) {
    const int index = CategoryViews::listIndexOf(item, smsList->size());
    if (index < 0)
        return;
    ui.MessagaeContent->setText(smsList->at(index)->content);
}

void Quorvane::ClickNoteTabelWidget(QTableWidgetItem* item) {
    const int index = CategoryViews::listIndexOf(item, noteList->size());
    if (index < 0)
        return;
    ui.noteContentlab->setText(noteList->at(index)->content);
}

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

void Quorvane::signalFinishHandle() {
    ClickContactAction();
}
