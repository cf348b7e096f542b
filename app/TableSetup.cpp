/*
 * Applies the table look and behaviour that the header describes to one QTableWidget, changing it
 * in place and keeping no state of its own.
 */
#include "app/TableSetup.h"

#include <QHeaderView>
#include <QTableWidget>

void applyTableSetup(QTableWidget* table) {
    table->setFrameShape(QFrame::NoFrame);
    table->setFrameShadow(QFrame::Sunken);
    table->setDragDropMode(QAbstractItemView::NoDragDrop);
    table->setDragEnabled(false);
    // Enabling sorting turns the header's sort indicator on; the header set-up below turns it off again.
    table->setSortingEnabled(true);
    table->setShowGrid(true);
    table->setTextElideMode(Qt::ElideRight);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);

    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No column can be dragged narrower than 100 pixels; the stretched last section takes whatever
    // width remains.
    header->setMinimumSectionSize(100);
    header->setSortIndicatorShown(false);
    table->verticalHeader()->setVisible(false);
    // With this scroll bar off, columns wider than the viewport are cut off instead of scrolled
    // to.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header->setFixedHeight(22);
}
