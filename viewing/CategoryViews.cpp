#include "viewing/CategoryViews.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableWidget>

namespace CategoryViews {

namespace {

constexpr int kRowHeight = 23;

// Numbers by value, times by time, anything else by its text.
bool keyLess(const QVariant& a, const QVariant& b) {
    const auto isNumber = [](const QVariant& v) {
        switch (v.userType()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b)) {
        if (a.userType() == QMetaType::Double || b.userType() == QMetaType::Double)
            return a.toDouble() < b.toDouble();
        return a.toLongLong() < b.toLongLong();
    }
    if (a.userType() == QMetaType::QDateTime && b.userType() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime();
    return a.toString() < b.toString();
}

// An item that sorts by its sort key when both items carry one, else by its text.
class KeyedItem : public QTableWidgetItem {
  public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant mine = data(kSortKeyRole);
        const QVariant theirs = other.data(kSortKeyRole);
        if (mine.isValid() && theirs.isValid())
            return keyLess(mine, theirs);
        return QTableWidgetItem::operator<(other);
    }
};

// Sets the header texts, keeping the header items the window's form made (and their font).
void setHeaders(QTableWidget* table, const QVector<TableColumn>& columns) {
    for (int column = 0; column < columns.size(); ++column) {
        QTableWidgetItem* header = table->horizontalHeaderItem(column);
        if (!header) {
            header = new QTableWidgetItem;
            if (const QTableWidgetItem* first = table->horizontalHeaderItem(0))
                header->setFont(first->font());
            table->setHorizontalHeaderItem(column, header);
        }
        if (header->text() != columns.at(column).header)
            header->setText(columns.at(column).header);
    }
}

} // namespace

void fillTable(QTableWidget* table, const QVector<TableColumn>& columns, int rowCount,
               const std::function<QString(int row, int column)>& cell,
               const std::function<QVariant(int row, int column)>& sortKey) {
    // With sorting on, every item set would move its row at once and rows would no longer match
    // the list; it goes back on below.
    const bool sortable = table->isSortingEnabled();
    const bool indicatorShown = table->horizontalHeader()->isSortIndicatorShown();
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->clearContents();
    table->setRowCount(0);
    table->setColumnCount(columns.size());
    setHeaders(table, columns);
    for (int column = 0; column < columns.size(); ++column)
        table->setColumnWidth(column, columns.at(column).width);
    // One default for all rows is much cheaper than a height per row, and gives the same rows.
    table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setRowCount(rowCount);
    // Each item set would announce its own change to the view, which costs more than the item itself
    // for a large list; the rows are all new and the view repaints as a whole below.
    QAbstractItemModel* model = table->model();
    const bool signalsWereBlocked = model->blockSignals(true);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columns.size(); ++column) {
            const QVariant key = sortKey ? sortKey(row, column) : QVariant();
            auto* item =
                key.isValid() ? new KeyedItem(cell(row, column)) : new QTableWidgetItem(cell(row, column));
            item->setData(kListIndexRole, row);
            if (key.isValid())
                item->setData(kSortKeyRole, key);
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
