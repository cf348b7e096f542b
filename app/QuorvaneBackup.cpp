// The window's backup side: opening a backup, collecting records, the category views and export.
#include "app/Quorvane.h"

void Quorvane::SelectBlackBerryAction() {}
void Quorvane::ClickSaveAction() {}
void Quorvane::ClickCotentStoreAction() {}
void Quorvane::ClickContactAction() {}
void Quorvane::ClickMessageAction() {}
void Quorvane::ClickNoteAction() {}
void Quorvane::ClickCaladaAction() {}
void Quorvane::ClickMMssageAction() {}
void Quorvane::ClickCallAction() {}
void Quorvane::writeNumber(int, QString) {}
void Quorvane::ClickContentTabelWidget(QTableWidgetItem*) {}
void Quorvane::ClickedContactTabelWidget(QTableWidgetItem*) {}
void Quorvane::ClickMessageTabelWidget(QTableWidgetItem*) {}
void Quorvane::ClickNoteTabelWidget(QTableWidgetItem*) {}
void Quorvane::ScanCallLogFileNodeHandle(PRBlackBerryCallNode*) {}
void Quorvane::ScanContactFileNodeHandle(PRBlackBerryContactNode*) {}
void Quorvane::ScanSMSMessageFileNodeHandle(PRBlackBerrySMSMessageNode*) {}
void Quorvane::ScanMMSMessageFileNodeHandle(PRBlackBerryMMSMessageNode*) {}
void Quorvane::ScanNoteFileNodeHandle(PRBlackBerryNoteNode*) {}
void Quorvane::ScanCalFileNodeHandle(PRBlackBerryCalenderNode*) {}
void Quorvane::ScanContentDataNodeHandle(PRBlackBerryContentNode*) {}
void Quorvane::singalProgressHandle(int) {}
void Quorvane::signalFinishHandle() {}
