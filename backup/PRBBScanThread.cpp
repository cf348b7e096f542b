#include "backup/PRBBScanThread.h"

PRBBScanThread::PRBBScanThread(QObject* window) : QThread(nullptr) { Q_UNUSED(window); }

void PRBBScanThread::run() {}
