// Walks a file system through The Sleuth Kit and collects the files it still describes although
// they were deleted: unallocated directory entries, orphans and NTFS alternate data streams.
#pragma once

#include "recovery/DeletedFile.h"
#include "recovery/WalkResult.h"

#include <functional>
#include <vector>

namespace recovery {

class TskVolume;

class DeletedFileFinder {
  public:
    // keepGoing is asked often (every directory entry); false stops the walk.
    DeletedFileFinder(const TskVolume& volume, std::function<bool()> keepGoing);

    // Done, stopped by keepGoing, or failed with TSK's reason (what was found before a failure
    // stays in out).
    WalkResult run(std::vector<DeletedFile>* out);

  private:
    const TskVolume& m_volume;
    std::function<bool()> m_keepGoing;
};

} // namespace recovery
