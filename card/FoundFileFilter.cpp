/*
 * A found file passes when its size reaches minimumBytes and its name contains the part, in any
 * case.
 */
#include "card/FoundFileFilter.h"

#include "card/ZDQuickScanFileNode.h"

namespace quorvane::card {

bool FoundFileFilter::takes(const ZDQuickScanFileNode& node) const {
    return node.size >= minimumBytes && (name.isEmpty() || node.fileName.contains(name, Qt::CaseInsensitive));
}

} // namespace quorvane::card
