// libFuzzer entry points over the two container readers. Built twice: FUZZ_DATABASE_FILE picks the
// single-database reader, otherwise the whole-file reader.
#include "backup/BackupRecordReceiver.h"
#include "backup/IpdReader.h"
#include "backup/PRBlackBerryBookmarkNode.h"
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryMailNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"
#include "backup/PRBlackBerryTaskNode.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

// Touches what a consumer would read, then frees the node.
class DiscardingReceiver : public Backup::BackupRecordReceiver {
  public:
    // Each handler reads a field or two so the reader's decoding of them is exercised, then
    // deletes the node, which the receiver is left to free.
    void callLogNode(PRBlackBerryCallNode* n) override { use(n->name.size() + n->duration.size()), delete n; }
    void contactNode(PRBlackBerryContactNode* n) override {
        // width() touches the decoded photo, so picture decoding is part of every contact input.
        use(n->name.size() + n->photo.width()), delete n;
    }
    void smsNode(PRBlackBerrySMSMessageNode* n) override { use(n->content.size()), delete n; }
    void mmsNode(PRBlackBerryMMSMessageNode* n) override { use(n->contentData.size()), delete n; }
    void memoNode(PRBlackBerryNoteNode* n) override { use(n->content.size()), delete n; }
    void calendarNode(PRBlackBerryCalenderNode* n) override { use(n->subject.size()), delete n; }
    // Only the recorded size is read, not the content behind it.
    void contentNode(PRBlackBerryContentNode* n) override { use(int(n->fileSize)), delete n; }
    void mailNode(PRBlackBerryMailNode* n) override { use(n->body.size() + n->to.size()), delete n; }
    void taskNode(PRBlackBerryTaskNode* n) override { use(n->title.size()), delete n; }
    void bookmarkNode(PRBlackBerryBookmarkNode* n) override { use(n->url.size()), delete n; }
    void progress(int value) override { use(value); }
    void finished() override {}

    // volatile keeps the compiler from treating the reads as unused and dropping them.
    volatile long long sink = 0;

  private:
    void use(long long v) { sink = sink + v; }
};

// Undecodable photos make the image decoders warn on every input; the warnings are expected and slow.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static local's initializer runs once per process, so the quiet handler is installed before
    // the first input and never again.
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    (void)silenced;
    DiscardingReceiver receiver;
    Backup::IpdReader reader;
    // The cursor spans exactly the fuzzer's size bytes, so anything the reader touches beyond them
    // is out of bounds.
    const Backup::ByteCursor file(data, qint64(size));
#ifdef FUZZ_DATABASE_FILE
    reader.readDatabaseFile(file, receiver);
#else
    reader.readWholeFile(file, receiver);
#endif
    return 0;
}
