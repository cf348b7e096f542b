// The seam between the program and the recovery engine library (ZDDataRecoveryLib).
//
// The program reaches the engine only through these abstract classes. The position of each
// virtual operation in its class is part of the contract: the program calls operations by their
// slot in the table, so a class keeps named placeholders in the slots the program never calls.
// Every operation that can fail returns 0 for success. No object handed out is ever released.
#pragma once

#include <cstddef>
#include <cstdint>

class IDiskPartition;
class IDiskScanner;
class IScanParam;
class INotifySink;
class IFoundFile;
class IFileReader;

// Fixed size of the partition table the program hands to GetPartitionList: up to 100 partitions
// and a closing null entry.
constexpr int kPartitionTableSize = 101;

// Event codes passed to INotifySink::Notify.
constexpr int kNotifyProgress = 4;  // first int: percent of the whole work done
constexpr int kNotifyFoundFile = 5; // the file argument is a found file

// Flags for OpenScan's second argument; the program always passes this value.
constexpr int kOpenScanDefault = 0x10000;

// What the engine fills for one partition. The caller zeroes it; the engine writes only the
// documented offsets.
struct PartitionInfo {
    uint8_t reserved0[8];
    int64_t sectorCount; // offset 8: length in 512-byte sectors
    uint8_t reserved16[8];
    uint32_t fileSystem; // offset 24: file-system code (6 FAT16, 7 NTFS, 11 FAT32, 176 exFAT, 218 unknown,
                         // 219 free)
    uint8_t reserved28[36];
    char16_t label[528]; // offset 64: NUL-terminated UTF-16 volume label
    uint8_t inUse;       // offset 1120: set for a partition holding the running system or mounted read-write
    uint8_t reserved1121[7];
};
static_assert(sizeof(PartitionInfo) == 1128, "PartitionInfo is 1128 bytes");
static_assert(offsetof(PartitionInfo, sectorCount) == 8, "sector count at offset 8");
static_assert(offsetof(PartitionInfo, fileSystem) == 24, "file-system code at offset 24");
static_assert(offsetof(PartitionInfo, label) == 64, "label at offset 64");
static_assert(offsetof(PartitionInfo, inUse) == 1120, "in-use flag at offset 1120");

// File-system codes of PartitionInfo::fileSystem.
constexpr uint32_t kFsFat16 = 6;
constexpr uint32_t kFsNtfs = 7;
constexpr uint32_t kFsFat32 = 11;
constexpr uint32_t kFsExfat = 176;
constexpr uint32_t kFsUnknown = 218;
constexpr uint32_t kFsUnallocated = 219;

// Partition kinds returned by IDiskPartition::GetKind.
constexpr int kKindRemovable = 2; // a partition of a removable card or USB disk
constexpr int kKindFixed = 3;     // a partition of a built-in disk: never offered
constexpr int kKindImage = 6;     // a partition inside (or the whole of) a disk-image file

class IRecoveryLib {
  public:
    // 0: fills table with up to 100 partitions and a closing null entry.
    virtual int GetPartitionList(IDiskPartition** table, int* count) = 0;
    // 1: opens a disk-image file (UTF-8 path) and appends its partitions to the list; *added
    // receives how many were added. The program's "Open disk image..." button uses it.
    virtual int AddDiskImage(const char* utf8Path, int* added) = 0;
    // 2: opens a read-only scan of a partition; 0 and *scanner set on success.
    virtual int OpenScan(IDiskPartition* partition, int flags, int* reserved, IDiskScanner** scanner) = 0;
    // 3: why the last failed operation failed, as NUL-terminated UTF-16 (at most *length units,
    // *length receives the units written without the NUL).
    virtual int GetLastErrorText(char16_t* buffer, uint32_t* length) = 0;

  protected:
    ~IRecoveryLib() = default;
};

class IDiskPartition {
  public:
    virtual int GetKind() = 0;                    // 0
    virtual int Reserved1() { return -1; }        // 1
    virtual int GetSize(uint64_t* bytes) = 0;     // 2
    virtual int GetInfo(PartitionInfo* info) = 0; // 3

  protected:
    ~IDiskPartition() = default;
};

class IDiskScanner {
  public:
    // 0: readies the scanner; called by the window when the scan is opened and again by the worker
    // right before Scan. The result is not read.
    virtual int Prepare() = 0;
    virtual int Reserved1() { return -1; }            // 1
    virtual int GetScanParam(IScanParam** param) = 0; // 2
    virtual int Scan(INotifySink* sink) = 0;          // 3: runs the whole scan on the calling thread
    virtual int Reserved4() { return -1; }            // 4
    virtual int Reserved5() { return -1; }            // 5
    virtual int Reserved6() { return -1; }            // 6
    virtual int OpenFile(IFoundFile* file, IFileReader** reader) = 0; // 7

  protected:
    ~IDiskScanner() = default;
};

class IScanParam {
  public:
    virtual int Reserved0() { return -1; }              // 0
    virtual int AddFileType(const char* extension) = 0; // 1: extension in the local 8-bit encoding
    virtual int Reserved2() { return -1; }              // 2
    virtual int Reserved3() { return -1; }              // 3
    virtual int Reserved4() { return -1; }              // 4
    virtual int SetScanMode(int mode) = 0;              // 5: called once with 2 after the last type

  protected:
    ~IScanParam() = default;
};

class INotifySink {
  public:
    // 0: event kNotifyProgress or kNotifyFoundFile (others are ignored); return 0 to go on, -1 to stop.
    virtual int Notify(int event, int arg1, int arg2, int arg3, int arg4, IFoundFile* file) = 0;

  protected:
    ~INotifySink() = default;
};

// What the engine's format checks say of a found file (IFoundFile::GetStatus).
constexpr int kFileVerified = 0;   // the format's own checks pass over the whole file
constexpr int kFileUnverified = 1; // its type has no checks
constexpr int kFileDamaged = 2;    // a check fails: bytes are missing, foreign or cut short

class IFoundFile {
  public:
    virtual uint64_t GetSize() = 0;                     // 0
    virtual int GetStatus() { return kFileUnverified; } // 1: kFileVerified, kFileUnverified or kFileDamaged
    virtual int Reserved2() { return -1; }              // 2
    virtual int Reserved3() { return -1; }              // 3
    virtual int Reserved4() { return -1; }              // 4
    virtual int Reserved5() { return -1; }              // 5
    virtual int Reserved6() { return -1; }              // 6
    virtual const char16_t* GetDescription() = 0;       // 7: free text, not read by the program
    virtual int Reserved8() { return -1; }              // 8
    virtual int Reserved9() { return -1; }              // 9
    virtual int Reserved10() { return -1; }             // 10
    virtual int Reserved11() { return -1; }             // 11
    virtual int Reserved12() { return -1; }             // 12
    virtual int Reserved13() { return -1; }             // 13
    virtual int Reserved14() { return -1; }             // 14
    virtual int Reserved15() { return -1; }             // 15
    // 16: writes the NUL-terminated path; *length holds the buffer's size in units (the program passes 520).
    virtual int GetPath(char16_t* buffer, uint32_t* length) = 0;

  protected:
    ~IFoundFile() = default;
};

class IFileReader {
  public:
    virtual int Reserved0() { return -1; } // 0
    // 1: reads up to length bytes at offset; *bytesRead receives how many were read (0 at the end).
    virtual int Read(void* buffer, uint32_t length, uint64_t offset, uint32_t* bytesRead) = 0;

  protected:
    ~IFileReader() = default;
};

// The one function the engine library exports. It stores the library's root object in *lib.
extern "C" {
typedef int (*RecoveryLibEntry)(IRecoveryLib** lib);
}
#define QUORVANE_RECOVERY_ENTRY_NAME "ZDCreateRecoveryLib"
