// Recognises the file system at the start of a byte source and reads its volume label, from the
// on-disk structures alone (no TSK, no mounting): FAT12/16/32, exFAT and NTFS.
#pragma once

#include <cstdint>
#include <string>

namespace recovery {

class ByteSource;

struct FileSystemProbe {
    uint32_t code = 0;    // kFsFat16, kFsFat32, kFsExfat, kFsNtfs or kFsUnknown
    std::u16string label; // empty when the volume has none

    static FileSystemProbe probe(const ByteSource& source);
    // Whether sector 0 is the boot sector of a file system we know (and not a partition table).
    static bool isBootSector(const ByteSource& source);
};

} // namespace recovery
