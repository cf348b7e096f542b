#include "viewing/CategoryViews.h"

#include <QHeaderView>
#include <QTableWidget>

namespace CategoryViews {

namespace {

constexpr int kRowHeight = 23;

template <typename Node, size_t N>
void fillFromList(QTableWidget* table, const QList<Node*>& list, const QVector<int>& widths,
                  QString Node::*const (&fields)[N]) {
    fillTable(table, widths, list.size(), [&](int row, int column) -> QString {
        const QString Node::*field = fields[column];
        return field ? list.at(row)->*field : QString("");
    });
}

} // namespace

void fillTable(QTableWidget* table, const QVector<int>& columnWidths, int rowCount,
               const std::function<QString(int row, int column)>& cell) {
    // With sorting on, every item set would move its row at once and rows would no longer match
    // the list; it goes back on below.
    const bool sortable = table->isSortingEnabled();
    const bool indicatorShown = table->horizontalHeader()->isSortIndicatorShown();
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->clearContents();
    table->setRowCount(0);
    table->setColumnCount(columnWidths.size());
    for (int column = 0; column < columnWidths.size(); ++column)
        table->setColumnWidth(column, columnWidths.at(column));
    // One default for all rows is much cheaper than a height per row, and gives the same rows.
    table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setRowCount(rowCount);
    // Each item set would announce its own change to the view, which costs more than the item itself
    // for a large list; the rows are all new and the view repaints as a whole below.
    QAbstractItemModel* model = table->model();
    const bool signalsWereBlocked = model->blockSignals(true);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnWidths.size(); ++column) {
            auto* item = new QTableWidgetItem(cell(row, column));
            item->setData(kListIndexRole, row);
            table->setItem(row, column, item);
        }
    }
    model->blockSignals(signalsWereBlocked);
    if (sortable) {
        // No sort column: switching sorting on keeps the list order until a header is clicked.
        table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        table->setSortingEnabled(true);
        table->horizontalHeader()->setSortIndicatorShown(indicatorShown);
    }
    table->setUpdatesEnabled(true);
    table->viewport()->update();
}

void fillContactTable(QTableWidget* table, const QList<PRBlackBerryContactNode*>& list) {
    using N = PRBlackBerryContactNode;
    QString N::*const fields[] = {&N::name, &N::email, &N::workPhone};
    fillFromList(table, list, {195, 210, 210}, fields);
}

void fillCallTable(QTableWidget* table, const QList<PRBlackBerryCallNode*>& list) {
    using N = PRBlackBerryCallNode;
    QString N::*const fields[] = {&N::name, &N::phoneNumber, &N::callType};
    fillFromList(table, list, {195, 195, 220}, fields);
}

void fillMessageTable(QTableWidget* table, const QList<PRBlackBerrySMSMessageNode*>& list) {
    using N = PRBlackBerrySMSMessageNode;
    // The first column ("Name") has no field behind it and stays empty.
    QString N::*const fields[] = {nullptr, &N::phoneNumber, &N::content};
    fillFromList(table, list, {145, 145, 320}, fields);
}

void fillMmsTable(QTableWidget* table, const QList<PRBlackBerryMMSMessageNode*>& list) {
    using N = PRBlackBerryMMSMessageNode;
    QString N::*const fields[] = {&N::number, &N::phoneNumber, &N::contentDataName};
    fillFromList(table, list, {195, 195, 220}, fields);
}

void fillNoteTable(QTableWidget* table, const QList<PRBlackBerryNoteNode*>& list) {
    using N = PRBlackBerryNoteNode;
    QString N::*const fields[] = {&N::title, &N::content};
    fillFromList(table, list, {290, 320}, fields);
}

void fillCalendarTable(QTableWidget* table, const QList<PRBlackBerryCalenderNode*>& list) {
    using N = PRBlackBerryCalenderNode;
    QString N::*const fields[] = {&N::subject, &N::information};
    fillFromList(table, list, {290, 320}, fields);
}

void fillContentTable(QTableWidget* table, const QList<PRBlackBerryContentNode*>& list) {
    using N = PRBlackBerryContentNode;
    QString N::*const fields[] = {&N::fileName, &N::fileSizeText};
    fillFromList(table, list, {465, 145}, fields);
}

int listIndexOf(const QTableWidgetItem* item, int listSize) {
    if (!item)
        return -1;
    bool ok = false;
    const int index = item->data(kListIndexRole).toInt(&ok);
    if (!ok || index < 0 || index >= listSize)
        return -1;
    return index;
}

ContactPane contactPane(const PRBlackBerryContactNode& contact) {
    ContactPane pane;
    pane.name = contact.name;
    pane.title = contact.title;
    pane.company = contact.company;
    pane.homePhone = "Home Phone: " + contact.homePhone;
    pane.workPhone = "Work Phone: " + contact.workPhone;
    pane.mobilePhone = "Mobile Phone: " + contact.mobilePhone;
    pane.email = "Email: " + contact.email;
    pane.pinNumber = "PinNumber: " + contact.pinNumber;
    pane.homePage = "HomePage: " + contact.homePage;
    pane.address = "Address: " + contact.address + contact.address2 + contact.address3 + contact.address4 +
                   contact.address5;
    pane.birthday = "Birthday: " + contact.birthday;
    pane.note = "Note: " + contact.note;
    return pane;
}

QImage contactPicture(const PRBlackBerryContactNode& contact) {
    if (contact.photo.isNull())
        return QImage(":/Quorvane/Skin/contact.png");
    return contact.photo.scaled(130, 100, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool isPreviewedImage(const QString& fileName) {
    const int dot = fileName.lastIndexOf('.');
    if (dot < 0)
        return false;
    const QString extension = fileName.mid(dot + 1).toLower();
    return extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "tiff" ||
           extension == "tif";
}

QImage contentPreview(const PRBlackBerryContentNode& content) {
    if (!isPreviewedImage(content.fileName))
        return QImage(":/Quorvane/Skin/documentImg.png");
    const QImage image = QImage::fromData(content.data);
    if (image.isNull())
        return QImage();
    return image.scaled(201, 161, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace CategoryViews
