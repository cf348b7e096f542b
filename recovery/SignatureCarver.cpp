#include "recovery/SignatureCarver.h"

#include "recovery/BifragmentCarving.h"
#include "recovery/BufferedReader.h"
#include "recovery/CarveFormats.h"
#include "recovery/PieceSource.h"
#include "recovery/RangeStream.h"
#include "recovery/SliceSource.h"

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

namespace {

// Types whose payload is raw samples or pixels: a whole file of another type inside one means the
// header's length ran over other files (a sound whose header claims 1.7 MB over two pictures).
bool holdsNoFiles(const std::string& extension) {
    return extension == "wav" || extension == "bmp";
}

// The first whole, checked file of another type that starts inside [start + step, end) of stream.
uint64_t fileInside(const std::shared_ptr<const ByteSource>& stream, uint64_t start, uint64_t end) {
    uint8_t head[16];
    for (uint64_t at = start + kStep; at + sizeof head <= end; at += kStep) {
        if (stream->readAt(at, head, sizeof head) != sizeof head ||
            !CarveFormats::mayStart(head, sizeof head))
            continue;
        BufferedReader reader(*stream, at, end - at);
        CarveMatch inner;
        if (!CarveFormats::measure(reader, &inner))
            continue;
        const SliceSource bytes(stream, at, inner.length);
        if (FileValidator::check(bytes, inner.extension).status == FileStatus::Verified)
            return at;
    }
    return BufferedReader::npos;
}

} // namespace

bool SignatureCarver::run(const Wanted& wanted, const Progress& progress, const Found& found) {
    auto stream = std::make_shared<RangeStream>(m_partition, m_ranges);
    const uint64_t total = stream->size();
    std::vector<uint8_t> chunk(kChunk);
    FragmentJoiner joiner(stream);
    // Carves what starts at start; returns where the scan goes on (0: at the next sector, kStopped:
    // a stop was asked for). After a whole file the scan goes on past it: what lies inside it
    // (thumbnails, embedded parts) is its own. After a damaged one, the next sector may start a file
    // the claimed length ran over.
    constexpr uint64_t kStopped = ~uint64_t(0);
    const auto carveAt = [&](uint64_t start) -> uint64_t {
        BufferedReader reader(*stream, start, kMaxFile);
        reader.setKeepGoing([&] { return progress(start, total); });
        CarveMatch match;
        const bool measured = CarveFormats::measure(reader, &match);
        if (!progress(start, total))
            return kStopped;
        // A file whose structure breaks off (PNG, ZIP) or whose data stops decoding (JPEG) may go on
        // after another file's clusters; the scan goes on after its first fragment.
        const auto joined = [&]() -> uint64_t {
            TwoFragments two;
            if (!joiner.join(start, &two) || !wanted(two.extension))
                return 0;
            CarvedFile file;
            file.extension = two.extension;
            file.startOffset = stream->partitionOffset(start);
            file.size = two.size();
            file.pieces = joiner.pieces(start, two);
            file.verdict =
                FileValidator::check(PieceSource(m_partition, file.size, file.pieces), file.extension);
            if (!found(std::move(file)))
                return kStopped;
            return start + (two.first + kStep - 1) / kStep * kStep;
        };
        if (!measured)
            return joined();
        if (!wanted(match.extension))
            return 0;
        Verdict verdict = FileValidator::check(SliceSource(stream, start, match.length), match.extension);
        if (verdict.status != FileStatus::Damaged && holdsNoFiles(match.extension)) {
            const uint64_t inside = fileInside(stream, start, start + match.length);
            if (inside != BufferedReader::npos)
                verdict = {FileStatus::Damaged, verdict.type,
                           "another whole file starts inside it at byte " + std::to_string(inside - start)};
        }
        if (verdict.status == FileStatus::Damaged && match.extension == "jpg")
            if (const uint64_t after = joined())
                return after;
        const bool whole = verdict.status != FileStatus::Damaged;
        CarvedFile file;
        file.extension = match.extension;
        file.startOffset = stream->partitionOffset(start);
        file.size = match.length;
        file.pieces = stream->pieces(start, match.length);
        file.verdict = std::move(verdict);
        if (!found(std::move(file)))
            return kStopped;
        return whole ? (start + match.length + kStep - 1) / kStep * kStep : 0;
    };
    uint64_t pos = 0;
    while (pos < total) {
        if (!progress(pos, total))
            return false;
        const size_t got = stream->readAt(pos, chunk.data(), chunk.size());
        if (got == 0)
            break; // the rest cannot be read (image cut short)
        uint64_t next = pos + got;
        for (size_t off = 0; off + 16 <= got; off += kStep) {
            if (!CarveFormats::mayStart(chunk.data() + off, got - off))
                continue;
            const uint64_t after = carveAt(pos + off);
            if (after == kStopped)
                return false;
            if (after == 0)
                continue;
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
