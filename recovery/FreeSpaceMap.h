// The unallocated space of a file system, as byte ranges of the partition, from The Sleuth Kit's
// block allocation; the whole partition when no file system could be opened.
#pragma once

#include "recovery/ByteRange.h"

#include <functional>

class TskVolume;

class FreeSpaceMap {
  public:
    // keepGoing is asked now and then; false stops and returns false.
    static bool build(const TskVolume* volume, uint64_t partitionSize, const std::function<bool()>& keepGoing,
                      std::vector<ByteRange>* out);
};
