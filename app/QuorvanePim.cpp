// The window's Mail and Tasks categories: their buttons in the category row, their body frames with a
// table and a detail pane each, and the slots that fill them. The bookmarks share the Tasks frame on a
// tab of their own, since a tenth button does not fit the row.
#include "app/Quorvane.h"

#include "app/TableSetup.h"
#include "backup/PRBBScanThread.h"
#include "viewing/CategoryViews.h"
#include "viewing/PimExport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Nine tiles of 91 pixels across the 849-pixel row, 15 pixels from either edge.
constexpr int kRowLeft = 15;
// Tile i starts at 15 + i × 91; for example, the task tile, i = 8, starts at 743.
constexpr int kTileWidth = 91;

// %1 is the resting picture, and %2 serves both hover and pressed; both are file names in the
// skin's resources.
QString tileStyle(const char* normal, const char* highlighted) {
    return QStringLiteral("QPushButton{background:transparent;\nborder:transparent;\n"
                          "background-image: url(:/Quorvane/Skin/%1);}\n"
                          "QPushButton::hover{background-image: url(:/Quorvane/Skin/%2);}\n"
                          "QPushButton::Pressed{background-image: url(:/Quorvane/Skin/%2);}\n")
        .arg(QLatin1String(normal), QLatin1String(highlighted));
}

// Plain text format keeps a < or & in a record's field from being read as markup.
QLabel* paneLabel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// applyTableSetup runs first; the header sheet set afterwards sets how the header sections look.
QTableWidget* categoryTable(QWidget* parent, const char* name, const QRect& geometry, const QString& style) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(QLatin1String(name));
    table->setGeometry(geometry);
    table->setStyleSheet(style);
    applyTableSetup(table);
    // Made in code, the header would take the frame's skin picture behind its sections and show them
    // dark; the form's tables get a plain header from their header items.
    table->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background-color:white; color:black; border:none; "
        "border-right:1px solid #d8d8d8; border-bottom:1px solid #d8d8d8; padding-left:2px;}"));
    return table;
}

// An empty value gives an empty string, so a missing field leaves neither its caption nor a blank
// line behind.
QString line(const char* caption, const QString& value) {
    return value.isEmpty() ? QString() : QLatin1String(caption) + value + QLatin1Char('\n');
}

} // namespace

// Adds the Mail and Tasks tiles to the category row, builds their frames beside the form's own,
// and creates the three lists that the scan handlers fill. The lists are created at the end of
// this function, so the Click and Scan slots below need it to have run first.
void Quorvane::setupPimViews() {
    m_mailButton = new QPushButton(ui.Resultframe);
    m_mailButton->setObjectName(QStringLiteral("mailButton"));
    m_mailButton->setStyleSheet(tileStyle("mailNom.png", "mailOn.png"));
    m_mailButton->setToolTip(tr("Mail: e-mail and PIN messages"));
    m_taskButton = new QPushButton(ui.Resultframe);
    m_taskButton->setObjectName(QStringLiteral("taskButton"));
    m_taskButton->setStyleSheet(tileStyle("taskNom.png", "taskOn.png"));
    m_taskButton->setToolTip(tr("Tasks and browser bookmarks"));
    // The row keeps its order and its tiles' heights; the tall MMS tile stands 10 pixels higher.
    const QList<QPushButton*> row{ui.ContentButton, ui.ContactButton, ui.messageButton,
                                  ui.noteButton,    ui.calButton,     ui.mmsButton,
                                  ui.callButton,    m_mailButton,     m_taskButton};
    for (int i = 0; i < row.size(); ++i) {
        QPushButton* button = row.at(i);
        const bool tall = button == ui.mmsButton;
        // The tall MMS tile starts at y 0 with height 79; every other tile starts at 10 with
        // height 65.
        button->setGeometry(kRowLeft + i * kTileWidth, tall ? 0 : 10, kTileWidth, tall ? 79 : 65);
    }
    connect(m_mailButton, &QPushButton::clicked, this, &Quorvane::ClickMailAction);
    connect(m_taskButton, &QPushButton::clicked, this, &Quorvane::ClickTaskAction);

    // The body sits under the 80-pixel category row.
    const QRect body(0, 80, 850, 471);
    const QRect table(0, 0, 631, 425);
    // The new frames and tables copy the Notes frame's styles, so they match the form's views.
    const QString frameStyle = ui.NoteFrame->styleSheet();
    const QString tableStyle = ui.noteTableWidget->styleSheet();

    m_mailFrame = new QFrame(ui.centralWidget);
    m_mailFrame->setObjectName(QStringLiteral("MailFrame"));
    m_mailFrame->setStyleSheet(frameStyle);
    m_mailFrame->setFrameShape(QFrame::StyledPanel);
    m_mailFrame->setFrameShadow(QFrame::Raised);
    // With a fixed size, neither frame can be resized by a layout.
    m_mailFrame->setFixedSize(body.size());
    m_mailFrame->setGeometry(body);
    m_mailTable = categoryTable(m_mailFrame, "mailTableWidget", table, tableStyle);
    m_mailHeaderLabel = paneLabel(m_mailFrame, "mailHeaderlab", QRect(640, 10, 201, 170));
    m_mailAttachmentLabel = paneLabel(m_mailFrame, "mailAttachmentlab", QRect(640, 182, 201, 32));
    m_mailBody = new QPlainTextEdit(m_mailFrame);
    m_mailBody->setObjectName(QStringLiteral("mailBodyText"));
    m_mailBody->setGeometry(640, 218, 201, 207);
    m_mailBody->setReadOnly(true);
    m_mailBody->setStyleSheet(QStringLiteral("background:transparent;"));

    m_taskFrame = new QFrame(ui.centralWidget);
    m_taskFrame->setObjectName(QStringLiteral("TaskFrame"));
    m_taskFrame->setStyleSheet(frameStyle);
    m_taskFrame->setFrameShape(QFrame::StyledPanel);
    m_taskFrame->setFrameShadow(QFrame::Raised);
    m_taskFrame->setFixedSize(body.size());
    m_taskFrame->setGeometry(body);
    m_taskTabs = new QTabWidget(m_taskFrame);
    m_taskTabs->setObjectName(QStringLiteral("taskTabWidget"));
    m_taskTabs->setGeometry(0, 0, 850, 435);
    auto* taskPage = new QWidget;
    taskPage->setObjectName(QStringLiteral("taskPage"));
    auto* bookmarkPage = new QWidget;
    bookmarkPage->setObjectName(QStringLiteral("bookmarkPage"));
    m_taskTabs->addTab(taskPage, tr("Tasks"));
    m_taskTabs->addTab(bookmarkPage, tr("Browser Bookmarks"));
    // The tab pages' tables are 400 pixels high to leave room for the tab bar inside the 435-pixel
    // tab widget.
    const QRect tabTable(0, 0, 631, 400);
    m_taskTable = categoryTable(taskPage, "taskTableWidget", tabTable, tableStyle);
    m_taskDetailLabel = paneLabel(taskPage, "taskDetaillab", QRect(640, 10, 201, 390));
    m_bookmarkTable = categoryTable(bookmarkPage, "bookmarkTableWidget", tabTable, tableStyle);
    m_bookmarkDetailLabel = paneLabel(bookmarkPage, "bookmarkDetaillab", QRect(640, 10, 201, 390));
    m_bookmarkDetailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // A click, or the keyboard moving the current row, shows the row's record.
    const auto follow = [this](QTableWidget* t, void (Quorvane::*slot)(QTableWidgetItem*)) {
        connect(t, &QTableWidget::itemClicked, this, slot);
        connect(t, &QTableWidget::currentItemChanged, this,
                [this, slot](QTableWidgetItem* current) { (this->*slot)(current); });
    };
    follow(m_mailTable, &Quorvane::ClickMailTabelWidget);
    follow(m_taskTable, &Quorvane::ClickTaskTabelWidget);
    follow(m_bookmarkTable, &Quorvane::ClickBookmarkTabelWidget);

    // These lists start empty; the scan handlers append to them, and the views read them.
    mailList = new QList<PRBlackBerryMailNode*>();
    taskList = new QList<PRBlackBerryTaskNode*>();
    bookmarkList = new QList<PRBlackBerryBookmarkNode*>();
}

// The table is refilled on each visit, and the detail panes are cleared because no row is chosen
// after the refill.
void Quorvane::ClickMailAction() {
    showBackupBody(m_mailFrame);
    CategoryViews::fillCategoryTable(m_mailTable, *mailList);
    m_mailHeaderLabel->clear();
    m_mailAttachmentLabel->clear();
    m_mailBody->clear();
}

// Both tabs are refilled, whichever of them is showing.
void Quorvane::ClickTaskAction() {
    showBackupBody(m_taskFrame);
    CategoryViews::fillCategoryTable(m_taskTable, *taskList);
    CategoryViews::fillCategoryTable(m_bookmarkTable, *bookmarkList);
    m_taskDetailLabel->clear();
    m_bookmarkDetailLabel->clear();
}

// listIndexOf checks against the list size; a negative index leaves the panes unchanged.
void Quorvane::ClickMailTabelWidget(QTableWidgetItem* item) {
    const int index = CategoryViews::listIndexOf(item, mailList->size());
    if (index < 0)
        return;
    const PRBlackBerryMailNode& mail = *mailList->at(index);
    // trimmed drops the last field's newline, and also leading newlines if no field before them is
    // set.
    m_mailHeaderLabel->setText(
        (line("From: ", PimExport::addressText(mail.from)) + line("To: ", PimExport::addressText(mail.to)) +
         line("Cc: ", PimExport::addressText(mail.cc)) + line("Date: ", mail.dateText) +
         line("Subject: ", mail.subject) + line("Kind: ", mail.kind))
            .trimmed());
    m_mailAttachmentLabel->setText(
        mail.attachments.isEmpty() ? QString()
                                   : tr("Attachments: %1").arg(mail.attachments.join(QLatin1String(", "))));
    m_mailBody->setPlainText(PimExport::readableBody(mail));
}

void Quorvane::ClickTaskTabelWidget(QTableWidgetItem* item) {
    const int index = CategoryViews::listIndexOf(item, taskList->size());
    if (index < 0)
        return;
    const PRBlackBerryTaskNode& task = *taskList->at(index);
    // The title has no caption. The notes follow a blank line, and when they are empty, trimmed
    // removes the trailing newlines.
    m_taskDetailLabel->setText((line("", task.title) + line("Due: ", task.dueText) +
                                line("Status: ", task.status) + line("Priority: ", task.priority) +
                                line("Categories: ", task.categories) + QLatin1Char('\n') + task.notes)
                                   .trimmed());
}

void Quorvane::ClickBookmarkTabelWidget(QTableWidgetItem* item) {
    const int index = CategoryViews::listIndexOf(item, bookmarkList->size());
    if (index < 0)
        return;
    const PRBlackBerryBookmarkNode& bookmark = *bookmarkList->at(index);
    // The name line, then the URL, with no caption on either.
    m_bookmarkDetailLabel->setText((line("", bookmark.name) + bookmark.url).trimmed());
}

// Appending does not refresh the view; the new record shows on the next ClickMailAction.
void Quorvane::ScanMailFileNodeHandle(PRBlackBerryMailNode* node) {
    mailList->append(node);
}
// Shown on the next ClickTaskAction.
void Quorvane::ScanTaskFileNodeHandle(PRBlackBerryTaskNode* node) {
    taskList->append(node);
}
void Quorvane::ScanBookmarkFileNodeHandle(PRBlackBerryBookmarkNode* node) {
    bookmarkList->append(node);
}
