// The machine's block-device partitions, from /sys/class/block (readable without root). Cards and
// USB-attached disks are listed as removable; every other disk's partitions as fixed, so that
// the system disk is never offered. File system and label come from the udev database, or by
// probing the device when it can be read.
#pragma once

#include "recovery/EnginePartition.h"

#include <string>
#include <vector>

namespace recovery {

// Where the system publishes what the listing reads; tests point these at a made-up tree.
struct BlockDeviceRoots {
    std::string sysClassBlock = "/sys/class/block";
    std::string udevData = "/run/udev/data";
    std::string mountInfo = "/proc/self/mountinfo";
    std::string swaps = "/proc/swaps";
    std::string dev = "/dev";
};

class BlockDeviceList {
  public:
    using Roots = BlockDeviceRoots;
    static std::vector<EnginePartition::Description> list(const Roots& roots = Roots());
};

} // namespace recovery
