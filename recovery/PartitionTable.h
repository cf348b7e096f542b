// Reads the partition table of a disk or disk image: MBR (with extended partitions) or GPT.
#pragma once

#include <cstdint>
#include <vector>

namespace recovery {

class ByteSource;

struct PartitionSlice {
    uint64_t offset = 0; // bytes from the start of the disk
    uint64_t length = 0; // bytes
    int number = 0;      // 1-based, as the system numbers them
};

class PartitionTable {
  public:
    // The partitions of source, in table order; empty when it holds no table (a bare file system
    // or something unknown). Entries pointing outside the disk are dropped; entries that start at
    // the same sector are one partition.
    static std::vector<PartitionSlice> read(const ByteSource& source);
};

} // namespace recovery
