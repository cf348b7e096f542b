/*
 * Merges and subtracts lists of byte ranges; subtractRanges relies on both inputs being sorted and
 * merged, as mergedRanges returns them.
 */
#include "recovery/ByteRange.h"

#include <algorithm>

namespace recovery {

std::vector<ByteRange> mergedRanges(std::vector<ByteRange> ranges) {
    ranges.erase(
        std::remove_if(ranges.begin(), ranges.end(), [](const ByteRange& r) { return r.length == 0; }),
        ranges.end());
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    std::vector<ByteRange> out;
    for (const ByteRange& r : ranges) {
        // Touching counts as joining: {0,10} and {10,5} become {0,15}, while {30,2} stays apart;
        // empty ranges were dropped above.
        if (!out.empty() && r.offset <= out.back().end())
            out.back().length = std::max(out.back().end(), r.end()) - out.back().offset;
        else
            out.push_back(r);
    }
    return out;
}

std::vector<ByteRange> subtractRanges(const std::vector<ByteRange>& ranges,
                                      const std::vector<ByteRange>& taken) {
    std::vector<ByteRange> out;
    // t only moves forward across ranges, past taken ranges that end at or before the current
    // start. k scans from there without moving t, since a taken range can also overlap the next
    // range. Example: {0,100} less {10,20} and {50,10} gives {0,10}, {30,20}, {60,40}.
    size_t t = 0;
    for (const ByteRange& r : ranges) {
        uint64_t at = r.offset;
        while (t < taken.size() && taken[t].end() <= at)
            ++t;
        size_t k = t;
        while (at < r.end()) {
            if (k >= taken.size() || taken[k].offset >= r.end()) {
                out.push_back({at, r.end() - at});
                break;
            }
            if (taken[k].offset > at)
                out.push_back({at, taken[k].offset - at});
            at = std::max(at, taken[k].end());
            ++k;
        }
    }
    return out;
}

} // namespace recovery
