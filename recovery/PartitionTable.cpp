#include "recovery/PartitionTable.h"

#include "recovery/ByteCursor.h"
#include "recovery/ByteSource.h"
#include "recovery/DiskLayout.h"
#include "recovery/FileSystemProbe.h"

#include <algorithm>

namespace recovery {

namespace {

constexpr uint64_t kSector = Mbr::kSectorSize;
// A hostile chain of extended boot records could loop or go on for ever.
constexpr int kMaxLogicalPartitions = 128;
constexpr uint32_t kMaxGptEntries = 1024;

bool isExtended(uint8_t type) {
    return type == 0x05 || type == 0x0F || type == 0x85;
}

void addSlice(std::vector<PartitionSlice>* out, uint64_t diskSize, uint64_t startSector, uint64_t sectors,
              int number) {
    if (sectors == 0 || startSector == 0)
        return;
    const uint64_t offset = startSector * kSector;
    // Reject entries that start beyond the disk; a partition cut short by a truncated image is
    // kept and read as far as the image goes.
    if (offset >= diskSize || sectors > (UINT64_MAX / kSector))
        return;
    out->push_back({offset, sectors * kSector, number});
}

std::vector<PartitionSlice> readGpt(const ByteSource& source) {
    std::vector<PartitionSlice> out;
    uint8_t header[Gpt::kHeaderBytes] = {};
    if (source.readAt(Gpt::kHeaderSector * kSector, header, sizeof header) != sizeof header)
        return out;
    ByteCursor h(header, sizeof header);
    if (!h.matches(Gpt::kSignature, "EFI PART", 8))
        return out;
    const uint64_t entriesLba = h.le64(Gpt::kEntriesFirstLba);
    const uint32_t count = h.le32(Gpt::kEntryCount);
    const uint32_t entrySize = h.le32(Gpt::kEntrySize);
    // Entry size is 128 times a power of two; anything else is not a table we can trust.
    if (entrySize < Gpt::kMinEntrySize || entrySize > 4096 || entrySize % Gpt::kMinEntrySize != 0 ||
        count == 0 || entriesLba > source.size() / kSector)
        return out;
    const uint32_t n = std::min(count, kMaxGptEntries);
    std::vector<uint8_t> entries(size_t(n) * entrySize, 0);
    const size_t got = source.readAt(entriesLba * kSector, entries.data(), entries.size());
    ByteCursor e(entries.data(), got);
    static const uint8_t kZero[16] = {};
    for (uint32_t i = 0; i < n; ++i) {
        const size_t at = size_t(i) * entrySize;
        if (!e.has(at, Gpt::kMinEntrySize) || e.matches(at + Gpt::kEntryTypeGuid, kZero, sizeof kZero))
            continue;
        const uint64_t first = e.le64(at + Gpt::kEntryFirstLba);
        const uint64_t last = e.le64(at + Gpt::kEntryLastLba);
        if (last < first)
            continue;
        addSlice(&out, source.size(), first, last - first + 1, int(i + 1));
    }
    return out;
}

std::vector<PartitionSlice> readEntries(const ByteSource& source) {
    std::vector<PartitionSlice> out;
    uint8_t mbr[512] = {};
    if (source.readAt(0, mbr, sizeof mbr) != sizeof mbr)
        return out;
    ByteCursor m(mbr, sizeof mbr);
    if (m.u8(Mbr::kSignature) != 0x55 || m.u8(Mbr::kSignature + 1) != 0xAA)
        return out;
    // A FAT boot sector also ends in 55 AA: a bare file system wins over a table that only
    // looks like one.
    if (FileSystemProbe::isBootSector(source))
        return out;
    for (int i = 0; i < Mbr::kEntryCount; ++i) {
        const size_t at = Mbr::kPartitionTable + size_t(i) * Mbr::kEntrySize;
        const uint8_t status = m.u8(at + Mbr::kStatus);
        if (status != 0 && status != 0x80)
            return {};
    }
    for (int i = 0; i < Mbr::kEntryCount; ++i) {
        if (m.u8(Mbr::kPartitionTable + size_t(i) * Mbr::kEntrySize + Mbr::kType) == Mbr::kTypeGptProtective)
            return readGpt(source);
    }
    int logical = 5;
    for (int i = 0; i < Mbr::kEntryCount; ++i) {
        const size_t at = Mbr::kPartitionTable + size_t(i) * Mbr::kEntrySize;
        const uint8_t type = m.u8(at + Mbr::kType);
        const uint64_t start = m.le32(at + Mbr::kFirstSector);
        const uint64_t sectors = m.le32(at + Mbr::kSectorCount);
        if (type == 0)
            continue;
        if (!isExtended(type)) {
            addSlice(&out, source.size(), start, sectors, i + 1);
            continue;
        }
        // Logical partitions: each extended boot record holds one partition (relative to itself)
        // and a link to the next record (relative to the extended partition).
        uint64_t ebr = start;
        for (int hop = 0; hop < kMaxLogicalPartitions && ebr != 0; ++hop) {
            uint8_t sector[512] = {};
            if (source.readAt(ebr * kSector, sector, sizeof sector) != sizeof sector)
                break;
            ByteCursor e(sector, sizeof sector);
            if (e.u8(Mbr::kSignature) != 0x55 || e.u8(Mbr::kSignature + 1) != 0xAA)
                break;
            const size_t part = Mbr::kPartitionTable;
            const size_t link = Mbr::kPartitionTable + Mbr::kEntrySize;
            if (e.u8(part + Mbr::kType) != 0)
                addSlice(&out, source.size(), ebr + e.le32(part + Mbr::kFirstSector),
                         e.le32(part + Mbr::kSectorCount), logical++);
            const uint64_t next = e.le32(link + Mbr::kFirstSector);
            if (e.u8(link + Mbr::kType) == 0 || next == 0)
                break;
            const uint64_t nextEbr = start + next;
            // Each link must move forward, which also rules out loops.
            if (nextEbr <= ebr)
                break;
            ebr = nextEbr;
        }
    }
    return out;
}

} // namespace

std::vector<PartitionSlice> PartitionTable::read(const ByteSource& source) {
    std::vector<PartitionSlice> entries = readEntries(source);
    // Entries that start at the same sector describe one file system, however their ends differ:
    // list it once (as its first entry, with the longest extent), or a table of 128 copies
    // yields the same files 128 times.
    std::vector<PartitionSlice> out;
    for (const PartitionSlice& e : entries) {
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const PartitionSlice& o) { return o.offset == e.offset; });
        if (same == out.end())
            out.push_back(e);
        else
            same->length = std::max(same->length, e.length);
    }
    return out;
}

} // namespace recovery
