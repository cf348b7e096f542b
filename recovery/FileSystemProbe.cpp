/*
 * Identifies the file system at the start of a partition from its first 512-byte sector and reads
 * its volume label where it can. exFAT and NTFS are told apart by their name fields; anything else
 * counts as FAT only if FatLayout::read accepts it. A FAT label comes from the root directory's
 * label entry, falling back to the boot sector's label. An exFAT label comes from its root
 * directory's label entry, and NTFS gets no label here. isBootSector applies the same three tests
 * without reading labels.
 */
#include "recovery/FileSystemProbe.h"

#include "card/RecoveryInterfaces.h"
#include "recovery/ByteCursor.h"
#include "recovery/ByteSource.h"
#include "recovery/DiskLayout.h"
#include "recovery/FatLayout.h"

#include <vector>

namespace recovery {

namespace {

// Each byte becomes the code point of the same value, so 0xE9 becomes U+00E9.
std::u16string latin1(const std::string& text) {
    std::u16string out;
    for (unsigned char ch : text)
        out.push_back(char16_t(ch));
    return out;
}

// Trailing spaces and NULs are dropped, as FAT pads the 11-byte label field with them.
std::u16string trimmed(std::u16string text) {
    while (!text.empty() && (text.back() == u' ' || text.back() == 0))
        text.pop_back();
    return text;
}

// The volume-label entry of a FAT root directory, which is what tools that relabel a card change.
std::u16string fatRootLabel(const ByteSource& source, const FatLayout& fat) {
    uint64_t offset = fat.rootDirOffset;
    uint64_t length = fat.rootDirBytes;
    // The FAT32 root lives in clusters; only its first cluster is read, and an out-of-range root
    // cluster means no label.
    if (fat.fatBits == 32) {
        if (!fat.validCluster(fat.rootCluster))
            return {};
        offset = fat.clusterOffset(fat.rootCluster);
        length = fat.clusterBytes();
    }
    // One cluster or fixed root of at most 64 KiB: mkfs writes the label entry first anyway.
    length = std::min<uint64_t>(length, 65536);
    // The 64 KiB cap also bounds this allocation whatever the layout claims.
    std::vector<uint8_t> dir(size_t(length), 0);
    const size_t got = source.readAt(offset, dir.data(), dir.size());
    // The cursor covers only the bytes actually read, so a short read shortens the search rather
    // than reading zeros.
    ByteCursor c(dir.data(), got);
    for (size_t at = 0; at + FatDirEntry::kSize <= got; at += FatDirEntry::kSize) {
        const uint8_t first = c.u8(at + FatDirEntry::kName);
        // A first name byte of zero marks the end of the directory's used entries.
        if (first == 0)
            break;
        const uint8_t attr = c.u8(at + FatDirEntry::kAttributes);
        // Long-name entries carry the label bit among their attributes, so they are skipped
        // explicitly, along with deleted entries and those without the label bit.
        if (first == FatDirEntry::kDeletedMark || attr == FatDirEntry::kLongNameAttributes ||
            (attr & FatDirEntry::kVolumeLabelAttribute) == 0)
            continue;
        std::string name(reinterpret_cast<const char*>(dir.data() + at + FatDirEntry::kName),
                         FatBoot::kLabelLength);
        return trimmed(latin1(name));
    }
    return {};
}

std::u16string exfatLabel(const ByteSource& source, ByteCursor& boot) {
    const uint32_t sectorShift = boot.u8(ExfatBoot::kBytesPerSectorShift);
    const uint32_t clusterShift = boot.u8(ExfatBoot::kSectorsPerClusterShift);
    // exFAT allows sectors of 512 B to 4 KiB and clusters up to 32 MiB.
    if (sectorShift < 9 || sectorShift > 12 || sectorShift + clusterShift > 25)
        return {};
    const uint64_t heap = uint64_t(boot.le32(ExfatBoot::kClusterHeapOffset)) << sectorShift;
    const uint32_t root = boot.le32(ExfatBoot::kRootDirectoryCluster);
    // Cluster numbers start at 2, so a smaller root number cannot be placed in the heap.
    if (root < 2)
        return {};
    const uint64_t clusterBytes = uint64_t(1) << (sectorShift + clusterShift);
    const uint64_t offset = heap + uint64_t(root - 2) * clusterBytes;
    std::vector<uint8_t> dir(size_t(std::min<uint64_t>(clusterBytes, 65536)), 0);
    const size_t got = source.readAt(offset, dir.data(), dir.size());
    ByteCursor c(dir.data(), got);
    for (size_t at = 0; at + ExfatDirEntry::kSize <= got; at += ExfatDirEntry::kSize) {
        const uint8_t type = c.u8(at + ExfatDirEntry::kType);
        if (type == 0)
            break;
        if (type != ExfatDirEntry::kVolumeLabel)
            continue;
        // The entry has room for 15 characters; some formatters use all of them.
        const size_t count =
            std::min<size_t>(c.u8(at + ExfatDirEntry::kLabelCharacters), ExfatDirEntry::kMaxLabelCharacters);
        std::u16string label;
        for (size_t i = 0; i < count; ++i)
            label.push_back(char16_t(c.le16(at + ExfatDirEntry::kLabel + i * 2)));
        return label;
    }
    return {};
}

} // namespace

bool FileSystemProbe::isBootSector(const ByteSource& source) {
    uint8_t sector[512] = {};
    // A source shorter than one sector cannot hold a boot sector.
    if (source.readAt(0, sector, sizeof sector) != sizeof sector)
        return false;
    ByteCursor c(sector, sizeof sector);
    if (c.matches(ExfatBoot::kFileSystemName, "EXFAT   ", 8) || c.matches(FatBoot::kOemName, "NTFS    ", 8))
        return true;
    FatLayout fat;
    return fat.read(source);
}

FileSystemProbe FileSystemProbe::probe(const ByteSource& source) {
    FileSystemProbe result;
    // Unknown is what a short read or an unrecognised sector returns.
    result.code = kFsUnknown;
    uint8_t sector[512] = {};
    if (source.readAt(0, sector, sizeof sector) != sizeof sector)
        return result;
    ByteCursor c(sector, sizeof sector);
    if (c.matches(ExfatBoot::kFileSystemName, "EXFAT   ", 8)) {
        result.code = kFsExfat;
        result.label = exfatLabel(source, c);
        return result;
    }
    if (c.matches(FatBoot::kOemName, "NTFS    ", 8)) {
        // The NTFS label lives in the $Volume record of the MFT; the scan opens it through TSK.
        result.code = kFsNtfs;
        return result;
    }
    FatLayout fat;
    if (fat.read(source)) {
        // FAT12 volumes are reported under the FAT16 code as well.
        result.code = fat.fatBits == 32 ? kFsFat32 : kFsFat16;
        result.label = fatRootLabel(source, fat);
        if (result.label.empty())
            result.label = latin1(fat.bootLabel);
    }
    return result;
}

} // namespace recovery
