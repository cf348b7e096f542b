// A range of bytes of a partition.
#pragma once

#include <cstdint>
#include <vector>

namespace recovery {

struct ByteRange {
    uint64_t offset = 0;
    uint64_t length = 0;
    uint64_t end() const { return offset + length; }
};

// Sorts ranges and joins those that touch or overlap.
std::vector<ByteRange> mergedRanges(std::vector<ByteRange> ranges);
// What of ranges lies outside every range of taken (both sorted and merged).
std::vector<ByteRange> subtractRanges(const std::vector<ByteRange>& ranges,
                                      const std::vector<ByteRange>& taken);

} // namespace recovery
