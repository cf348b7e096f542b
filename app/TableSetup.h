// The common set-up every table of the main window gets once, right after the Ui is built.
#pragma once

class QTableWidget;

// Frameless, read-only, whole-row extended selection, sortable by header click without a sort
// indicator, no vertical header, a 22-pixel horizontal header whose last section stretches, no
// horizontal scroll bar. Column widths, row counts and row heights are left to the views.
void applyTableSetup(QTableWidget* table);
