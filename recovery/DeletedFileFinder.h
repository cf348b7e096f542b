// Walks a file system through The Sleuth Kit and collects the files it still describes although
// they were deleted: unallocated directory entries, orphans and NTFS alternate data streams.
#pragma once

#include "recovery/DeletedFile.h"

#include <functional>
#include <vector>

class TskVolume;

class DeletedFileFinder {
  public:
    // keepGoing is asked often (every directory entry); false stops the walk.
    DeletedFileFinder(const TskVolume& volume, std::function<bool()> keepGoing);

    // False when the walk was stopped or TSK failed before finding anything.
    bool run(std::vector<DeletedFile>* out);

  private:
    const TskVolume& m_volume;
    std::function<bool()> m_keepGoing;
};
