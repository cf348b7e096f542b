/*
 * Joins several partition byte ranges into one continuous stream. The constructor records each
 * range's stream start as a running sum; rangeAt binary-searches those starts, and readAt, pieces
 * and partitionOffset use it to turn stream offsets into partition offsets. streamOffset maps the
 * other way by binary-searching the ranges themselves, so it needs them in partition order.
 */
#include "recovery/RangeStream.h"

#include <algorithm>

namespace recovery {

RangeStream::RangeStream(std::shared_ptr<const ByteSource> partition, std::vector<ByteRange> ranges)
    : m_partition(std::move(partition)), m_ranges(std::move(ranges)) {
    for (const ByteRange& r : m_ranges) {
        // Example: ranges {1000, 50} and {4000, 30} give starts 0 and 50 and a size of 80.
        m_starts.push_back(m_size);
        m_size += r.length;
    }
}

size_t RangeStream::rangeAt(uint64_t offset) const {
    // Callers must pass an offset below the size. upper_bound finds the first start past the
    // offset and one step back is its range: with starts 0 and 50, offset 60 gives index 1. Among
    // equal starts left by empty ranges the last one is chosen, so an empty range is never picked.
    return size_t(std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin()) - 1;
}

uint64_t RangeStream::partitionOffset(uint64_t offset) const {
    if (offset >= m_size)
        return 0;
    const size_t i = rangeAt(offset);
    // With the example ranges, stream offset 60 lies 10 bytes into the second range: 4000 + 10 =
    // 4010.
    return m_ranges[i].offset + (offset - m_starts[i]);
}

bool RangeStream::streamOffset(uint64_t partitionOffset, uint64_t* offset) const {
    // The ranges are sorted and apart: the last one starting at or before the offset.
    const auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), partitionOffset,
                                        [](uint64_t at, const ByteRange& r) { return at < r.offset; });
    if (after == m_ranges.begin())
        return false;
    const size_t i = size_t(after - m_ranges.begin()) - 1;
    // Partition offset 2000 falls after range [1000, 1050) begins but past its end, so no range
    // holds it.
    if (partitionOffset >= m_ranges[i].end())
        return false;
    *offset = m_starts[i] + (partitionOffset - m_ranges[i].offset);
    return true;
}

size_t RangeStream::readAt(uint64_t offset, void* buffer, size_t length) const {
    if (offset >= m_size)
        return 0;
    length = size_t(std::min<uint64_t>(length, m_size - offset));
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    size_t i = rangeAt(offset);
    while (done < length && i < m_ranges.size()) {
        const uint64_t in = offset + done - m_starts[i];
        const size_t n = size_t(std::min<uint64_t>(length - done, m_ranges[i].length - in));
        const size_t got = m_partition->readAt(m_ranges[i].offset + in, out + done, n);
        done += got;
        // A short read from the partition ends the stream read; the count tells the caller how far
        // it got.
        if (got < n)
            break;
        ++i;
    }
    return done;
}

std::vector<FilePiece> RangeStream::pieces(uint64_t offset, uint64_t length) const {
    std::vector<FilePiece> out;
    if (offset >= m_size)
        return out;
    length = std::min(length, m_size - offset);
    uint64_t done = 0;
    size_t i = rangeAt(offset);
    while (done < length && i < m_ranges.size()) {
        const uint64_t in = offset + done - m_starts[i];
        const uint64_t n = std::min(length - done, m_ranges[i].length - in);
        // Piece offsets count from the requested offset, not from the stream start: with the
        // example ranges, pieces(40, 20) gives {0, 10, Disk, 1040} and {10, 10, Disk, 4000}.
        out.push_back({done, n, FilePiece::Disk, m_ranges[i].offset + in});
        done += n;
        ++i;
    }
    return out;
}

} // namespace recovery
