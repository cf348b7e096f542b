// The category views of a backup: filling a table from a record list, finding the record behind a
// clicked row (also after the user sorted the table), and the texts and pictures of the detail panes.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <Qt>

#include <functional>

#include "viewing/BackupCategories.h"
#include "viewing/BackupRecords.h"

class QTableWidget;
class QTableWidgetItem;

namespace CategoryViews {

// Item data role that holds the list index of the record a row shows.
constexpr int kListIndexRole = Qt::UserRole + 1;
// Item data role of the value a column sorts by, when that is not its text.
constexpr int kSortKeyRole = Qt::UserRole + 2;

struct TableColumn {
    QString header;
    int width;
};

// Rebuilds table with the columns (header text and width) and rowCount rows of cell(row, column) texts;
// each item carries its row's list index, and sortKey(row, column), when it gives a valid value, is what
// the row sorts by in that column. Sorting is off while the rows go in and on again afterwards, with the
// rows in list order until the user sorts by a header.
void fillTable(QTableWidget* table, const QVector<TableColumn>& columns, int rowCount,
               const std::function<QString(int row, int column)>& cell,
               const std::function<QVariant(int row, int column)>& sortKey = nullptr);

// Fills table from list with the columns of the category's row.
template <typename Node> void fillCategoryTable(QTableWidget* table, const QList<Node*>& list) {
    const auto& columns = BackupCategories::category<Node>().columns;
    QVector<TableColumn> setup;
    bool keyed = false;
    for (const auto& column : columns) {
        setup.append({QString::fromLatin1(column.header), column.width});
        keyed = keyed || column.sortKey;
    }
    const auto cell = [&](int row, int column) { return columns.at(column).text(*list.at(row)); };
    const auto key = [&](int row, int column) {
        const auto sortKey = columns.at(column).sortKey;
        return sortKey ? sortKey(*list.at(row)) : QVariant();
    };
    fillTable(table, setup, list.size(), cell, keyed ? std::function<QVariant(int, int)>(key) : nullptr);
}

// The list index of the record whose row holds item, or -1 when there is none (null item, an item
// without an index, or an index outside 0 .. listSize - 1).
int listIndexOf(const QTableWidgetItem* item, int listSize);

// The texts of the contact pane, captions included.
struct ContactPane {
    QString name;
    QString title;
    QString company;
    QString homePhone;
    QString workPhone;
    QString mobilePhone;
    QString email;
    QString pinNumber;
    QString homePage;
    QString address;
    QString birthday;
    QString note;
};
ContactPane contactPane(const PRBlackBerryContactNode& contact);

// The contact's photo at 130 x 100, or the skin's contact picture when it has none.
QImage contactPicture(const PRBlackBerryContactNode& contact);

// True when the file name's extension (after its last dot) names an image the preview decodes.
bool isPreviewedImage(const QString& fileName);

// A content-store file's preview: its data decoded as an image at 201 x 161 for the image
// extensions (a null image when the data does not decode), else the skin's document picture.
QImage contentPreview(const PRBlackBerryContentNode& content);

} // namespace CategoryViews
