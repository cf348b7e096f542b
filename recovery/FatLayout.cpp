#include "recovery/FatLayout.h"

#include "recovery/ByteCursor.h"
#include "recovery/ByteSource.h"

#include <algorithm>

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
    if (!(c.u8(0) == 0xEB || c.u8(0) == 0xE9) || c.matches(3, "EXFAT   ", 8) || c.matches(3, "NTFS    ", 8))
        return false;
    bytesPerSector = c.le16(11);
    sectorsPerCluster = c.u8(13);
    const uint32_t reserved = c.le16(14);
    const uint32_t fats = c.u8(16);
    const uint32_t rootEntries = c.le16(17);
    uint64_t totalSectors = c.le16(19);
    if (totalSectors == 0)
        totalSectors = c.le32(32);
    uint64_t fatSectors = c.le16(22);
    const bool fat32Block = fatSectors == 0;
    if (fat32Block)
        fatSectors = c.le32(36);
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
    rootCluster = fatBits == 32 ? c.le32(44) : 0;
    dataOffset = dataSector * bytesPerSector;
    totalBytes = totalSectors * bytesPerSector;
    const size_t labelAt = fatBits == 32 ? 71 : 43;
    const size_t signatureAt = fatBits == 32 ? 66 : 38;
    bootLabel.clear();
    if (c.u8(signatureAt) == 0x29)
        bootLabel = trimmedLabel(sector + labelAt, 11);
    return true;
}

bool FatLayout::readFat(const ByteSource& source, std::vector<uint32_t>* entries) const {
    const uint64_t count = uint64_t(clusterCount) + 2;
    const uint64_t need = fatBits == 12 ? (count * 3 + 1) / 2 : count * uint64_t(fatBits / 8);
    if (need > fatBytes)
        return false;
    std::vector<uint8_t> raw(size_t(need), 0);
    // A FAT cut short by a truncated image reads as free clusters.
    source.readAt(fatOffset, raw.data(), raw.size());
    entries->assign(size_t(count), 0);
    ByteCursor c(raw.data(), raw.size());
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t v;
        if (fatBits == 12) {
            const uint32_t pair = c.le16(size_t(i * 3 / 2));
            v = (i & 1) ? pair >> 4 : pair & 0xFFF;
        } else if (fatBits == 16) {
            v = c.le16(size_t(i * 2));
        } else {
            v = c.le32(size_t(i * 4)) & 0x0FFFFFFF;
        }
        (*entries)[size_t(i)] = v;
    }
    return true;
}
