#include "recovery/FatLayout.h"

#include "recovery/ByteCursor.h"
#include "recovery/ByteSource.h"
#include "recovery/DiskLayout.h"

#include <algorithm>

namespace recovery {

namespace {

std::string trimmedLabel(const uint8_t* bytes, size_t length) {
    std::string label(reinterpret_cast<const char*>(bytes), length);
    while (!label.empty() && (label.back() == ' ' || label.back() == '\0'))
        label.pop_back();
    if (label == "NO NAME")
        label.clear();
    return label;
}

} // namespace

bool FatLayout::read(const ByteSource& source) {
    uint8_t sector[512] = {};
    if (source.readAt(0, sector, sizeof sector) != sizeof sector)
        return false;
    ByteCursor c(sector, sizeof sector);
    // exFAT and NTFS also start with a jump, but leave the classic parameter block zero.
    if (!(c.u8(FatBoot::kJump) == 0xEB || c.u8(FatBoot::kJump) == 0xE9) ||
        c.matches(FatBoot::kOemName, "EXFAT   ", 8) || c.matches(FatBoot::kOemName, "NTFS    ", 8))
        return false;
    bytesPerSector = c.le16(FatBoot::kBytesPerSector);
    sectorsPerCluster = c.u8(FatBoot::kSectorsPerCluster);
    const uint32_t reserved = c.le16(FatBoot::kReservedSectors);
    const uint32_t fats = c.u8(FatBoot::kFatCount);
    const uint32_t rootEntries = c.le16(FatBoot::kRootEntries);
    uint64_t totalSectors = c.le16(FatBoot::kTotalSectors16);
    if (totalSectors == 0)
        totalSectors = c.le32(FatBoot::kTotalSectors32);
    uint64_t fatSectors = c.le16(FatBoot::kFatSectors16);
    const bool fat32Block = fatSectors == 0;
    if (fat32Block)
        fatSectors = c.le32(FatBoot::kFatSectors32);
    // Every count below divides or multiplies by these; reject what no formatter writes.
    const bool sectorOk =
        bytesPerSector == 512 || bytesPerSector == 1024 || bytesPerSector == 2048 || bytesPerSector == 4096;
    const bool clusterOk = sectorsPerCluster != 0 && (sectorsPerCluster & (sectorsPerCluster - 1)) == 0;
    if (!sectorOk || !clusterOk || reserved == 0 || fats == 0 || fats > 4 || fatSectors == 0 ||
        totalSectors == 0)
        return false;
    const uint64_t rootSectors = (uint64_t(rootEntries) * 32 + bytesPerSector - 1) / bytesPerSector;
    const uint64_t dataSector = reserved + uint64_t(fats) * fatSectors + rootSectors;
    if (dataSector >= totalSectors)
        return false;
    // The boot sector is only a claim; the source is what exists. The FATs and the root must lie
    // within it before anything is sized from them: a 1 MiB image whose boot sector claims 2 TiB
    // would otherwise have a FAT of half a gigabyte read for clusters that are not there.
    if (dataSector > source.size() / bytesPerSector)
        return false;
    const uint64_t clusters = (totalSectors - dataSector) / sectorsPerCluster;
    if (clusters == 0 || clusters > 0x0FFFFFF5)
        return false;
    fatBits = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
    if ((fatBits == 32) != fat32Block)
        return false;
    // The FAT must have room for an entry per cluster.
    if (fatSectors * bytesPerSector * 8 < (clusters + 2) * uint64_t(fatBits))
        return false;
    clusterCount = uint32_t(clusters);
    fatOffset = uint64_t(reserved) * bytesPerSector;
    fatBytes = fatSectors * bytesPerSector;
    rootDirOffset = (reserved + uint64_t(fats) * fatSectors) * bytesPerSector;
    rootDirBytes = rootSectors * bytesPerSector;
    rootCluster = fatBits == 32 ? c.le32(FatBoot::kRootCluster32) : 0;
    dataOffset = dataSector * bytesPerSector;
    totalBytes = totalSectors * bytesPerSector;
    const size_t labelAt = fatBits == 32 ? FatBoot::kVolumeLabel32 : FatBoot::kVolumeLabel16;
    const size_t signatureAt = fatBits == 32 ? FatBoot::kExtendedSignature32 : FatBoot::kExtendedSignature16;
    bootLabel.clear();
    if (c.u8(signatureAt) == FatBoot::kExtendedSignatureValue)
        bootLabel = trimmedLabel(sector + labelAt, FatBoot::kLabelLength);
    return true;
}

bool FatLayout::readFat(const ByteSource& source, std::vector<uint32_t>* entries) const {
    const uint64_t count = uint64_t(clusterCount) + 2;
    const uint64_t need = fatBits == 12 ? (count * 3 + 1) / 2 : count * uint64_t(fatBits / 8);
    if (need > fatBytes || fatBits == 0)
        return false;
    // A layout read from a source holds its FAT; anything else was not checked against one.
    if (fatOffset > source.size() || need > source.size() - fatOffset)
        return false;
    entries->assign(size_t(count), 0);
    // Bounded pieces, each a whole number of 3-byte FAT12 pairs and of 2- and 4-byte entries.
    constexpr size_t kPiece = 3 << 18;
    std::vector<uint8_t> raw;
    uint64_t pieceStart = 0;
    uint64_t pieceEnd = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = fatBits == 12 ? i * 3 / 2 : i * uint64_t(fatBits / 8);
        const uint64_t width = fatBits == 32 ? 4 : 2;
        if (at + width > pieceEnd) {
            pieceStart = at;
            raw.assign(size_t(std::min<uint64_t>(kPiece, need - at)), 0);
            // A FAT cut short by a bad read reads as free clusters.
            source.readAt(fatOffset + pieceStart, raw.data(), raw.size());
            pieceEnd = pieceStart + raw.size();
        }
        ByteCursor c(raw.data(), raw.size());
        const size_t local = size_t(at - pieceStart);
        uint32_t v;
        if (fatBits == 12) {
            const uint32_t pair = c.le16(local);
            v = (i & 1) ? pair >> 4 : pair & 0xFFF;
        } else if (fatBits == 16) {
            v = c.le16(local);
        } else {
            v = c.le32(local) & 0x0FFFFFFF;
        }
        (*entries)[size_t(i)] = v;
    }
    return true;
}

} // namespace recovery
