#include "card/ZDQuickScanThread.h"

ZDQuickScanThread::ZDQuickScanThread(QObject* parent) : QThread(parent) {}

void ZDQuickScanThread::run() {}
