// On-disk layout of the structures the engine reads itself rather than through The Sleuth Kit:
// the FAT and exFAT boot sectors and directory entries, the MBR (and its extended boot records)
// and the GPT. Offsets are in bytes from the start of the structure; every multi-byte field is
// little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recovery {

// The classic FAT boot sector (BIOS parameter block), shared by FAT12, FAT16 and FAT32.
namespace FatBoot {
constexpr size_t kJump = 0;               // u8: 0xEB (short jump) or 0xE9 (near jump)
constexpr size_t kOemName = 3;            // 8 bytes: "EXFAT   " or "NTFS    " on those file systems
constexpr size_t kBytesPerSector = 11;    // u16: 512, 1024, 2048 or 4096
constexpr size_t kSectorsPerCluster = 13; // u8: a power of two
constexpr size_t kReservedSectors = 14;   // u16: sectors before the first FAT, boot sector included
constexpr size_t kFatCount = 16;          // u8: copies of the FAT, usually 2
constexpr size_t kRootEntries = 17;       // u16: 32-byte entries of the fixed root (0 on FAT32)
constexpr size_t kTotalSectors16 = 19;    // u16: total sectors; 0 when kTotalSectors32 holds it
constexpr size_t kFatSectors16 = 22;      // u16: sectors of one FAT; 0 on FAT32
constexpr size_t kTotalSectors32 = 32;    // u32: total sectors when they do not fit 16 bits
constexpr size_t kFatSectors32 = 36;      // u32: FAT32 only: sectors of one FAT
constexpr size_t kRootCluster32 = 44;     // u32: FAT32 only: first cluster of the root directory
// The extended block (signature 0x29, then serial, label and type) sits after the parameter
// block, which FAT32 makes 28 bytes longer.
constexpr size_t kExtendedSignature16 = 38; // u8: 0x29 when the label field is present
constexpr size_t kVolumeLabel16 = 43;       // 11 bytes, blank-padded
constexpr size_t kExtendedSignature32 = 66;
constexpr size_t kVolumeLabel32 = 71;
constexpr uint8_t kExtendedSignatureValue = 0x29;
constexpr size_t kLabelLength = 11;
} // namespace FatBoot

// A 32-byte FAT directory entry.
namespace FatDirEntry {
constexpr size_t kSize = 32;
constexpr size_t kName = 0;        // 11 bytes, 8.3 blank-padded; first byte 0 ends the directory
constexpr size_t kAttributes = 11; // u8: 0x08 volume label, 0x0F long-name part
constexpr uint8_t kDeletedMark = 0xE5;
constexpr uint8_t kLongNameAttributes = 0x0F;
constexpr uint8_t kVolumeLabelAttribute = 0x08;
} // namespace FatDirEntry

// The exFAT main boot sector.
namespace ExfatBoot {
constexpr size_t kFileSystemName = 3;           // 8 bytes: "EXFAT   "
constexpr size_t kPartitionOffset = 64;         // u64: sectors before the volume on its disk
constexpr size_t kVolumeLength = 72;            // u64: sectors of the volume
constexpr size_t kFatOffset = 80;               // u32: sectors from the volume start to the FAT
constexpr size_t kFatLength = 84;               // u32: sectors of one FAT
constexpr size_t kClusterHeapOffset = 88;       // u32: sectors from the volume start to cluster 2
constexpr size_t kClusterCount = 92;            // u32: clusters in the heap
constexpr size_t kRootDirectoryCluster = 96;    // u32: first cluster of the root directory
constexpr size_t kBytesPerSectorShift = 108;    // u8: 9 (512 B) to 12 (4 KiB)
constexpr size_t kSectorsPerClusterShift = 109; // u8: sector shift + this is at most 25 (32 MiB)
} // namespace ExfatBoot

// A 32-byte exFAT directory entry.
namespace ExfatDirEntry {
constexpr size_t kSize = 32;
constexpr size_t kType = 0;            // u8: 0 ends the directory; bit 7 set while in use
constexpr uint8_t kVolumeLabel = 0x83; // the label entry
constexpr size_t kLabelCharacters = 1; // u8: characters in the label, at most 15
constexpr size_t kLabel = 2;           // 15 UTF-16LE units
constexpr size_t kMaxLabelCharacters = 15;
} // namespace ExfatDirEntry

// The master boot record and the extended boot records of logical partitions, which share its
// table layout.
namespace Mbr {
constexpr uint64_t kSectorSize = 512;
constexpr size_t kPartitionTable = 446; // four 16-byte entries
constexpr size_t kEntrySize = 16;
constexpr int kEntryCount = 4;
constexpr size_t kSignature = 510; // 0x55 0xAA
// Fields of one table entry.
constexpr size_t kStatus = 0;       // u8: 0x80 bootable, 0 not; anything else is no table
constexpr size_t kType = 4;         // u8: 0 unused, 0xEE protective (a GPT follows)
constexpr size_t kFirstSector = 8;  // u32: in an EBR relative to that EBR (entry 0) or to the
                                    // extended partition (entry 1, the link to the next EBR)
constexpr size_t kSectorCount = 12; // u32
constexpr uint8_t kTypeGptProtective = 0xEE;
} // namespace Mbr

// The GPT header (at sector 1) and its partition entries.
namespace Gpt {
constexpr uint64_t kHeaderSector = 1;
constexpr size_t kHeaderBytes = 92;
constexpr size_t kSignature = 0;        // 8 bytes: "EFI PART"
constexpr size_t kEntriesFirstLba = 72; // u64: sector of the first partition entry
constexpr size_t kEntryCount = 80;      // u32: entries in the array, used or not
constexpr size_t kEntrySize = 84;       // u32: 128 times a power of two
// Fields of one partition entry.
constexpr size_t kEntryTypeGuid = 0;  // 16 bytes: all zero for an unused entry
constexpr size_t kEntryFirstLba = 32; // u64
constexpr size_t kEntryLastLba = 40;  // u64: inclusive
constexpr size_t kMinEntrySize = 128;
} // namespace Gpt

} // namespace recovery
