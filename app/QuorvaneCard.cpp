// The window's card side: partition page, card scan, kind views and recovery. The slots read the
// widgets, call the card layer and show what it returns.
#include "app/Quorvane.h"

#include "card/CardRecovery.h"
#include "card/CardRecoveryThread.h"
#include "card/DiskPartitionNode.h"
#include "card/FileTypeCatalogue.h"
#include "card/FormatFileSize.h"
#include "card/PartitionListing.h"
#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanFileNode.h"
#include "card/ZDQuickScanThread.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QTimer>

namespace {

// Column 0 of every card table keeps the index of the row's record in its list, so that a sorted
// table still shows, previews and recovers the record the row stands for.
constexpr int kRecordIndexRole = Qt::UserRole;
// Kept apart from kRecordIndexRole; only size cells carry it, as the raw byte count.
constexpr int kSizeRole = Qt::UserRole + 1;

// Sorts a size column by the byte count, not by the text ("900 bytes" before "1.00 KB").
class SizeTableItem : public QTableWidgetItem {
  public:
    // The text is what the cell shows; the byte count is stored next to it, so sorting never has
    // to parse sizeText.
    SizeTableItem(const QString& text, quint64 bytes) : QTableWidgetItem(text) {
        setData(kSizeRole, QVariant::fromValue<qulonglong>(bytes));
    }
    // An item that lacks kSizeRole gives an invalid QVariant, which converts to 0, so it sorts
    // before every sized cell.
    bool operator<(const QTableWidgetItem& other) const override {
        return data(kSizeRole).toULongLong() < other.data(kSizeRole).toULongLong();
    }
};

// Index of the record shown in the row of item, or -1 for an item of no table.
int recordIndexOf(const QTableWidgetItem* item) {
    // A null item, or an item that belongs to no table, cannot name a record.
    if (!item || !item->tableWidget())
        return -1;
    // Column 0 of the same row is read, so a click on the size or path cell finds the same record;
    // row() itself is not the list index once the user has sorted.
    const QTableWidgetItem* first = item->tableWidget()->item(item->row(), 0);
    bool ok = false;
    // toInt clears ok when column 0 lacks the role or holds something else, and that case also
    // gives -1.
    const int index = first ? first->data(kRecordIndexRole).toInt(&ok) : -1;
    return ok ? index : -1;
}

// Rows are appended with sorting off (a sorted table would move each row as its cells arrive),
// then sorting comes back on without reordering: the rows stay in list order until the user
// clicks a header.
void beginFill(QTableWidget* table, int columns, int rows) {
    // Sorting is switched off before anything else, so that clearing the rows and placing the new
    // items never triggers a sort while rows are only partly filled.
    table->setSortingEnabled(false);
    // Dropping every row first deletes the old items, so a refill never mixes the records of two
    // lists.
    table->setRowCount(0);
    table->setColumnCount(columns);
    // Rows are 23 pixels high whatever the style's font would ask for.
    table->verticalHeader()->setMinimumSectionSize(23);
    table->verticalHeader()->setDefaultSectionSize(23);
    // The row count is set up front so that setItem can address every row straight away instead of
    // growing the table one row at a time.
    table->setRowCount(rows);
}

void endFill(QTableWidget* table) {
    // Turning sorting on sorts at once by the current indicator section; setting that section to
    // -1 first is what leaves the rows in list order.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    // The arrow stays hidden, since no column has been sorted yet.
    table->horizontalHeader()->setSortIndicatorShown(false);
}

// The tables' transparent skin leaves the check boxes without a base to draw on (they show as
// black squares in either state); give the boxes a face of their own, ticked or not.
void styleCheckBoxes(QTableWidget* table) {
    // A property marks a table that is already styled, so the many refills of the same table do
    // not wrap its sheet again and again.
    static const char* const kStyled = "quorvaneCheckBoxesStyled";
    if (table->property(kStyled).toBool())
        return;
    table->setProperty(kStyled, true);
    // The table's existing sheet becomes the body of the QTableWidget rule, and the indicator
    // rules are added after it, so the skin stays and only the boxes change.
    table->setStyleSheet(
        QStringLiteral(
            "QTableWidget{%1}\n"
            "QTableWidget::indicator{width:12px;\nheight:12px;\nbackground:white;\n"
            "border:1px solid #5b6b7a;\nborder-radius:2px;}\n"
            "QTableWidget::indicator:checked{border:1px solid #0e5a63;\n"
            "image:url(:/qt-project.org/styles/commonstyle/images/standardbutton-apply-16.png);}\n")
            .arg(table->styleSheet()));
}

// Each refill rebuilds every item, so all ticks are lost; the per-kind filled flags keep this from
// happening while the user switches views.
void fillFoundFileTable(QTableWidget* table, const QList<ZDQuickScanFileNode*>& files) {
    styleCheckBoxes(table);
    beginFill(table, 3, files.size());
    table->setColumnWidth(0, 180);
    table->setColumnWidth(1, 150);
    table->setColumnWidth(2, 210);
    for (int r = 0; r < files.size(); ++r) {
        const ZDQuickScanFileNode* node = files.at(r);
        auto* name = new QTableWidgetItem(node->fileName);
        // Only the name cell gets a check box; tickedRecords reads the ticks from column 0 alone.
        name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Unchecked);
        // While the table is being filled, row r shows list entry r, so r is also the record index
        // that stays with the row after any later sort.
        name->setData(kRecordIndexRole, r);
        table->setItem(r, 0, name);
        // The size cell sorts by node->size rather than by the formatted sizeText.
        table->setItem(r, 1, new SizeTableItem(node->sizeText, node->size));
        table->setItem(r, 2, new QTableWidgetItem(node->path));
    }
    endFill(table);
}

// selected is a list index, which is not a row number; it is only valid while the partition list
// keeps the order it was listed in.
void fillPartitionTable(QTableWidget* table, const QList<DiskPartitionNode*>& partitions, int selected) {
    beginFill(table, 3, partitions.size());
    table->setColumnWidth(0, 320);
    table->setColumnWidth(1, 145);
    table->setColumnWidth(2, 145);
    for (int r = 0; r < partitions.size(); ++r) {
        const DiskPartitionNode* node = partitions.at(r);
        auto* name = new QTableWidgetItem(node->name);
        // Only the name cell carries the record index; recordIndexOf finds it from any cell of the
        // row.
        name->setData(kRecordIndexRole, r);
        table->setItem(r, 0, name);
        table->setItem(r, 1, new SizeTableItem(node->sizeText, node->size));
        table->setItem(r, 2, new QTableWidgetItem(node->fileSystemName));
    }
    endFill(table);
    // The choice survives leaving the page; show it again.
    if (selected >= 0 && selected < partitions.size())
        table->selectRow(selected);
}

// The list indexes of the ticked rows of table, in table order, read from the rows themselves.
// Taken once before copying: the user may sort or tick while events are processed.
QList<int> tickedRecords(const QTableWidget* table, int listSize) {
    QList<int> records;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* first = table->item(r, 0);
        // The walk stops at the first row that has no column-0 item instead of skipping it.
        if (!first)
            break;
        if (first->checkState() != Qt::Checked)
            continue;
        bool ok = false;
        const int index = first->data(kRecordIndexRole).toInt(&ok);
        // Indexes outside the list are dropped. For example, index 7 against a list of 5 is
        // skipped, so a table left over from a longer list cannot reach past its end.
        if (ok && index >= 0 && index < listSize)
            records.append(index);
    }
    return records;
}

// Every paragraph is escaped before it is wrapped in p tags, so a path or an engine message that
// contains < or & shows literally in the rich-text label instead of being read as markup.
QString htmlParagraphs(const QStringList& paragraphs) {
    QString html = QStringLiteral("<html><head/><body>");
    for (const QString& p : paragraphs)
        html += QStringLiteral("<p>") + p.toHtmlEscaped() + QStringLiteral("</p>");
    return html + QStringLiteral("</body></html>");
}

// Gives an empty string when there is no engine or when GetLastErrorText returns non-zero; callers
// then fall back to their own wording.
QString engineErrorText(IRecoveryLib* lib) {
    if (!lib)
        return QString();
    // The buffer starts zeroed, so text shorter than the buffer is always followed by a zero.
    char16_t buffer[512] = {};
    // The capacity of 512 units is passed in through length; the value written back is not used,
    // and the text is measured below instead.
    uint32_t length = 512;
    if (lib->GetLastErrorText(buffer, &length) != 0)
        return QString();
    int units = 0;
    // The count stops at the first zero or at 511 units, whichever comes first, so an unterminated
    // buffer is never read past its end.
    while (units < 511 && buffer[units] != 0)
        ++units;
    return QString::fromUtf16(buffer, units).trimmed();
}

// Key of a property on label_14 that holds the label's original waiting text.
constexpr const char* kWaitingTextProperty = "quorvaneWaitingText";

// A pill in the colours of the page's scan button, with its text written out.
QPushButton* makePillButton(const QString& text, QWidget* parent, const char* objectName,
                            const QRect& geometry) {
    // The parent widget owns the button, and the absolute geometry places it on the parent's fixed
    // layout.
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(geometry);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background-image: none;\n"
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2ea3ae, stop:1 #13707b);\n"
        "border:1px solid #0e5a63;\nborder-radius:12px;\ncolor:white;\nfont: 75 9pt \"Lucida Bright\";}\n"
        "QPushButton::hover{background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3cb8c3, stop:1 "
        "#1a8290);}\n"
        "QPushButton::Pressed{background: #0f5e67;}\n"
        "QPushButton::disabled{background: #9aa9b1;\nborder-color: #8194a0;}\n"));
    return button;
}

} // namespace

// Builds the card page's extra widgets and the recovery thread on first use. Every entry point
// calls it before touching them, and m_openDiskImageButton serves as the marker: once it is set,
// the rest of this body has also run.
void Quorvane::ensureCardWidgets() {
    if (m_openDiskImageButton)
        return;
    m_openDiskImageButton = makePillButton(tr("Open disk image..."), ui.disklistFrame, "openDiskImageButton",
                                           QRect(560, 530, 130, 24));
    m_openDiskImageButton->setToolTip(tr("Add a disk image of a card (a copy made with dd) to the list"));
    m_openDiskImageButton->show();
    // The body runs only once, so each connection here exists exactly once.
    connect(m_openDiskImageButton, &QPushButton::clicked, this, &Quorvane::OpenDiskImageAction);

    m_diskListStatusLabel = new QLabel(ui.disklistFrame_2);
    m_diskListStatusLabel->setObjectName(QStringLiteral("diskListStatuslab"));
    m_diskListStatusLabel->setGeometry(40, 370, 771, 40);
    m_diskListStatusLabel->setWordWrap(true);
    m_diskListStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_diskListStatusLabel->setStyleSheet(QStringLiteral("font: 75 9pt \"Lucida Bright\";"));
    m_diskListStatusLabel->show();

    m_recoveryStatusLabel = new QLabel(ui.diskResultframe);
    m_recoveryStatusLabel->setObjectName(QStringLiteral("recoverStatuslab"));
    m_recoveryStatusLabel->setGeometry(140, 566, 510, 34);
    m_recoveryStatusLabel->setWordWrap(true);
    m_recoveryStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_recoveryStatusLabel->setStyleSheet(QStringLiteral("font: 75 9pt \"Lucida Bright\";"));
    m_recoveryStatusLabel->show();

    m_stopRecoveryButton =
        makePillButton(tr("Stop"), ui.diskResultframe, "stopRecoveryButton", QRect(660, 571, 80, 24));
    m_stopRecoveryButton->setToolTip(tr("Stop writing files; the files written so far stay"));
    // It stays hidden until ClickRecoveryAction shows it, and recoveryFinishedHandle hides it
    // again.
    m_stopRecoveryButton->hide();

    // The thread object is parented to the window. Its signals are emitted from the worker thread
    // and reach the label and the handler through queued connections, so the widgets are only
    // touched in the GUI thread.
    m_recoveryThread = new CardRecoveryThread(this);
    connect(m_recoveryThread, &CardRecoveryThread::recoveryProgress, m_recoveryStatusLabel, &QLabel::setText);
    connect(m_recoveryThread, &CardRecoveryThread::recoveryFinished, this, &Quorvane::recoveryFinishedHandle);
    // The Stop button disables itself so that repeated clicks send no further requests;
    // ClickRecoveryAction enables it again for the next run.
    connect(m_stopRecoveryButton, &QPushButton::clicked, this, [this] {
        m_recoveryThread->requestStop();
        m_stopRecoveryButton->setEnabled(false);
    });

    // The scan screen's waiting text is replaced when a scan cannot start; keep the original.
    ui.label_14->setProperty(kWaitingTextProperty, ui.label_14->text());
}

// Rebuilds the partition page from the engine's table each time it is opened and keeps
// selectedPartition, so the same row is chosen again when the listing order is unchanged.
void Quorvane::ScanBlackBerryCardAction() {
    ensureCardWidgets();
    // A listing always starts from an empty list.
    qDeleteAll(*partitionList);
    partitionList->clear();
    *partitionList = ListCardPartitions(m_partitionTable, kPartitionTableSize);

    showPage(ui.disklistFrame);
    ui.ScanFrame->hide();
    centreWindow();
    fillPartitionTable(ui.deletediskTableWidget, *partitionList, selectedPartition);
    // Without an engine, no image can be opened, so the button is disabled and the label gives the
    // reason.
    m_openDiskImageButton->setEnabled(m_recoveryLib != nullptr);
    m_diskListStatusLabel->setText(m_recoveryLib ? QString()
                                                 : tr("The recovery engine could not be loaded: no card or "
                                                      "disk image can be listed."));
}

// Adds a disk image through the engine, then rebuilds the list from the engine's whole table and
// selects the first partition that the image added.
void Quorvane::OpenDiskImageAction() {
    if (!m_recoveryLib)
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open disk image"), QStringLiteral("/home"),
        tr("Disk images (*.img *.dd *.raw *.bin *.iso *.dmg *.001);;All files (*)"));
    if (path.isEmpty())
        return;
    int added = 0;
    // The path goes to the engine as UTF-8. A non-zero return is a failure, and the engine's own
    // reason is shown when it gives one.
    if (m_recoveryLib->AddDiskImage(path.toUtf8().constData(), &added) != 0) {
        const QString reason = engineErrorText(m_recoveryLib);
        m_diskListStatusLabel->setText(reason.isEmpty()
                                           ? tr("%1 could not be opened as a disk image.").arg(path)
                                           : tr("%1 could not be opened: %2").arg(path, reason));
        return;
    }
    // The engine appends the image's partitions to its list; take the whole table again.
    int count = 0;
    // The count the engine writes back is not used; ListCardPartitions walks the table itself.
    m_recoveryLib->GetPartitionList(m_partitionTable, &count);
    // The last slot is forced to null, so the table always ends in an empty slot however many
    // entries the engine wrote.
    m_partitionTable[kPartitionTableSize - 1] = nullptr;
    // New entries come after the old ones. For example, with 2 partitions before and 1 added, the
    // size becomes 3, listed is 1, and row 2 is selected.
    const int before = partitionList->size();
    qDeleteAll(*partitionList);
    partitionList->clear();
    *partitionList = ListCardPartitions(m_partitionTable, kPartitionTableSize);
    fillPartitionTable(ui.deletediskTableWidget, *partitionList, selectedPartition);
    const int listed = partitionList->size() - before;
    if (listed > 0) {
        // The new image is what the user wants to scan next.
        selectedPartition = before;
        ui.deletediskTableWidget->selectRow(before);
        m_diskListStatusLabel->setText(listed == 1
                                           ? tr("Added 1 partition from %1.").arg(path)
                                           : tr("Added %1 partitions from %2.").arg(listed).arg(path));
    } else {
        m_diskListStatusLabel->setText(tr("No partition that can be scanned was found in %1.").arg(path));
    }
}

// The list index is stored rather than the row, so a sorted table still chooses the right
// partition; a cell that carries no index stores -1, which the scan treats as no choice.
void Quorvane::ClickDeleteDiskTabelWidget(QTableWidgetItem* item) {
    if (!item)
        return;
    selectedPartition = recordIndexOf(item);
}

// Resets the scan screen, checks the partition and the engine, opens a scanner, then hands the
// scanner to the thread and starts the thread together with the one-second timer. Each failure
// leaves a reason on screen and enables only the home button.
void Quorvane::ScanBlackBerryMemoryCardAction() {
    ensureCardWidgets();
    showPage(ui.diskResultframe);
    ui.ScanFrame->hide();
    showCardBody(ui.diskScanFrame);
    for (QPushButton* button : {ui.diskScanHomeButton, ui.recoverDiskButton, ui.imageButton, ui.videoButton,
                                ui.audioButton, ui.documentButton, ui.otherButton})
        button->setEnabled(false);
    // Puts back the waiting text saved in ensureCardWidgets, which a failed earlier start may have
    // replaced.
    ui.label_14->setText(ui.label_14->property(kWaitingTextProperty).toString());
    ui.allfilecountlab->setText(QStringLiteral("0"));
    ui.allfileSizelab->setText(QStringLiteral("0KB"));
    ui.diskProgressBar->setValue(0);
    m_recoveryStatusLabel->clear();

    // Nothing can start: say why on the scan screen and let the user go home.
    auto cannotStart = [this](const QStringList& why) {
        ui.label_14->setText(htmlParagraphs(why));
        ui.diskScanHomeButton->setEnabled(true);
    };

    // selectedPartition can be -1 or stale after a relisting, so it is checked against the list
    // before use.
    const DiskPartitionNode* chosen = selectedPartition >= 0 && selectedPartition < partitionList->size()
                                          ? partitionList->at(selectedPartition)
                                          : nullptr;
    IDiskPartition* partition = nullptr;
    // libraryIndex points into the engine's table; it is checked against the table size before the
    // table is read.
    if (chosen && chosen->libraryIndex >= 0 && chosen->libraryIndex < kPartitionTableSize)
        partition = m_partitionTable[chosen->libraryIndex];
    if (!partition) {
        cannotStart({tr("No partition was chosen."),
                     tr("Go back with the home button, open Memory Card Recovery again and click the row of "
                        "the card before scanning.")});
        return;
    }
    if (!m_recoveryLib) {
        cannotStart({tr("The recovery engine could not be loaded, so the card cannot be read.")});
        return;
    }
    int reserved = 0;
    IDiskScanner* scanner = nullptr;
    // Both a non-zero return and a null scanner count as failure.
    if (m_recoveryLib->OpenScan(partition, kOpenScanDefault, &reserved, &scanner) != 0 || !scanner) {
        const QString reason = engineErrorText(m_recoveryLib);
        QStringList why{tr("The scan could not start: the partition could not be opened for reading.")};
        if (!reason.isEmpty())
            why << reason;
        why << tr("Reading a card needs administrator rights (run Quorvane as root or as a member of the "
                  "disk group), or scan a disk image of the card instead.");
        cannotStart(why);
        return;
    }
    // The scanner is kept for the previews and for recovery after the scan has finished.
    scanDiskScanner = scanner;

    // Connected on every start; unique connections keep each pair to one copy.
    connect(quickScanThread, &ZDQuickScanThread::singalDiskProgress, this,
            &Quorvane::singalDiskFileProgressHandle, Qt::UniqueConnection);
    connect(quickScanThread, &ZDQuickScanThread::signalDiskFinish, this, &Quorvane::signalDiskFinishHandle,
            Qt::UniqueConnection);
    connect(quickScanThread, &ZDQuickScanThread::ScanQuickOtherFileNode, this,
            &Quorvane::ScanQuickDiskFileNodeHandle, Qt::UniqueConnection);
    connect(quickScanThread, &ZDQuickScanThread::ScanQuickImageFileNode, this,
            &Quorvane::ScanQuickImageFileNodeHandle, Qt::UniqueConnection);
    connect(quickScanThread, &ZDQuickScanThread::ScanQuickVideoFileNode, this,
            &Quorvane::ScanQuickVideoFileNodeHandle, Qt::UniqueConnection);
    connect(quickScanThread, &ZDQuickScanThread::ScanQuickAudioFileNode, this,
            &Quorvane::ScanQuickAudioFileNodeHandle, Qt::UniqueConnection);
    connect(quickScanThread, &ZDQuickScanThread::ScanQuickDocumentFileNode, this,
            &Quorvane::ScanQuickDocumentFileNodeHandle, Qt::UniqueConnection);

    scanner->Prepare();
    // The previous run emits its finish just before returning from run(); a thread still on its
    // way out would ignore start().
    quickScanThread->wait();
    quickScanThread->scanner = scanner;
    quickScanThread->partition = partition;
    // Clears any stop requested during the previous run, which would otherwise end the new one
    // immediately.
    quickScanThread->clearStop();

    IScanParam* param = nullptr;
    // When the parameters cannot be fetched, the scan still starts, just without the requested
    // file types and mode.
    if (scanner->GetScanParam(&param) == 0 && param) {
        AddFileTypeToScan(param);
        param->SetScanMode(2);
    }
    quickScanThread->start(QThread::InheritPriority);
    // The timer ticks every 1000 ms until signalDiskFinishHandle stops it.
    updateTimer->start(1000);
}

// All of the work is done by AddRequestCatalogue.
void Quorvane::AddFileTypeToScan(IScanParam* param) {
    AddRequestCatalogue(param);
}

// The value goes straight to the bar; signalDiskFinishHandle puts the bar back to 0.
void Quorvane::singalDiskFileProgressHandle(int value) {
    ui.diskProgressBar->setValue(value);
}

// Each found-node handler adds to the count and byte total that TimerUpdate shows, then files the
// pointer in its kind's list. The lists own the nodes, and ClickdiskScanHomeAction deletes them.
void Quorvane::ScanQuickImageFileNodeHandle(ZDQuickScanFileNode* node) {
    ++foundFileCount;
    foundFileBytes += node->size;
    imageFileList->append(node);
}

void Quorvane::ScanQuickVideoFileNodeHandle(ZDQuickScanFileNode* node) {
    ++foundFileCount;
    foundFileBytes += node->size;
    videoFileList->append(node);
}

void Quorvane::ScanQuickAudioFileNodeHandle(ZDQuickScanFileNode* node) {
    ++foundFileCount;
    foundFileBytes += node->size;
    audioFileList->append(node);
}

void Quorvane::ScanQuickDocumentFileNodeHandle(ZDQuickScanFileNode* node) {
    ++foundFileCount;
    foundFileBytes += node->size;
    documentFileList->append(node);
}

// Nodes from ScanQuickOtherFileNode go to the Other view.
void Quorvane::ScanQuickDiskFileNodeHandle(ZDQuickScanFileNode* node) {
    ++foundFileCount;
    foundFileBytes += node->size;
    otherFileList->append(node);
}

// Runs on the timer, so the labels lag the handlers by up to a second while a scan is running.
void Quorvane::TimerUpdate() {
    ui.allfilecountlab->setText(QString::number(foundFileCount));
    ui.allfileSizelab->setText(FormatFileSizeText(foundFileBytes));
}

// Enables the navigation again and opens the Images view, which fills its table on this first
// visit.
void Quorvane::signalDiskFinishHandle() {
    if (updateTimer->isActive())
        updateTimer->stop();
    for (QPushButton* button : {ui.diskScanHomeButton, ui.recoverDiskButton, ui.imageButton, ui.videoButton,
                                ui.audioButton, ui.documentButton, ui.otherButton})
        button->setEnabled(true);
    ui.diskProgressBar->setValue(0);
    ClickImageAction();
}

// This only sets a request; nothing here waits for the thread to end.
void Quorvane::ClickScanStopAction() {
    quickScanThread->requestStop();
}

// Returns to the welcome page and discards the whole scan: the counters, the partition list, the
// found nodes, the tables and the detail labels.
void Quorvane::ClickdiskScanHomeAction() {
    showPage(ui.Welcomeframe);
    showBackupBody(nullptr);
    showCardBody(nullptr);
    centreWindow();
    // With the flags reset, each kind view refills from the next scan's list.
    imageViewFilled = false;
    videoViewFilled = false;
    audioViewFilled = false;
    documentViewFilled = false;
    otherViewFilled = false;
    foundFileCount = 0;
    foundFileBytes = 0;
    // ScanBlackBerryCardAction lists the partitions again on its next visit.
    qDeleteAll(*partitionList);
    partitionList->clear();
    // Rows stand for list entries: the tables are emptied together with the lists, and the details
    // of a file that is gone are cleared.
    for (QTableWidget* table : {ui.imageTableWidget, ui.videoTableWidget, ui.AudioTableWidget,
                                ui.documentTableWidget, ui.OtherTableWidget})
        table->setRowCount(0);
    for (QList<ZDQuickScanFileNode*>* list :
         {imageFileList, videoFileList, audioFileList, documentFileList, otherFileList}) {
        qDeleteAll(*list);
        list->clear();
    }
    for (QLabel* label : {ui.filelocation, ui.VideoFileNamelab, ui.VideoFileSizelab, ui.VideoFileSourcelab,
                          ui.AudioFileNamelab, ui.AudioFileSizelab, ui.AudioFileSourcelab,
                          ui.DocumentFileNamelab, ui.DocumentFileSizelab, ui.DocumentFileSourcelab,
                          ui.OtherFileNamelab, ui.OtherFileSizelab, ui.OtherFileSourcelab})
        label->clear();
    ui.previewImagelab->clear();
    // The label exists only after ensureCardWidgets has run, so it can still be null here.
    if (m_recoveryStatusLabel)
        m_recoveryStatusLabel->clear();
}

// The table is filled only on the first visit after a scan, because a refill would clear every
// tick the user has made in it.
void Quorvane::ClickImageAction() {
    showCardBody(ui.ImageFrame);
    if (imageViewFilled)
        return;
    fillFoundFileTable(ui.imageTableWidget, *imageFileList);
    imageViewFilled = true;
}

// Same scheme as Images, for the video list.
void Quorvane::ClickVideoAction() {
    showCardBody(ui.VideoFrame);
    if (videoViewFilled)
        return;
    fillFoundFileTable(ui.videoTableWidget, *videoFileList);
    videoViewFilled = true;
}

void Quorvane::ClickAudioAction() {
    showCardBody(ui.AudioFrame);
    if (audioViewFilled)
        return;
    fillFoundFileTable(ui.AudioTableWidget, *audioFileList);
    audioViewFilled = true;
}

void Quorvane::ClickDocumentAction() {
    showCardBody(ui.documentFrame);
    if (documentViewFilled)
        return;
    fillFoundFileTable(ui.documentTableWidget, *documentFileList);
    documentViewFilled = true;
}

void Quorvane::ClickOtherAction() {
    showCardBody(ui.OtherFrame);
    if (otherViewFilled)
        return;
    fillFoundFileTable(ui.OtherTableWidget, *otherFileList);
    otherViewFilled = true;
}

namespace {

// Rows whose index falls outside list leave the labels untouched.
void showDetails(QTableWidgetItem* item, const QList<ZDQuickScanFileNode*>& list, QLabel* name, QLabel* size,
                 QLabel* source) {
    const int index = recordIndexOf(item);
    if (index < 0 || index >= list.size())
        return;
    const ZDQuickScanFileNode* node = list.at(index);
    name->setText(QStringLiteral("File Name: ") + node->fileName);
    size->setText(QStringLiteral("File Size: ") + node->sizeText);
    source->setText(QStringLiteral("Source Path: ") + node->path);
}

// Decodes a preview, letting the bytes tell the format. A picture whose declared dimensions would
// need an outsized bitmap is not decoded: the file size limit alone does not bound that.
QImage decodePreview(const QByteArray& bytes) {
    // Empty bytes, for example when nothing could be read, give a null image and so the
    // placeholder.
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // size() reads only the header. The product is taken in 64 bits: for example, 20000 × 10000
    // gives 200 million pixels, which is over the 100 million limit and is refused.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > 100ll * 1000 * 1000)
        return QImage();
    return reader.read();
}

} // namespace

// The location is shown even when the preview cannot be decoded.
void Quorvane::ClickimageTypeTabelWidget(QTableWidgetItem* item) {
    const int index = recordIndexOf(item);
    if (index < 0 || index >= imageFileList->size())
        return;
    const ZDQuickScanFileNode* node = imageFileList->at(index);
    ui.filelocation->setText(QStringLiteral("File Location: ") + node->path);
    // The bytes are read through the scanner kept from the scan, bounded by the node's size.
    const QImage image = decodePreview(ReadFoundFileForPreview(scanDiskScanner, node->file, node->size));
    // When the bytes do not decode, the skin's placeholder picture is shown instead.
    if (image.isNull())
        ui.previewImagelab->setPixmap(QPixmap(QStringLiteral(":/Quorvane/Skin/contact.png")));
    else
        ui.previewImagelab->setPixmap(
            QPixmap::fromImage(image.scaled(180, 120, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void Quorvane::ClickVideoTypeTabelWidget(QTableWidgetItem* item) {
    showDetails(item, *videoFileList, ui.VideoFileNamelab, ui.VideoFileSizelab, ui.VideoFileSourcelab);
}

void Quorvane::ClickedAudioTypeTabelWidget(QTableWidgetItem* item) {
    showDetails(item, *audioFileList, ui.AudioFileNamelab, ui.AudioFileSizelab, ui.AudioFileSourcelab);
}

void Quorvane::ClickDocumentTabelWidget(QTableWidgetItem* item) {
    showDetails(item, *documentFileList, ui.DocumentFileNamelab, ui.DocumentFileSizelab,
                ui.DocumentFileSourcelab);
}

void Quorvane::ClickOtherTypeTabelWidget(QTableWidgetItem* item) {
    showDetails(item, *otherFileList, ui.OtherFileNamelab, ui.OtherFileSizelab, ui.OtherFileSourcelab);
}

// Collects copies of the ticked files of all five kinds into a local list, then hands that list to
// the recovery thread. The target is a Quorvane folder inside the chosen directory. Clicks while a
// run is going are ignored.
void Quorvane::ClickRecoveryAction() {
    ensureCardWidgets();
    if (m_recoveryThread->isRunning())
        return;
    const QString dir =
        QFileDialog::getExistingDirectory(this, tr("Open Directory"), QStringLiteral("/home"),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (dir.isEmpty())
        return;
    recoverDir = dir + QStringLiteral("/Quorvane");
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(recoverDir);

    QList<ZDQuickScanFileNode> files;
    // m_pendingRecovery is set only for these five calls; each of them appends its ticks to files,
    // in the order images, video, audio, documents, other.
    m_pendingRecovery = &files;
    RecoverImageAction();
    RecoverVideoAction();
    RecoverAudioAction();
    RecoverDocumentAction();
    RecoverOtherAction();
    // Reset so that the Recover actions do nothing outside this function, since files is a local.
    m_pendingRecovery = nullptr;

    // The worker copies the ticked files; the home button would empty the lists under it, and a
    // second run would race it for names.
    ui.diskScanHomeButton->setEnabled(false);
    ui.recoverDiskButton->setEnabled(false);
    m_stopRecoveryButton->setEnabled(true);
    m_stopRecoveryButton->show();
    // An empty list still starts the thread; recoveryFinishedHandle then restores the buttons as
    // usual.
    m_recoveryThread->setRun(scanDiskScanner, recoverDir, files);
    m_recoveryThread->start();
}

// Restores the buttons that ClickRecoveryAction disabled and shows the thread's summary.
void Quorvane::recoveryFinishedHandle(const QString& summary) {
    m_recoveryThread->wait(); // it has emitted its last signal; let it end before another start
    m_stopRecoveryButton->hide();
    ui.diskScanHomeButton->setEnabled(true);
    ui.recoverDiskButton->setEnabled(true);
    m_recoveryStatusLabel->setText(summary);
}

namespace {

// Adds copies of the ticked rows' files of one kind, in table order, to files.
void queueTickedRows(QList<ZDQuickScanFileNode>* files, const QTableWidget* table,
                     const QList<ZDQuickScanFileNode*>& list) {
    // A null list, the case outside ClickRecoveryAction, queues nothing.
    if (!files)
        return;
    for (int index : tickedRecords(table, list.size()))
        files->append(*list.at(index));
}

} // namespace

// Has an effect only while ClickRecoveryAction has set m_pendingRecovery.
void Quorvane::RecoverImageAction() {
    queueTickedRows(m_pendingRecovery, ui.imageTableWidget, *imageFileList);
}

void Quorvane::RecoverVideoAction() {
    queueTickedRows(m_pendingRecovery, ui.videoTableWidget, *videoFileList);
}

void Quorvane::RecoverAudioAction() {
    queueTickedRows(m_pendingRecovery, ui.AudioTableWidget, *audioFileList);
}

void Quorvane::RecoverDocumentAction() {
    queueTickedRows(m_pendingRecovery, ui.documentTableWidget, *documentFileList);
}

void Quorvane::RecoverOtherAction() {
    queueTickedRows(m_pendingRecovery, ui.OtherTableWidget, *otherFileList);
}
