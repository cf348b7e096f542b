// The library's root object: the partition list (devices, images named in QUORVANE_DISK_IMAGES,
// images opened at run time) and the opening of scans.
#pragma once

#include "card/RecoveryInterfaces.h"
#include "recovery/BlockDeviceList.h"
#include "recovery/EnginePartition.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace recovery {

class DiskScanner;

class RecoveryLib final : public IRecoveryLib {
  public:
    explicit RecoveryLib(BlockDeviceList::Roots roots = BlockDeviceList::Roots());
    virtual ~RecoveryLib();

    int GetPartitionList(IDiskPartition** table, int* count) override;
    int AddDiskImage(const char* utf8Path, int* added) override;
    int OpenScan(IDiskPartition* partition, int flags, int* reserved, IDiskScanner** scanner) override;
    int GetLastErrorText(char16_t* buffer, uint32_t* length) override;

    // The partitions of an image file or device, as AddDiskImage would list them; empty with
    // error set when it cannot be read.
    static std::vector<std::unique_ptr<EnginePartition>> partitionsOf(const std::string& path,
                                                                      std::string* error);
    std::string lastError() const;

  private:
    void listOnce();
    void fail(const std::string& text);

    BlockDeviceList::Roots m_roots;
    mutable std::mutex m_mutex;
    bool m_listed = false;
    std::deque<std::unique_ptr<EnginePartition>> m_partitions;
    std::deque<std::unique_ptr<DiskScanner>> m_scanners;
    std::string m_lastError;
};

} // namespace recovery
