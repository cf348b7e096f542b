// The layout of a FAT12/16/32 file system, read from its boot sector. All offsets are relative to
// the start of the file system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recovery {

class ByteSource;

class FatLayout {
  public:
    // Reads the boot sector of source; false when it is not a plausible FAT boot sector.
    bool read(const ByteSource& source);

    int fatBits = 0; // 12, 16 or 32
    uint32_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint64_t fatOffset = 0;     // first FAT
    uint64_t fatBytes = 0;      // one FAT
    uint64_t rootDirOffset = 0; // FAT12/16 fixed root directory
    uint64_t rootDirBytes = 0;
    uint32_t rootCluster = 0;  // FAT32 root directory's first cluster
    uint64_t dataOffset = 0;   // cluster 2
    uint32_t clusterCount = 0; // clusters 2 .. clusterCount + 1 exist
    uint64_t totalBytes = 0;
    std::string bootLabel; // label in the boot sector, blanks trimmed, "NO NAME" dropped

    uint64_t clusterBytes() const { return uint64_t(bytesPerSector) * sectorsPerCluster; }
    uint64_t clusterOffset(uint32_t cluster) const {
        return dataOffset + uint64_t(cluster - 2) * clusterBytes();
    }
    bool validCluster(uint32_t cluster) const { return cluster >= 2 && cluster < clusterCount + 2; }
    // Reads the first FAT: entry i of the result is the FAT entry of cluster i (0 free).
    bool readFat(const ByteSource& source, std::vector<uint32_t>* entries) const;
};

} // namespace recovery
