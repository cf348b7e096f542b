// Deleted entries that claim the same bytes. A card can hold many deleted entries pointing at one
// range (a file saved again and again, or a hostile image with hundreds of entries on one run of
// clusters); writing each of them copies the same bytes again. The bytes are reported once, under
// the entry that claims the most, and the other entries are named beside it.
#pragma once

#include "recovery/DeletedFile.h"

#include <cstddef>
#include <vector>

namespace recovery {

// For each file, the index of the file whose bytes stand for it: itself, or a file that starts at
// the same place on the disk and whose bytes hold all of its bytes as their beginning (the
// longest such file; the first in order among equals). Files marked in skip stand for
// themselves and for no other.
std::vector<size_t> sharedClaimStandIns(const std::vector<DeletedFile>& files, const std::vector<bool>& skip);

} // namespace recovery
