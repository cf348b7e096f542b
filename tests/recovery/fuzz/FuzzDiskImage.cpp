// libFuzzer entry over a whole card image: partition table, file-system probe, The Sleuth Kit's
// walk of deleted files, the FAT rebuild, carving, and reading back every file found.
#include "recovery/DiskScanner.h"
#include "recovery/FileSystemProbe.h"
#include "recovery/MemorySource.h"
#include "recovery/PartitionTable.h"
#include "recovery/SliceSource.h"
#include "recovery/TskVolume.h"

#include <cstdlib>
#include <vector>

using namespace recovery;

namespace {

// Keeps every found file's handle so it can be opened after Scan has finished.
class ReadingSink final : public INotifySink {
  public:
    int Notify(int event, int, int, int, int, IFoundFile* file) override {
        if (event == kNotifyFoundFile && file)
            files.push_back(file);
        // Always 0, so the scan is never cut short by the sink.
        return 0;
    }
    std::vector<IFoundFile*> files;
};

void scan(std::shared_ptr<const ByteSource> partition) {
    // The probe's answer is unused; running it on the fuzzed bytes is the point.
    FileSystemProbe::probe(*partition);
    std::string error;
    // The scanner is built whether or not TskVolume::open succeeds, so the path without a
    // file-system volume is exercised too.
    DiskScanner scanner(partition, TskVolume::open(partition, &error));
    ReadingSink sink;
    scanner.Scan(&sink);
    char buffer[4096];
    for (IFoundFile* file : sink.files) {
        IFileReader* reader = nullptr;
        if (scanner.OpenFile(file, &reader) != 0)
            continue;
        const uint64_t size = file->GetSize();
        // Reading stops at 1 MiB per file so a claimed huge size cannot make one input run for
        // long.
        for (uint64_t offset = 0; offset < size && offset < (1 << 20);) {
            uint32_t got = 0;
            if (reader->Read(buffer, sizeof buffer, offset, &got) != 0 || got == 0)
                break;
            // A reader must never report more bytes than the buffer it was given.
            if (got > sizeof buffer)
                std::abort();
            offset += got;
        }
        char16_t path[520];
        uint32_t length = 520;
        // The path is fetched only to run GetPath over the fuzzed metadata; the result is
        // discarded.
        file->GetPath(path, &length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto disk = std::make_shared<MemorySource>(data, size);
    const std::vector<PartitionSlice> slices = PartitionTable::read(*disk);
    // Without a partition table the whole input is scanned as a single partition.
    if (slices.empty()) {
        scan(disk);
        return 0;
    }
    // Each slice is scanned through a SliceSource offset into the same input.
    for (const PartitionSlice& s : slices)
        scan(std::make_shared<SliceSource>(disk, s.offset, s.length));
    return 0;
}
