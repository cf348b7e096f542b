// What a desktop user expects of the window's widgets beyond the form: cards that take a click
// anywhere and Return as well as Space, view buttons that name their view and show which one is
// open, and tables whose detail pane follows the current row.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace WindowManners {

// The pictures and texts painted over a card button let clicks through to it and draw no background
// of their own; Return and Enter press the button like Space; the focused card gets a ring.
void makeWholeCardClickable(QPushButton* card, const QList<QWidget*>& overlays);

// Return and Enter press the button like Space does.
void pressOnReturn(QPushButton* button);

// A view button names its view in a tool tip and keeps its pressed picture while its view is open.
void makeViewButton(QPushButton* button, const QString& name);

// Calls show with the table's new current item whenever the current row changes, whatever moved it
// (mouse, arrow keys, Page Down, a programmatic selection).
void followCurrentRow(QTableWidget* table, const std::function<void(QTableWidgetItem*)>& show);

} // namespace WindowManners
