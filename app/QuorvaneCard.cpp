// The window's card side: partition page, card scan, kind views and recovery.
#include "app/Quorvane.h"

void Quorvane::ScanBlackBerryCardAction() {}
void Quorvane::ScanBlackBerryMemoryCardAction() {}
void Quorvane::ClickOtherAction() {}
void Quorvane::ClickImageAction() {}
void Quorvane::ClickVideoAction() {}
void Quorvane::ClickAudioAction() {}
void Quorvane::ClickDocumentAction() {}
void Quorvane::ClickdiskScanHomeAction() {}
void Quorvane::ClickScanStopAction() {}
void Quorvane::ClickRecoveryAction() {}
void Quorvane::RecoverImageAction() {}
void Quorvane::RecoverVideoAction() {}
void Quorvane::RecoverAudioAction() {}
void Quorvane::RecoverDocumentAction() {}
void Quorvane::RecoverOtherAction() {}
void Quorvane::AddFileTypeToScan(IScanParam*) {}
void Quorvane::ClickimageTypeTabelWidget(QTableWidgetItem*) {}
void Quorvane::ClickOtherTypeTabelWidget(QTableWidgetItem*) {}
void Quorvane::ClickedAudioTypeTabelWidget(QTableWidgetItem*) {}
void Quorvane::ClickVideoTypeTabelWidget(QTableWidgetItem*) {}
void Quorvane::ClickDocumentTabelWidget(QTableWidgetItem*) {}
void Quorvane::ClickDeleteDiskTabelWidget(QTableWidgetItem*) {}
void Quorvane::singalDiskFileProgressHandle(int) {}
void Quorvane::signalDiskFinishHandle() {}
void Quorvane::ScanQuickDiskFileNodeHandle(ZDQuickScanFileNode*) {}
void Quorvane::ScanQuickImageFileNodeHandle(ZDQuickScanFileNode*) {}
void Quorvane::ScanQuickVideoFileNodeHandle(ZDQuickScanFileNode*) {}
void Quorvane::ScanQuickAudioFileNodeHandle(ZDQuickScanFileNode*) {}
void Quorvane::ScanQuickDocumentFileNodeHandle(ZDQuickScanFileNode*) {}
void Quorvane::TimerUpdate() {}
