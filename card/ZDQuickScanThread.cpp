#include "card/ZDQuickScanThread.h"

#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanFileNode.h"
#include "card/ZDRecovery.h"

namespace quorvane::card {

ZDQuickScanThread::ZDQuickScanThread(QObject* parent) : QThread(parent), sink(new ZDRecovery(this)) {
    // Found-file nodes cross to the window by queued signals.
    qRegisterMetaType<ZDQuickScanFileNode*>("ZDQuickScanFileNode*");
}

ZDQuickScanThread::~ZDQuickScanThread() {
    requestStop();
    wait();
    delete sink;
}

void ZDQuickScanThread::requestStop() {
    stop = true;
    sink->stop = true;
}

void ZDQuickScanThread::clearStop() {
    stop = false;
    sink->stop = false;
}

void ZDQuickScanThread::run() {
    sink->scanner = scanner;
    sink->partition = partition;
    sink->thread = this;
    if (scanner) {
        scanner->Prepare();
        scanner->Scan(sink);
    }
    emit signalDiskFinish();
}

} // namespace quorvane::card
