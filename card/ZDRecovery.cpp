#include "card/ZDRecovery.h"

#include "card/CardKinds.h"
#include "card/FileTypeCatalogue.h"
#include "card/ZDQuickScanFileNode.h"
#include "card/ZDQuickScanThread.h"

namespace quorvane::card {

ZDRecovery::ZDRecovery(ZDQuickScanThread* owner) : thread(owner) {}

int ZDRecovery::Notify(int event, int arg1, int, int, int, IFoundFile* file) {
    if (event == kNotifyProgress) {
        if (thread)
            emit thread->singalDiskProgress(arg1);
    } else if (event == kNotifyFoundFile) {
        ClassifyFoundFile(file);
    }
    // Read after the event is handled, so the event that meets a stop request is still reported.
    // The thread's flag counts as well: whoever asks the worker to stop reaches the engine.
    const bool stopping = stop.load() || (thread && thread->stop.load());
    return stopping ? -1 : 0;
}

void ZDRecovery::ClassifyFoundFile(IFoundFile* file) {
    if (!file || !thread)
        return;
    ZDQuickScanFileNode* node = ZDQuickScanFileNode::fromFoundFile(file);
    emit(thread->*cardKindRow(ClassifyFileName(node->fileName)).found)(node);
}

} // namespace quorvane::card
