#include "recovery/BifragmentCarving.h"

#include "recovery/BufferedReader.h"
#include "recovery/CarveFormats.h"
#include "recovery/FileValidator.h"
#include "recovery/PieceSource.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace recovery {

namespace {

constexpr uint64_t kSector = 512;
// More chunks or members than any real file has: a walk that goes on longer is not following one.
constexpr int kMaxElements = 1 << 20;
// A chunk checked with its CRC is read whole; no PNG chunk of a picture is near this.
constexpr uint32_t kMaxChunk = 64 << 20;

using Clock = std::chrono::steady_clock;

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[1] << 8 | p[0]);
}

// The file as it would be with its first fragment ending at split and the rest coming gap bytes
// later, in the stream's own offsets for the first part.
class Joined {
  public:
    Joined(const ByteSource& stream, uint64_t split, uint64_t gap)
        : m_stream(stream), m_split(split), m_gap(gap) {}
    // Bytes at offset (a stream offset as if there were no gap); false when they do not all exist.
    bool read(uint64_t offset, void* buffer, size_t n) const {
        auto* out = static_cast<uint8_t*>(buffer);
        if (offset < m_split) {
            const size_t before = size_t(std::min<uint64_t>(n, m_split - offset));
            if (m_stream.readAt(offset, out, before) != before)
                return false;
            out += before;
            offset += before;
            n -= before;
        }
        return n == 0 || m_stream.readAt(offset + m_gap, out, n) == n;
    }

    // The end of what the joined file can hold.
    uint64_t end() const { return m_stream.size() > m_gap ? m_stream.size() - m_gap : 0; }

  private:
    const ByteSource& m_stream;
    uint64_t m_split;
    uint64_t m_gap;
};

bool plausibleChunk(const uint8_t header[8]) {
    if (be32(header) > kMaxChunk)
        return false;
    for (int i = 4; i < 8; ++i)
        if (!std::isalpha(header[i]))
            return false;
    return true;
}

// The CRC of a chunk whose header is at offset of the joined file, against the one it stores;
// *next gets the offset after it and *last whether it is IEND.
bool chunkChecksOut(const Joined& file, uint64_t offset, uint64_t* next, bool* last) {
    uint8_t header[8];
    if (!file.read(offset, header, 8) || !plausibleChunk(header))
        return false;
    const uint32_t length = be32(header);
    // Nothing is allocated for a length the stream cannot hold.
    if (offset + 12 + length > file.end())
        return false;
    std::vector<uint8_t> body(size_t(length) + 8);
    if (!file.read(offset + 4, body.data(), body.size()))
        return false;
    const uint32_t crc = uint32_t(crc32(0L, body.data(), uInt(length + 4)));
    if (crc != be32(body.data() + length + 4))
        return false;
    *next = offset + 12 + length;
    *last = std::memcmp(header + 4, "IEND", 4) == 0;
    return true;
}

// Every chunk from offset on up to IEND; the offset after IEND in *end.
bool chunksToEnd(const Joined& file, uint64_t offset, uint64_t* end, Clock::time_point deadline) {
    for (int guard = 0; guard < kMaxElements && Clock::now() < deadline; ++guard) {
        bool last = false;
        if (!chunkChecksOut(file, offset, &offset, &last))
            return false;
        if (last) {
            *end = offset;
            return true;
        }
    }
    return false;
}

// Calls visit(offset, bytes) for the 8 bytes at each offset anchor + k * kSector (k >= 1) up to
// anchor + kMaxGap, reading the stream in large pieces; stops when visit returns true.
template <typename Visit>
bool scanGaps(const ByteSource& stream, uint64_t anchor, Clock::time_point deadline, Visit visit) {
    constexpr size_t kPiece = 1 << 20;
    std::vector<uint8_t> piece(kPiece + 8);
    const uint64_t last = std::min(stream.size(), anchor + BifragmentCarving::kMaxGap + 8);
    for (uint64_t from = anchor + kSector; from + 8 <= last && Clock::now() < deadline; from += kPiece) {
        const size_t want = size_t(std::min<uint64_t>(kPiece + 8, last - from));
        const size_t got = stream.readAt(from, piece.data(), want);
        for (size_t at = 0; at + 8 <= got && at < kPiece; at += kSector)
            if (visit(from + at, piece.data() + at))
                return true;
        if (got < want)
            break;
    }
    return false;
}

bool joinPng(const ByteSource& stream, uint64_t start, Clock::time_point deadline, TwoFragments* found) {
    // The chunks that check out as they lie; p is the first that does not.
    const Joined whole(stream, stream.size(), 0);
    uint64_t p = start + 8;
    for (int guard = 0;; ++guard) {
        bool last = false;
        uint64_t next = 0;
        if (guard == kMaxElements || !chunkChecksOut(whole, p, &next, &last))
            break;
        if (last)
            return false; // whole as it is: nothing to join
        p = next;
    }
    uint8_t header[8];
    if (stream.readAt(p, header, 8) != 8)
        return false;
    uint64_t end = 0;
    if (plausibleChunk(header)) {
        // The split lies in this chunk, after its header: the next header (the anchor) lies a gap
        // further on, and the CRC finds the sector boundary where the first fragment ends.
        const uint64_t anchor = p + 12 + be32(header);
        const uint64_t firstSplit = (p + 8 + kSector - 1) / kSector * kSector;
        return scanGaps(stream, anchor, deadline, [&](uint64_t at, const uint8_t* bytes) {
            if (!plausibleChunk(bytes))
                return false;
            const uint64_t gap = at - anchor;
            for (uint64_t split = firstSplit; split <= anchor && Clock::now() < deadline; split += kSector) {
                const Joined file(stream, split, gap);
                uint64_t next = 0;
                bool last = false;
                if (chunkChecksOut(file, p, &next, &last) &&
                    (last ? (end = next, true) : chunksToEnd(file, next, &end, deadline))) {
                    *found = {"png", split - start, gap, end - split};
                    return true;
                }
            }
            return false;
        });
    }
    // The header itself lies past the split: the split is the sector boundary at or just after p
    // (the chunks before p checked out).
    const uint64_t split = (p + kSector - 1) / kSector * kSector;
    if (split >= p + 8)
        return false;
    return scanGaps(stream, split, deadline, [&](uint64_t at, const uint8_t*) {
        const Joined file(stream, split, at - split);
        if (!chunksToEnd(file, p, &end, deadline))
            return false;
        *found = {"png", split - start, at - split, end - split};
        return true;
    });
}

// The offset at which the walk of local headers from start stops making sense, and the offset of
// the last local header it read whole; false when the walk reaches the central directory (the
// archive is not cut) or finds no member.
bool zipWalk(const ByteSource& stream, uint64_t start, uint64_t* stop, uint64_t* lastMember) {
    uint64_t pos = start;
    bool any = false;
    for (int guard = 0; guard < kMaxElements; ++guard) {
        uint8_t h[30];
        if (stream.readAt(pos, h, sizeof h) != sizeof h)
            break;
        const uint32_t sig = le32(h);
        if (sig == 0x02014b50 || sig == 0x06054b50)
            return false;
        if (sig != 0x04034b50 || (le16(h + 6) & 0x08)) // a data descriptor: sizes not in the header
            break;
        any = true;
        *lastMember = pos;
        pos += 30 + uint64_t(le16(h + 26)) + le16(h + 28) + le32(h + 18);
    }
    *stop = pos;
    return any;
}

bool joinZip(const std::shared_ptr<const ByteSource>& stream, uint64_t start, Clock::time_point deadline,
             TwoFragments* found) {
    uint64_t stop = 0, lastMember = 0;
    if (!zipWalk(*stream, start, &stop, &lastMember))
        return false;
    // The end record states the central directory's offset in the file; where it really lies, less
    // that, is the gap.
    BufferedReader reader(*stream, stop, std::min(stream->size() - stop, BifragmentCarving::kMaxGap * 2));
    for (uint64_t from = 0; Clock::now() < deadline;) {
        const uint64_t at = reader.find("PK\x05\x06", 4, from, reader.size());
        if (at == BufferedReader::npos)
            return false;
        from = at + 1;
        const uint64_t record = stop + at;
        const uint64_t directorySize = reader.le32(at + 12);
        const uint64_t directoryOffset = reader.le32(at + 16);
        const uint64_t end = record + 22 + reader.le16(at + 20);
        if (reader.overrun() || directorySize > record || record - directorySize <= start + directoryOffset)
            continue;
        const uint64_t gap = record - directorySize - start - directoryOffset;
        if (gap % kSector != 0 || gap > BifragmentCarving::kMaxGap)
            continue;
        // The split lies after the last member header read whole, at or before where the walk stopped.
        const uint64_t firstSplit = (lastMember + 30 + kSector - 1) / kSector * kSector;
        for (uint64_t split = std::min(stop, end - gap) / kSector * kSector;
             split >= firstSplit && Clock::now() < deadline; split -= kSector) {
            const uint64_t first = split - start;
            const uint64_t second = end - gap - split;
            const PieceSource file(
                stream, first + second,
                {{0, first, FilePiece::Disk, start}, {first, second, FilePiece::Disk, split + gap}});
            BufferedReader joined(file, 0, file.size());
            CarveMatch match;
            if (!CarveFormats::measure(joined, &match) || match.length != file.size())
                continue;
            if (FileValidator::check(file, match.extension).status == FileStatus::Verified) {
                *found = {match.extension, first, gap, second};
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool BifragmentCarving::join(const std::shared_ptr<const ByteSource>& stream, uint64_t start,
                             TwoFragments* found) {
    uint8_t head[8];
    if (start % kSector != 0 || stream->readAt(start, head, sizeof head) != sizeof head)
        return false;
    const Clock::time_point deadline = Clock::now() + kBudget;
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(head, png, 8) == 0)
        return joinPng(*stream, start, deadline, found);
    if (std::memcmp(head, "PK\x03\x04", 4) == 0)
        return joinZip(stream, start, deadline, found);
    return false;
}

} // namespace recovery
