#include "recovery/SignatureCarver.h"

#include "recovery/BufferedReader.h"
#include "recovery/CarveFormats.h"
#include "recovery/RangeStream.h"

#include <vector>

namespace recovery {

namespace {
constexpr uint64_t kStep = 512;
constexpr size_t kChunk = 4 << 20;
// No single carved file is taken to be larger than this.
constexpr uint64_t kMaxFile = uint64_t(4) << 30;
} // namespace

SignatureCarver::SignatureCarver(std::shared_ptr<const ByteSource> partition, std::vector<ByteRange> ranges)
    : m_partition(std::move(partition)) {
    // Whole sectors only, so that every 512th byte of the stream starts a sector of the partition.
    for (const ByteRange& r : ranges) {
        const uint64_t from = (r.offset + kStep - 1) / kStep * kStep;
        const uint64_t to = r.end() / kStep * kStep;
        if (to > from)
            m_ranges.push_back({from, to - from});
    }
}

bool SignatureCarver::run(const Wanted& wanted, const Progress& progress, const Found& found) {
    RangeStream stream(m_partition, m_ranges);
    const uint64_t total = stream.size();
    std::vector<uint8_t> chunk(kChunk);
    uint64_t pos = 0;
    while (pos < total) {
        if (!progress(pos, total))
            return false;
        const size_t got = stream.readAt(pos, chunk.data(), chunk.size());
        if (got == 0)
            break; // the rest cannot be read (image cut short)
        uint64_t next = pos + got;
        for (size_t off = 0; off + 16 <= got; off += kStep) {
            if (!CarveFormats::mayStart(chunk.data() + off, got - off))
                continue;
            const uint64_t start = pos + off;
            BufferedReader reader(stream, start, kMaxFile);
            reader.setKeepGoing([&] { return progress(start, total); });
            CarveMatch match;
            const bool measured = CarveFormats::measure(reader, &match);
            if (!progress(start, total))
                return false;
            if (!measured || !wanted(match.extension))
                continue;
            CarvedFile file;
            file.extension = match.extension;
            file.startOffset = stream.partitionOffset(start);
            file.size = match.length;
            file.pieces = stream.pieces(start, match.length);
            if (!found(std::move(file)))
                return false;
            // Go on after the file: what lies inside it (thumbnails, embedded parts) is its own.
            const uint64_t after = (start + match.length + kStep - 1) / kStep * kStep;
            if (after >= pos + got) {
                next = after;
                break;
            }
            off = size_t(after - pos) - kStep;
        }
        pos = next;
    }
    progress(total, total);
    return true;
}

} // namespace recovery
