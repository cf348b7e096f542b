#include "recovery/PartitionTable.h"

#include "recovery/ByteCursor.h"
#include "recovery/ByteSource.h"
#include "recovery/FileSystemProbe.h"

namespace {

constexpr uint64_t kSector = 512;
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
    uint8_t header[92] = {};
    if (source.readAt(kSector, header, sizeof header) != sizeof header)
        return out;
    ByteCursor h(header, sizeof header);
    if (!h.matches(0, "EFI PART", 8))
        return out;
    const uint64_t entriesLba = h.le64(72);
    const uint32_t count = h.le32(80);
    const uint32_t entrySize = h.le32(84);
    // Entry size is 128 times a power of two; anything else is not a table we can trust.
    if (entrySize < 128 || entrySize > 4096 || entrySize % 128 != 0 || count == 0 ||
        entriesLba > source.size() / kSector)
        return out;
    const uint32_t n = std::min(count, kMaxGptEntries);
    std::vector<uint8_t> entries(size_t(n) * entrySize, 0);
    const size_t got = source.readAt(entriesLba * kSector, entries.data(), entries.size());
    ByteCursor e(entries.data(), got);
    static const uint8_t kZero[16] = {};
    for (uint32_t i = 0; i < n; ++i) {
        const size_t at = size_t(i) * entrySize;
        if (!e.has(at, 128) || e.matches(at, kZero, 16))
            continue;
        const uint64_t first = e.le64(at + 32);
        const uint64_t last = e.le64(at + 40);
        if (last < first)
            continue;
        addSlice(&out, source.size(), first, last - first + 1, int(i + 1));
    }
    return out;
}

} // namespace

std::vector<PartitionSlice> PartitionTable::read(const ByteSource& source) {
    std::vector<PartitionSlice> out;
    uint8_t mbr[512] = {};
    if (source.readAt(0, mbr, sizeof mbr) != sizeof mbr)
        return out;
    ByteCursor m(mbr, sizeof mbr);
    if (m.u8(510) != 0x55 || m.u8(511) != 0xAA)
        return out;
    // A FAT boot sector also ends in 55 AA: a bare file system wins over a table that only
    // looks like one.
    if (FileSystemProbe::isBootSector(source))
        return out;
    for (int i = 0; i < 4; ++i) {
        const size_t at = 446 + size_t(i) * 16;
        const uint8_t status = m.u8(at);
        if (status != 0 && status != 0x80)
            return {};
    }
    for (int i = 0; i < 4; ++i) {
        if (m.u8(446 + size_t(i) * 16 + 4) == 0xEE)
            return readGpt(source);
    }
    int logical = 5;
    for (int i = 0; i < 4; ++i) {
        const size_t at = 446 + size_t(i) * 16;
        const uint8_t type = m.u8(at + 4);
        const uint64_t start = m.le32(at + 8);
        const uint64_t sectors = m.le32(at + 12);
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
            if (e.u8(510) != 0x55 || e.u8(511) != 0xAA)
                break;
            if (e.u8(446 + 4) != 0)
                addSlice(&out, source.size(), ebr + e.le32(446 + 8), e.le32(446 + 12), logical++);
            const uint64_t next = e.le32(462 + 8);
            if (e.u8(462 + 4) == 0 || next == 0)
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
