// The window's card side: partition page, card scan, kind views and recovery. The slots read the
// widgets, call the card layer and show what it returns.
#include "app/Quorvane.h"

#include "card/CardImagingThread.h"
#include "card/CardKinds.h"
#include "card/CardRecovery.h"
#include "card/CardRecoveryThread.h"
#include "card/DiskPartitionNode.h"
#include "card/FileTypeCatalogue.h"
#include "card/FormatFileSize.h"
#include "card/FoundFileFilter.h"
#include "card/PartitionListing.h"
#include "card/RecoveryInterfaces.h"
#include "card/RecoveryTarget.h"
#include "card/ZDQuickScanFileNode.h"
#include "card/ZDQuickScanThread.h"
#include "viewing/CategoryViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <array>

using namespace quorvane::card;

namespace {

// Column 0 of every card table keeps the index of the row's record in its list, so that a sorted
// table still shows, previews and recovers the record the row stands for.
constexpr int kRecordIndexRole = Qt::UserRole;
constexpr int kSizeRole = Qt::UserRole + 1;

// Sorts a size column by the byte count, not by the text ("900 bytes" before "1.00 KB").
class SizeTableItem : public QTableWidgetItem {
  public:
    SizeTableItem(const QString& text, quint64 bytes) : QTableWidgetItem(text) {
        setData(kSizeRole, QVariant::fromValue<qulonglong>(bytes));
    }
    bool operator<(const QTableWidgetItem& other) const override {
        return data(kSizeRole).toULongLong() < other.data(kSizeRole).toULongLong();
    }
};

// Index of the record shown in the row of item, or -1 for an item of no table.
int recordIndexOf(const QTableWidgetItem* item) {
    if (!item || !item->tableWidget())
        return -1;
    const QTableWidgetItem* first = item->tableWidget()->item(item->row(), 0);
    bool ok = false;
    const int index = first ? first->data(kRecordIndexRole).toInt(&ok) : -1;
    return ok ? index : -1;
}

// Rows are appended with sorting off (a sorted table would move each row as its cells arrive),
// then sorting comes back on without reordering: the rows stay in list order until the user
// clicks a header.
void beginFill(QTableWidget* table, int columns, int rows) {
    table->setSortingEnabled(false);
    table->setRowCount(0);
    table->setColumnCount(columns);
    // Rows are 23 pixels high whatever the style's font would ask for.
    table->verticalHeader()->setMinimumSectionSize(23);
    table->verticalHeader()->setDefaultSectionSize(23);
    table->setRowCount(rows);
}

void endFill(QTableWidget* table) {
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    table->horizontalHeader()->setSortIndicatorShown(false);
}

// The tables' transparent skin leaves the check boxes without a base to draw on (they show as
// black squares in either state); give the boxes a face of their own, ticked or not.
void styleCheckBoxes(QTableWidget* table) {
    static const char* const kStyled = "quorvaneCheckBoxesStyled";
    if (table->property(kStyled).toBool())
        return;
    table->setProperty(kStyled, true);
    table->setStyleSheet(
        QStringLiteral(
            "QTableWidget{%1}\n"
            "QTableWidget::indicator{width:12px;\nheight:12px;\nbackground:white;\n"
            "border:1px solid #5b6b7a;\nborder-radius:2px;}\n"
            "QTableWidget::indicator:checked{border:1px solid #0e5a63;\n"
            "image:url(:/qt-project.org/styles/commonstyle/images/standardbutton-apply-16.png);}\n")
            .arg(table->styleSheet()));
}

void fillFoundFileTable(QTableWidget* table, const QList<ZDQuickScanFileNode*>& files) {
    styleCheckBoxes(table);
    beginFill(table, int(kFoundFileColumns.size()), files.size());
    for (int c = 0; c < int(kFoundFileColumns.size()); ++c) {
        table->setColumnWidth(c, kFoundFileColumns[size_t(c)].width);
        if (!table->horizontalHeaderItem(c))
            table->setHorizontalHeaderItem(c, new QTableWidgetItem);
        table->horizontalHeaderItem(c)->setText(QString::fromLatin1(kFoundFileColumns[size_t(c)].header));
    }
    for (int r = 0; r < files.size(); ++r) {
        const ZDQuickScanFileNode* node = files.at(r);
        for (int c = 0; c < int(kFoundFileColumns.size()); ++c) {
            const FoundFileColumn& column = kFoundFileColumns[size_t(c)];
            QTableWidgetItem* item = column.sortKey
                                         ? new SizeTableItem(column.text(*node), column.sortKey(*node))
                                         : new QTableWidgetItem(column.text(*node));
            table->setItem(r, c, item);
        }
        // The first column carries the check box and the record's index.
        QTableWidgetItem* first = table->item(r, 0);
        first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
        first->setCheckState(Qt::Unchecked);
        first->setData(kRecordIndexRole, r);
    }
    endFill(table);
}

void fillPartitionTable(QTableWidget* table, const QList<DiskPartitionNode*>& partitions, int selected) {
    beginFill(table, 3, partitions.size());
    table->setColumnWidth(0, 320);
    table->setColumnWidth(1, 145);
    table->setColumnWidth(2, 145);
    for (int r = 0; r < partitions.size(); ++r) {
        const DiskPartitionNode* node = partitions.at(r);
        auto* name = new QTableWidgetItem(node->name);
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
        if (!first)
            break;
        if (first->checkState() != Qt::Checked)
            continue;
        bool ok = false;
        const int index = first->data(kRecordIndexRole).toInt(&ok);
        if (ok && index >= 0 && index < listSize)
            records.append(index);
    }
    return records;
}

QString htmlParagraphs(const QStringList& paragraphs) {
    QString html = QStringLiteral("<html><head/><body>");
    for (const QString& p : paragraphs)
        html += QStringLiteral("<p>") + p.toHtmlEscaped() + QStringLiteral("</p>");
    return html + QStringLiteral("</body></html>");
}

QString engineErrorText(IRecoveryLib* lib) {
    if (!lib)
        return QString();
    char16_t buffer[512] = {};
    uint32_t length = 512;
    if (lib->GetLastErrorText(buffer, &length) != 0)
        return QString();
    int units = 0;
    while (units < 511 && buffer[units] != 0)
        ++units;
    return QString::fromUtf16(buffer, units).trimmed();
}

constexpr const char* kWaitingTextProperty = "quorvaneWaitingText";

// A pill in the colours of the page's scan button, with its text written out.
QPushButton* makePillButton(const QString& text, QWidget* parent, const char* objectName,
                            const QRect& geometry) {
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

// The window's widgets and members for one kind of found file, in the order of kCardKinds.
struct CardKindView {
    const CardKindRow* row;
    QPushButton* button;
    QFrame* frame;
    QTableWidget* table;
    QList<ZDQuickScanFileNode*>* list;
    bool* filled;
    QLabel* name; // detail labels; null for images, which show a location and a preview instead
    QLabel* size;
    QLabel* source;
    void (Quorvane::*collect)(ZDQuickScanFileNode* node);
    QCheckBox* tickAll;
};

std::array<CardKindView, 5> cardKindViews(Quorvane* w) {
    Ui::QuorvaneClass& ui = w->ui;
    const std::array<CardKindView, 5> views = {{
        {&kCardKinds[0], ui.imageButton, ui.ImageFrame, ui.imageTableWidget, w->imageFileList,
         &w->imageViewFilled, nullptr, nullptr, nullptr, &Quorvane::ScanQuickImageFileNodeHandle,
         ui.checkBox_Image},
        {&kCardKinds[1], ui.videoButton, ui.VideoFrame, ui.videoTableWidget, w->videoFileList,
         &w->videoViewFilled, ui.VideoFileNamelab, ui.VideoFileSizelab, ui.VideoFileSourcelab,
         &Quorvane::ScanQuickVideoFileNodeHandle, ui.checkBox_Video},
        {&kCardKinds[2], ui.audioButton, ui.AudioFrame, ui.AudioTableWidget, w->audioFileList,
         &w->audioViewFilled, ui.AudioFileNamelab, ui.AudioFileSizelab, ui.AudioFileSourcelab,
         &Quorvane::ScanQuickAudioFileNodeHandle, ui.checkBox_Audio},
        {&kCardKinds[3], ui.documentButton, ui.documentFrame, ui.documentTableWidget, w->documentFileList,
         &w->documentViewFilled, ui.DocumentFileNamelab, ui.DocumentFileSizelab, ui.DocumentFileSourcelab,
         &Quorvane::ScanQuickDocumentFileNodeHandle, ui.checkBox_Document},
        {&kCardKinds[4], ui.otherButton, ui.OtherFrame, ui.OtherTableWidget, w->otherFileList,
         &w->otherViewFilled, ui.OtherFileNamelab, ui.OtherFileSizelab, ui.OtherFileSourcelab,
         &Quorvane::ScanQuickDiskFileNodeHandle, ui.checkBox_Other},
    }};
    return views;
}

CardKindView cardKindView(Quorvane* w, FoundFileKind kind) {
    for (const CardKindView& view : cardKindViews(w))
        if (view.row->kind == kind)
            return view;
    return cardKindViews(w).back();
}

// The card page's buttons that lead away from a scan or into its results.
void setCardButtonsEnabled(Quorvane* w, bool enabled) {
    w->ui.diskScanHomeButton->setEnabled(enabled);
    w->ui.recoverDiskButton->setEnabled(enabled);
    for (const CardKindView& view : cardKindViews(w))
        view.button->setEnabled(enabled);
}

// Sets the boxes of rows at once: one repaint instead of one change announced per row.
void setTicks(QTableWidget* table, const QList<int>& rows, Qt::CheckState state) {
    QAbstractItemModel* model = table->model();
    const bool blocked = model->blockSignals(true);
    for (int r : rows)
        if (QTableWidgetItem* first = table->item(r, 0))
            first->setCheckState(state);
    model->blockSignals(blocked);
    table->viewport()->update();
}

QList<int> shownRows(const QTableWidget* table) {
    QList<int> rows;
    for (int r = 0; r < table->rowCount(); ++r)
        if (!table->isRowHidden(r))
            rows.append(r);
    return rows;
}

// The tick-all box is ticked when every row shown is, and there is one.
void showTickAllState(const CardKindView& view) {
    const QList<int> rows = shownRows(view.table);
    bool all = !rows.isEmpty();
    for (int r : rows)
        all = all && view.table->item(r, 0) && view.table->item(r, 0)->checkState() == Qt::Checked;
    view.tickAll->setChecked(all);
}

// Space ticks every selected row (or unticks them when all are ticked), not only the current one.
class SpaceTicksSelection : public QObject {
  public:
    SpaceTicksSelection(QTableWidget* table, std::function<void()> changed)
        : QObject(table), m_table(table), m_changed(std::move(changed)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
            return false;
        QList<int> rows;
        for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
            rows.append(index.row());
        if (rows.isEmpty())
            return false;
        bool allTicked = true;
        for (int r : rows)
            allTicked = allTicked && m_table->item(r, 0) && m_table->item(r, 0)->checkState() == Qt::Checked;
        setTicks(m_table, rows, allTicked ? Qt::Unchecked : Qt::Checked);
        m_changed();
        return true;
    }

  private:
    QTableWidget* m_table;
    std::function<void()> m_changed;
};

QString kindFilesText(const CardKindRow& row) {
    return QString::fromLatin1(row.name);
}

} // namespace

void Quorvane::ensureKindTools() {
    for (const CardKindView& view : cardKindViews(this)) {
        const QString kind = kindFilesText(*view.row);
        auto* name = new QLineEdit(view.frame);
        name->setObjectName(kind + QStringLiteral("NameFilter"));
        name->setGeometry(400, 104, 190, 24);
        name->setPlaceholderText(tr("Filter by name"));
        name->setClearButtonEnabled(true);
        name->setToolTip(tr("Show only the files whose name holds this text"));
        name->show();
        auto* size = new QSpinBox(view.frame);
        size->setObjectName(kind + QStringLiteral("MinimumSize"));
        size->setGeometry(600, 104, 180, 24);
        size->setRange(0, 1000 * 1000 * 1000);
        size->setPrefix(tr("At least "));
        size->setSuffix(tr(" KB"));
        size->setToolTip(tr("Show only the files of at least this size"));
        size->show();
        auto* empty = new QLabel(view.frame);
        empty->setObjectName(kind + QStringLiteral("Emptylab"));
        empty->setGeometry(0, 170, 851, 40);
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("background: transparent;\nfont: 75 10pt \"Lucida Bright\";"));
        empty->setAttribute(Qt::WA_TransparentForMouseEvents);
        empty->hide();

        const FoundFileKind kindId = view.row->kind;
        connect(name, &QLineEdit::textChanged, this, [this, kindId] { applyKindFilter(kindId); });
        connect(size, QOverload<int>::of(&QSpinBox::valueChanged), this,
                [this, kindId] { applyKindFilter(kindId); });
        view.tickAll->setToolTip(tr("Tick or untick every file shown"));
        // The same face as the rows' boxes below it, and above the header it sits on.
        view.tickAll->setStyleSheet(
            view.tickAll->styleSheet() +
            QStringLiteral(
                "\nQCheckBox::indicator{width:12px;\nheight:12px;\nbackground:white;\n"
                "border:1px solid #5b6b7a;\nborder-radius:2px;}\n"
                "QCheckBox::indicator:checked{border:1px solid #0e5a63;\n"
                "image:url(:/qt-project.org/styles/commonstyle/images/standardbutton-apply-16.png);}"));
        view.tickAll->raise();
        connect(view.tickAll, &QCheckBox::clicked, this, [this, kindId](bool ticked) {
            const CardKindView v = cardKindView(this, kindId);
            setTicks(v.table, shownRows(v.table), ticked ? Qt::Checked : Qt::Unchecked);
            showTickAllState(v);
        });
        connect(view.table, &QTableWidget::itemChanged, this,
                [this, kindId] { showTickAllState(cardKindView(this, kindId)); });
        view.table->installEventFilter(new SpaceTicksSelection(
            view.table, [this, kindId] { showTickAllState(cardKindView(this, kindId)); }));
    }
}

void Quorvane::applyKindFilter(FoundFileKind kind) {
    const CardKindView view = cardKindView(this, kind);
    const QString kindName = kindFilesText(*view.row);
    FoundFileFilter filter;
    if (auto* name = view.frame->findChild<QLineEdit*>(kindName + QStringLiteral("NameFilter")))
        filter.name = name->text().trimmed();
    if (auto* size = view.frame->findChild<QSpinBox*>(kindName + QStringLiteral("MinimumSize")))
        filter.minimumBytes = quint64(size->value()) * 1024;
    int shown = 0;
    for (int r = 0; r < view.table->rowCount(); ++r) {
        const int index = recordIndexOf(view.table->item(r, 0));
        const bool takes = index >= 0 && index < view.list->size() && filter.takes(*view.list->at(index));
        view.table->setRowHidden(r, !takes);
        shown += takes ? 1 : 0;
    }
    if (auto* empty = view.frame->findChild<QLabel*>(kindName + QStringLiteral("Emptylab"))) {
        empty->setText(view.table->rowCount() == 0 ? tr("No %1 files were found in this scan.").arg(kindName)
                                                   : tr("No %1 file matches the filter.").arg(kindName));
        empty->setVisible(shown == 0);
    }
    showTickAllState(view);
}

void Quorvane::ensureCardWidgets() {
    if (m_openDiskImageButton)
        return;
    m_openDiskImageButton = makePillButton(tr("Open disk image..."), ui.disklistFrame, "openDiskImageButton",
                                           QRect(560, 530, 130, 24));
    m_openDiskImageButton->setToolTip(tr("Add a disk image of a card (a copy made with dd) to the list"));
    m_openDiskImageButton->show();
    connect(m_openDiskImageButton, &QPushButton::clicked, this, &Quorvane::OpenDiskImageAction);

    // A failing card is best copied once, then scanned as an image.
    m_saveCardImageButton = makePillButton(tr("Save card image..."), ui.disklistFrame, "saveCardImageButton",
                                           QRect(420, 530, 130, 24));
    m_saveCardImageButton->setToolTip(
        tr("Copy the chosen partition into an image file first, reading what fails again sector by sector; "
           "then scan the image instead of the card"));
    m_saveCardImageButton->show();
    connect(m_saveCardImageButton, &QPushButton::clicked, this, &Quorvane::SaveCardImageAction);
    m_imagingProgressBar = new QProgressBar(ui.disklistFrame_2);
    m_imagingProgressBar->setObjectName(QStringLiteral("imagingProgressBar"));
    m_imagingProgressBar->setGeometry(40, 412, 640, 18);
    m_imagingProgressBar->setRange(0, 100);
    m_imagingProgressBar->hide();
    m_stopImagingButton =
        makePillButton(tr("Stop"), ui.disklistFrame_2, "stopImagingButton", QRect(700, 409, 80, 24));
    m_stopImagingButton->setToolTip(tr("Stop copying; saving to the same file again goes on from here"));
    m_stopImagingButton->hide();
    m_imagingThread = new CardImagingThread(this);
    connect(m_imagingThread, &CardImagingThread::imagingProgress, this,
            [this](const QString& text, int percent) {
                m_diskListStatusLabel->setText(text);
                m_imagingProgressBar->setValue(percent);
            });
    connect(m_imagingThread, &CardImagingThread::imagingFinished, this, &Quorvane::imagingFinishedHandle);
    connect(m_stopImagingButton, &QPushButton::clicked, this, [this] {
        m_imagingThread->requestStop();
        m_stopImagingButton->setEnabled(false);
    });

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
    m_stopRecoveryButton->hide();

    m_recoveryThread = new CardRecoveryThread(this);
    connect(m_recoveryThread, &CardRecoveryThread::recoveryProgress, m_recoveryStatusLabel, &QLabel::setText);
    connect(m_recoveryThread, &CardRecoveryThread::recoveryFinished, this, &Quorvane::recoveryFinishedHandle);
    connect(m_stopRecoveryButton, &QPushButton::clicked, this, [this] {
        m_recoveryThread->requestStop();
        m_stopRecoveryButton->setEnabled(false);
    });

    m_scanProgressLabel = new QLabel(ui.diskScanFrame);
    m_scanProgressLabel->setObjectName(QStringLiteral("scanProgresslab"));
    m_scanProgressLabel->setGeometry(80, 30, 680, 44);
    m_scanProgressLabel->setWordWrap(true);
    m_scanProgressLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scanProgressLabel->setStyleSheet(
        QStringLiteral("background: transparent;\nfont: 75 10pt \"Lucida Bright\";"));
    m_scanProgressLabel->show();

    ensureKindTools();

    // The scan screen's waiting text is replaced when a scan cannot start; keep the original.
    ui.label_14->setProperty(kWaitingTextProperty, ui.label_14->text());
}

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
    m_openDiskImageButton->setEnabled(m_recoveryLib != nullptr);
    if (!m_recoveryLib)
        m_diskListStatusLabel->setText(
            tr("The recovery engine could not be loaded: no card or disk image can be listed."));
    else if (partitionList->isEmpty())
        m_diskListStatusLabel->setText(
            tr("No memory card was found. Put the card into a card reader and open Memory Card Recovery "
               "again, or add a copy of the card with \"Open disk image...\"."));
    else
        m_diskListStatusLabel->clear();
}

void Quorvane::OpenDiskImageAction() {
    if (!m_recoveryLib)
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open disk image"), dialogFolder(),
        tr("Disk images (*.img *.dd *.raw *.bin *.iso *.dmg *.001);;All files (*)"));
    if (path.isEmpty())
        return;
    rememberFolder(QFileInfo(path).absolutePath());
    addDiskImageToList(path);
}

bool Quorvane::addDiskImageToList(const QString& path) {
    int added = 0;
    if (m_recoveryLib->AddDiskImage(path.toUtf8().constData(), &added) != 0) {
        const QString reason = engineErrorText(m_recoveryLib);
        m_diskListStatusLabel->setText(reason.isEmpty()
                                           ? tr("%1 could not be opened as a disk image.").arg(path)
                                           : tr("%1 could not be opened: %2").arg(path, reason));
        return false;
    }
    // The engine appends the image's partitions to its list; take the whole table again.
    int count = 0;
    m_recoveryLib->GetPartitionList(m_partitionTable, &count);
    m_partitionTable[kPartitionTableSize - 1] = nullptr;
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
        return true;
    }
    m_diskListStatusLabel->setText(tr("No partition that can be scanned was found in %1.").arg(path));
    return false;
}

IDiskPartition* Quorvane::chosenPartition() const {
    const DiskPartitionNode* chosen = selectedPartition >= 0 && selectedPartition < partitionList->size()
                                          ? partitionList->at(selectedPartition)
                                          : nullptr;
    if (chosen && chosen->libraryIndex >= 0 && chosen->libraryIndex < kPartitionTableSize)
        return m_partitionTable[chosen->libraryIndex];
    return nullptr;
}

void Quorvane::SaveCardImageAction() {
    ensureCardWidgets();
    if (m_imagingThread->isRunning())
        return;
    IDiskPartition* partition = chosenPartition();
    if (!partition) {
        m_diskListStatusLabel->setText(tr("Click the row of the card to save first."));
        return;
    }
    quint64 offset = 0;
    uint64_t size = 0;
    const QString source = PartitionSourcePath(partition, &offset);
    if (source.isEmpty() || partition->GetSize(&size) != 0) {
        m_diskListStatusLabel->setText(tr("The engine does not say where this partition is read from."));
        return;
    }
    // Overwriting is decided by the copier: an image with its map goes on, any other file is kept.
    const QString imagePath = QFileDialog::getSaveFileName(
        this, tr("Save card image"), QStringLiteral("/home/card.img"),
        tr("Disk images (*.img);;All files (*)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (imagePath.isEmpty())
        return;
    const QString refusal = RecoveryTargetRefusal(source, QFileInfo(imagePath).absolutePath());
    if (!refusal.isEmpty()) {
        m_diskListStatusLabel->setText(refusal);
        return;
    }
    QString error;
    std::shared_ptr<const recovery::ByteSource> bytes = OpenPartitionSource(source, offset, size, &error);
    if (!bytes) {
        m_diskListStatusLabel->setText(tr("The card could not be read: %1").arg(error));
        return;
    }
    m_saveCardImageButton->setEnabled(false);
    ui.scanDiskButton->setEnabled(false);
    m_imagingProgressBar->setValue(0);
    m_imagingProgressBar->show();
    m_stopImagingButton->setEnabled(true);
    m_stopImagingButton->show();
    m_diskListStatusLabel->setText(tr("Copying %1...").arg(source));
    m_imagingThread->setRun(bytes, imagePath);
    m_imagingThread->start();
}

void Quorvane::imagingFinishedHandle(const QString& summary, const QString& imagePath, bool usable) {
    m_imagingThread->wait(); // it has emitted its last signal
    m_stopImagingButton->hide();
    m_imagingProgressBar->hide();
    m_saveCardImageButton->setEnabled(true);
    ui.scanDiskButton->setEnabled(true);
    // The saved image joins the list, chosen, ready to scan instead of the card.
    if (usable && addDiskImageToList(imagePath))
        m_diskListStatusLabel->setText(summary + QLatin1Char(' ') + m_diskListStatusLabel->text());
    else
        m_diskListStatusLabel->setText(summary);
}

void Quorvane::ClickDeleteDiskTabelWidget(QTableWidgetItem* item) {
    if (!item)
        return;
    selectedPartition = recordIndexOf(item);
}

void Quorvane::ScanBlackBerryMemoryCardAction() {
    ensureCardWidgets();
    const DiskPartitionNode* chosen = selectedPartition >= 0 && selectedPartition < partitionList->size()
                                          ? partitionList->at(selectedPartition)
                                          : nullptr;
    IDiskPartition* partition = nullptr;
    if (chosen && chosen->libraryIndex >= 0 && chosen->libraryIndex < kPartitionTableSize)
        partition = m_partitionTable[chosen->libraryIndex];
    // Without a partition there is nothing to scan: the user stays where the choice is made.
    if (!partition) {
        m_diskListStatusLabel->setText(tr("Choose a partition first"));
        return;
    }

    showPage(ui.diskResultframe);
    ui.ScanFrame->hide();
    showCardBody(ui.diskScanFrame);
    setCardButtonsEnabled(this, false);
    ui.label_14->setText(ui.label_14->property(kWaitingTextProperty).toString());
    ui.allfilecountlab->setText(QStringLiteral("0"));
    ui.allfileSizelab->setText(QStringLiteral("0KB"));
    ui.diskProgressBar->setValue(0);
    m_recoveryStatusLabel->clear();
    m_scanProgressLabel->clear();

    // Nothing can start: say why on the scan screen and let the user go home.
    auto cannotStart = [this](const QStringList& why) {
        ui.label_14->setText(htmlParagraphs(why));
        ui.diskScanHomeButton->setEnabled(true);
    };

    if (!m_recoveryLib) {
        cannotStart({tr("The recovery engine could not be loaded, so the card cannot be read.")});
        return;
    }
    int reserved = 0;
    IDiskScanner* scanner = nullptr;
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
    scanDiskScanner = scanner;
    m_scannedSource = PartitionSourcePath(partition);

    // Connected on every start; unique connections keep each pair to one copy.
    connect(quickScanThread, &ZDQuickScanThread::singalDiskProgress, this,
            &Quorvane::singalDiskFileProgressHandle, Qt::UniqueConnection);
    connect(quickScanThread, &ZDQuickScanThread::signalDiskFinish, this, &Quorvane::signalDiskFinishHandle,
            Qt::UniqueConnection);
    for (const CardKindView& view : cardKindViews(this))
        connect(quickScanThread, view.row->found, this, view.collect, Qt::UniqueConnection);

    scanner->Prepare();
    // The previous run emits its finish just before returning from run(); a thread still on its
    // way out would ignore start().
    quickScanThread->wait();
    quickScanThread->scanner = scanner;
    quickScanThread->partition = partition;
    quickScanThread->clearStop();

    // No file types are asked for: the engine then reports every file it finds, and each lands in
    // exactly one kind, "other" taking what no other kind claims. Asking for the catalogue would hide
    // the files no kind names (a .txt, a name without extension) from the views altogether.
    IScanParam* param = nullptr;
    if (scanner->GetScanParam(&param) == 0 && param)
        param->SetScanMode(2);
    const bool hasFileSystem = chosen->fileSystemName != FileSystemName(kFsUnknown) &&
                               chosen->fileSystemName != FileSystemName(kFsUnallocated);
    m_scanClock.start();
    m_scanEstimate.start(chosen->size, hasFileSystem, 0);
    updateScanProgressLine();
    quickScanThread->start(QThread::InheritPriority);
    updateTimer->start(1000);
}

void Quorvane::AddFileTypeToScan(IScanParam* param) {
    AddRequestCatalogue(param);
}

void Quorvane::singalDiskFileProgressHandle(int value) {
    ui.diskProgressBar->setValue(value);
    if (m_scanClock.isValid()) {
        m_scanEstimate.progress(value, m_scanClock.elapsed());
        updateScanProgressLine();
    }
}

void Quorvane::updateScanProgressLine() {
    if (m_scanProgressLabel && m_scanClock.isValid())
        m_scanProgressLabel->setText(m_scanEstimate.line(foundFileCount, m_scanClock.elapsed()));
}

void Quorvane::collectFoundFile(FoundFileKind kind, ZDQuickScanFileNode* node) {
    ++foundFileCount;
    foundFileBytes += node->size;
    cardKindView(this, kind).list->append(node);
}

void Quorvane::ScanQuickImageFileNodeHandle(ZDQuickScanFileNode* node) {
    collectFoundFile(FoundFileKind::Image, node);
}

void Quorvane::ScanQuickVideoFileNodeHandle(ZDQuickScanFileNode* node) {
    collectFoundFile(FoundFileKind::Video, node);
}

void Quorvane::ScanQuickAudioFileNodeHandle(ZDQuickScanFileNode* node) {
    collectFoundFile(FoundFileKind::Audio, node);
}

void Quorvane::ScanQuickDocumentFileNodeHandle(ZDQuickScanFileNode* node) {
    collectFoundFile(FoundFileKind::Document, node);
}

void Quorvane::ScanQuickDiskFileNodeHandle(ZDQuickScanFileNode* node) {
    collectFoundFile(FoundFileKind::Other, node);
}

void Quorvane::TimerUpdate() {
    ui.allfilecountlab->setText(QString::number(foundFileCount));
    ui.allfileSizelab->setText(FormatFileSizeText(foundFileBytes));
    updateScanProgressLine();
}

void Quorvane::signalDiskFinishHandle() {
    if (updateTimer->isActive())
        updateTimer->stop();
    setCardButtonsEnabled(this, true);
    ui.diskProgressBar->setValue(0);
    m_scanClock.invalidate();
    // A stopped scan shows what it found so far; the line says that there may be more.
    if (quickScanThread->stop && m_recoveryStatusLabel)
        m_recoveryStatusLabel->setText(
            foundFileCount == 1
                ? tr("Scan stopped: 1 file was found before stopping.")
                : tr("Scan stopped: %1 files were found before stopping.").arg(foundFileCount));
    ClickImageAction();
}

void Quorvane::ClickScanStopAction() {
    quickScanThread->requestStop();
}

void Quorvane::ClickdiskScanHomeAction() {
    showPage(ui.Welcomeframe);
    showBackupBody(nullptr);
    showCardBody(nullptr);
    centreWindow();
    foundFileCount = 0;
    foundFileBytes = 0;
    qDeleteAll(*partitionList);
    partitionList->clear();
    // Rows stand for list entries: the tables are emptied together with the lists, and the details
    // of a file that is gone are cleared.
    for (const CardKindView& view : cardKindViews(this)) {
        *view.filled = false;
        view.table->setRowCount(0);
        qDeleteAll(*view.list);
        view.list->clear();
        for (QLabel* label : {view.name, view.size, view.source})
            if (label)
                label->clear();
    }
    ui.filelocation->clear();
    ui.previewImagelab->clear();
    if (m_recoveryStatusLabel)
        m_recoveryStatusLabel->clear();
}

void Quorvane::showKindView(FoundFileKind kind) {
    const CardKindView view = cardKindView(this, kind);
    showCardBody(view.frame);
    if (*view.filled)
        return;
    fillFoundFileTable(view.table, *view.list);
    *view.filled = true;
    ensureCardWidgets();
    applyKindFilter(kind);
}

void Quorvane::ClickImageAction() {
    showKindView(FoundFileKind::Image);
}

void Quorvane::ClickVideoAction() {
    showKindView(FoundFileKind::Video);
}

void Quorvane::ClickAudioAction() {
    showKindView(FoundFileKind::Audio);
}

void Quorvane::ClickDocumentAction() {
    showKindView(FoundFileKind::Document);
}

void Quorvane::ClickOtherAction() {
    showKindView(FoundFileKind::Other);
}

namespace {

void showDetails(QTableWidgetItem* item, const CardKindView& view) {
    const int index = recordIndexOf(item);
    if (index < 0 || index >= view.list->size() || !view.name)
        return;
    const ZDQuickScanFileNode* node = view.list->at(index);
    view.name->setText(QStringLiteral("File Name: ") + node->fileName);
    view.size->setText(QStringLiteral("File Size: ") + node->sizeText);
    view.source->setText(QStringLiteral("Source Path: ") + node->path);
}

} // namespace

void Quorvane::ClickimageTypeTabelWidget(QTableWidgetItem* item) {
    const int index = recordIndexOf(item);
    if (index < 0 || index >= imageFileList->size())
        return;
    const ZDQuickScanFileNode* node = imageFileList->at(index);
    ui.filelocation->setText(QStringLiteral("File Location: ") + node->path);
    const QImage image =
        CategoryViews::decodePicture(ReadFoundFileForPreview(scanDiskScanner, node->file, node->size));
    if (image.isNull())
        ui.previewImagelab->setPixmap(QPixmap(QStringLiteral(":/Quorvane/Skin/contact.png")));
    else
        ui.previewImagelab->setPixmap(QPixmap::fromImage(CategoryViews::fitPicture(image, QSize(180, 120))));
}

void Quorvane::ClickVideoTypeTabelWidget(QTableWidgetItem* item) {
    showDetails(item, cardKindView(this, FoundFileKind::Video));
}

void Quorvane::ClickedAudioTypeTabelWidget(QTableWidgetItem* item) {
    showDetails(item, cardKindView(this, FoundFileKind::Audio));
}

void Quorvane::ClickDocumentTabelWidget(QTableWidgetItem* item) {
    showDetails(item, cardKindView(this, FoundFileKind::Document));
}

void Quorvane::ClickOtherTypeTabelWidget(QTableWidgetItem* item) {
    showDetails(item, cardKindView(this, FoundFileKind::Other));
}

void Quorvane::ClickRecoveryAction() {
    ensureCardWidgets();
    if (m_recoveryThread->isRunning())
        return;
    bool anyTicked = false;
    for (const CardKindView& view : cardKindViews(this))
        anyTicked = anyTicked || !tickedRecords(view.table, view.list->size()).isEmpty();
    if (!anyTicked) {
        m_recoveryStatusLabel->setText(tr("Tick the files to recover"));
        return;
    }
    const QString dir =
        QFileDialog::getExistingDirectory(this, tr("Recover to folder"), dialogFolder(),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (dir.isEmpty())
        return;
    rememberFolder(dir);
    // Writing onto the card being scanned would overwrite the deleted files themselves.
    const QString refusal = RecoveryTargetRefusal(m_scannedSource, dir);
    if (!refusal.isEmpty()) {
        m_recoveryStatusLabel->setText(refusal);
        return;
    }
    recoverDir = dir + QStringLiteral("/Quorvane");
    QDir().mkpath(recoverDir);

    QList<ZDQuickScanFileNode> files;
    m_pendingRecovery = &files;
    RecoverImageAction();
    RecoverVideoAction();
    RecoverAudioAction();
    RecoverDocumentAction();
    RecoverOtherAction();
    m_pendingRecovery = nullptr;

    // The worker copies the ticked files; the home button would empty the lists under it, and a
    // second run would race it for names.
    ui.diskScanHomeButton->setEnabled(false);
    ui.recoverDiskButton->setEnabled(false);
    m_stopRecoveryButton->setEnabled(true);
    m_stopRecoveryButton->show();
    m_recoveryThread->setRun(scanDiskScanner, recoverDir, files);
    m_recoveryThread->setSource(m_scannedSource);
    m_recoveryThread->start();
}

void Quorvane::recoveryFinishedHandle(const QString& summary) {
    m_recoveryThread->wait(); // it has emitted its last signal; let it end before another start
    m_stopRecoveryButton->hide();
    ui.diskScanHomeButton->setEnabled(true);
    ui.recoverDiskButton->setEnabled(true);
    m_recoveryStatusLabel->setText(summary);
}

namespace {

// Adds copies of the ticked rows' files of one kind, in table order, to files.
void queueTickedRows(QList<ZDQuickScanFileNode>* files, const CardKindView& view) {
    if (!files)
        return;
    for (int index : tickedRecords(view.table, view.list->size()))
        files->append(*view.list->at(index));
}

} // namespace

void Quorvane::RecoverImageAction() {
    queueTickedRows(m_pendingRecovery, cardKindView(this, FoundFileKind::Image));
}

void Quorvane::RecoverVideoAction() {
    queueTickedRows(m_pendingRecovery, cardKindView(this, FoundFileKind::Video));
}

void Quorvane::RecoverAudioAction() {
    queueTickedRows(m_pendingRecovery, cardKindView(this, FoundFileKind::Audio));
}

void Quorvane::RecoverDocumentAction() {
    queueTickedRows(m_pendingRecovery, cardKindView(this, FoundFileKind::Document));
}

void Quorvane::RecoverOtherAction() {
    queueTickedRows(m_pendingRecovery, cardKindView(this, FoundFileKind::Other));
}
