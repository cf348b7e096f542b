// The common table set-up on a bare table, apart from the window.
#include "app/TableSetup.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

// Checks that applyTableSetup turns a bare QTableWidget into the shared table style, both by
// reading its properties and by driving it with mouse events. Each test builds its own table on
// the stack, so no state is shared between them. The interactive tests fill in items, call the
// set-up, give the table a size, show it and wait until it is exposed, and only then click. Clicks
// on an unexposed widget would not reach the header or cells.
class tst_TableSetup : public QObject {
    Q_OBJECT

  private slots:
    void propertiesOfAFreshTable();
    void headerClickSortsWithoutIndicator();
    void cellsCannotBeEdited();
    void clickSelectsTheWholeRow();
};

void tst_TableSetup::propertiesOfAFreshTable() {
    // No items are needed here, since only widget and header properties are read.
    QTableWidget table(0, 3);
    // Qt's defaults differ from the set-up in every property checked below.
    QVERIFY(table.verticalHeader()->isVisibleTo(&table));
    QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectItems);

    // Called before any item exists, so the set-up must not depend on the table's contents.
    applyTableSetup(&table);

    QCOMPARE(table.frameShape(), QFrame::NoFrame);
    QCOMPARE(table.frameShadow(), QFrame::Sunken);
    QCOMPARE(table.dragDropMode(), QAbstractItemView::NoDragDrop);
    QVERIFY(!table.dragEnabled());
    QVERIFY(table.isSortingEnabled());
    QVERIFY(table.showGrid());
    QCOMPARE(table.textElideMode(), Qt::ElideRight);
    QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table.editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
    QCOMPARE(table.selectionMode(), QAbstractItemView::ExtendedSelection);
    QHeaderView* header = table.horizontalHeader();
    QVERIFY(header->stretchLastSection());
    QCOMPARE(header->defaultAlignment(), Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(header->minimumSectionSize(), 100);
    QVERIFY(!header->isSortIndicatorShown());
    QVERIFY(!table.verticalHeader()->isVisibleTo(&table));
    QCOMPARE(table.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(header->minimumHeight(), 22);
    QCOMPARE(header->maximumHeight(), 22);
}

void tst_TableSetup::headerClickSortsWithoutIndicator() {
    // Only column 0 is filled; column 1 stays empty and only widens the header.
    QTableWidget table(3, 2);
    const QStringList names = {"pear", "apple", "fig"};
    for (int row = 0; row < names.size(); ++row)
        table.setItem(row, 0, new QTableWidgetItem(names[row]));
    applyTableSetup(&table);
    // The size keeps section 0 and the rows visible, so the computed click points land on real
    // widgets.
    table.resize(400, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    // Reads column 0 top to bottom. Every row was given an item above, so item() never returns
    // null here.
    const auto column = [&table] {
        QStringList texts;
        for (int row = 0; row < table.rowCount(); ++row)
            texts << table.item(row, 0)->text();
        return texts;
    };
    QStringList ascending = names;
    ascending.sort();
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    const QStringList before = column();
    // The set-up enables sorting, which may already have ordered the rows either way. For example,
    // pear, apple, fig becomes apple, fig, pear or pear, fig, apple. On failure the message shows
    // the order that was found.
    QVERIFY2(before == ascending || before == descending, qPrintable(before.join(',')));

    // A click on the sorted section turns the order round.
    QHeaderView* header = table.horizontalHeader();
    // A point 5 pixels inside section 0 and halfway down, in header viewport coordinates.
    const QPoint firstSection(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, firstSection);
    QCOMPARE(column(), before == ascending ? descending : ascending);
    QVERIFY(!header->isSortIndicatorShown());
}

void tst_TableSetup::cellsCannotBeEdited() {
    QTableWidget table(1, 1);
    applyTableSetup(&table);
    table.setItem(0, 0, new QTableWidgetItem("text"));
    table.resize(300, 100);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QRect cell = table.visualItemRect(table.item(0, 0));
    // Under Qt's default edit triggers, a double-click would open an editor on the cell.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // An open editor would appear as a QLineEdit child, so finding none means no edit began.
    QVERIFY(table.findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(table.item(0, 0)->text(), QString("text"));
}

void tst_TableSetup::clickSelectsTheWholeRow() {
    QTableWidget table(2, 3);
    applyTableSetup(&table);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            table.setItem(row, column, new QTableWidgetItem(QString::number(row * 3 + column)));
    table.resize(400, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QRect cell = table.visualItemRect(table.item(1, 1));
    // The click lands on the middle cell of row 1, which holds the text 4.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // With whole-row selection, all three items of row 1 (3, 4 and 5) are selected.
    QCOMPARE(table.selectedItems().size(), 3);
    for (const QTableWidgetItem* item : table.selectedItems())
        QCOMPARE(item->row(), 1);
}

QTEST_MAIN(tst_TableSetup)
#include "tst_TableSetup.moc"
