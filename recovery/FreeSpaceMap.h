// The unallocated space of a file system, as byte ranges of the partition, from The Sleuth Kit's
// block allocation; the whole partition when no file system could be opened.
#pragma once

#include "recovery/ByteRange.h"
#include "recovery/WalkResult.h"

#include <functional>

namespace recovery {

class TskVolume;

class FreeSpaceMap {
  public:
    // keepGoing is asked now and then; false stops the walk. A failed walk keeps the free ranges
    // found before the failure in out.
    static WalkResult build(const TskVolume* volume, uint64_t partitionSize,
                            const std::function<bool()>& keepGoing, std::vector<ByteRange>* out);
};

} // namespace recovery
