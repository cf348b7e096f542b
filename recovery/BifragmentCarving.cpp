#include "recovery/BifragmentCarving.h"

#include "recovery/BufferedReader.h"
#include "recovery/CarveFormats.h"
#include "recovery/FileValidator.h"
#include "recovery/JpegScanDecoder.h"
#include "recovery/PieceSource.h"
#include "recovery/RangeStream.h"

#include <QtEndian>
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
    return qFromBigEndian<quint32>(p);
}
uint32_t le32(const uint8_t* p) {
    return qFromLittleEndian<quint32>(p);
}
uint16_t le16(const uint8_t* p) {
    return qFromLittleEndian<quint16>(p);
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
        for (size_t at = 0; at + 8 <= got && at < kPiece; at += kSector) {
            if (visit(from + at, piece.data() + at))
                return true;
            if ((at / kSector) % 64 == 63 && Clock::now() >= deadline)
                return false;
        }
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
        // The chunk's type and data run over [p + 4, crcAt); a split leaves its CRC in the rest.
        const uint64_t crcAt = anchor - 4;
        const uint64_t firstSplit = (p + 8 + kSector - 1) / kSector * kSector;
        if (firstSplit >= crcAt)
            return false;
        // The CRC of the first fragment's part up to each candidate split, once; for each gap, that
        // of the rest from each split on, combined (zlib's crc32_combine), so that a chunk of
        // megabytes costs one read per gap rather than one per split.
        std::vector<uint64_t> splits;
        std::vector<uLong> before;
        std::vector<uint8_t> bytes;
        uLong crc = crc32(0L, nullptr, 0);
        for (uint64_t from = p + 4, split = firstSplit; split < crcAt; from = split, split += kSector) {
            bytes.resize(size_t(split - from));
            if (stream.readAt(from, bytes.data(), bytes.size()) != bytes.size())
                return false;
            crc = crc32(crc, bytes.data(), uInt(bytes.size()));
            splits.push_back(split);
            before.push_back(crc);
        }
        std::vector<uLong> blocks(splits.size());
        return scanGaps(stream, anchor, deadline, [&](uint64_t at, const uint8_t* next) {
            if (!plausibleChunk(next))
                return false;
            const uint64_t gap = at - anchor;
            uint8_t stored[4];
            if (stream.readAt(crcAt + gap, stored, 4) != 4)
                return false;
            for (size_t k = 0; k < splits.size(); ++k) {
                const uint64_t to = k + 1 < splits.size() ? splits[k + 1] : crcAt;
                bytes.resize(size_t(to - splits[k]));
                if (stream.readAt(splits[k] + gap, bytes.data(), bytes.size()) != bytes.size())
                    return false;
                blocks[k] = crc32(0L, bytes.data(), uInt(bytes.size()));
            }
            uLong after = crc32(0L, nullptr, 0);
            for (size_t k = splits.size(); k-- > 0;) {
                const uint64_t to = k + 1 < splits.size() ? splits[k + 1] : crcAt;
                after = crc32_combine(blocks[k], after, z_off_t(crcAt - to));
                const uLong whole = crc32_combine(before[k], after, z_off_t(crcAt - splits[k]));
                if (uint32_t(whole) != be32(stored))
                    continue;
                const Joined file(stream, splits[k], gap);
                if (chunksToEnd(file, anchor, &end, deadline)) {
                    *found = {"png", splits[k] - start, gap, end - splits[k]};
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

// ---- JPEG: the scan's Huffman-coded data breaks where the first fragment ends; decoding goes on
// from a point saved just before that, over the bytes of each later sector, and the sector where it
// decodes on is where the rest begins.

// The stream's bytes as fetch spans, with [split, ...) read gap bytes further on; spans of at most
// `piece` bytes, so that a try that fails after a few bytes reads little.
class JoinedFetch {
  public:
    JoinedFetch(const ByteSource& stream, uint64_t split, uint64_t gap, size_t piece)
        : m_stream(stream), m_split(split), m_gap(gap), m_buffer(piece) {}
    size_t operator()(uint64_t offset, const uint8_t** data) {
        size_t want = m_buffer.size();
        uint64_t from = offset;
        if (offset < m_split)
            want = size_t(std::min<uint64_t>(want, m_split - offset));
        else
            from = offset + m_gap;
        const size_t got = m_stream.readAt(from, m_buffer.data(), want);
        *data = m_buffer.data();
        return got;
    }

  private:
    const ByteSource& m_stream;
    uint64_t m_split;
    uint64_t m_gap;
    std::vector<uint8_t> m_buffer;
};

// The marker segments from start to the first scan, fed to decoder; the offset of the scan's data.
bool jpegHeaders(const ByteSource& stream, uint64_t start, JpegScanDecoder* decoder, uint64_t* data) {
    uint64_t pos = start + 2;
    for (int guard = 0; guard < 256; ++guard) {
        uint8_t marker[4];
        if (stream.readAt(pos, marker, 4) != 4 || marker[0] != 0xFF)
            return false;
        const uint16_t length = uint16_t(marker[2] << 8 | marker[3]);
        if (length < 2 || marker[1] < 0xC0 || marker[1] == 0xD9 || (marker[1] >= 0xD0 && marker[1] <= 0xD8))
            return false;
        std::vector<uint8_t> segment(length - 2u);
        if (stream.readAt(pos + 4, segment.data(), segment.size()) != segment.size() ||
            !decoder->segment(marker[1], segment.data(), segment.size()))
            return false;
        pos += 2 + uint64_t(length);
        if (marker[1] == 0xDA) {
            *data = pos;
            return decoder->canDecode();
        }
    }
    return false;
}

// Whether the sector at offset may hold Huffman-coded data: no 0xFF but stuffing and restarts, and
// not one value throughout (zeros of never-written space).
bool mayBeScanData(const uint8_t* sector) {
    bool varies = false;
    for (size_t i = 0; i < kSector; ++i) {
        varies = varies || sector[i] != sector[0];
        if (sector[i] == 0xFF && i + 1 < kSector) {
            const uint8_t next = sector[i + 1];
            if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7) && next != 0xD9)
                return false;
        }
    }
    return varies;
}

bool joinJpeg(const std::shared_ptr<const ByteSource>& stream, uint64_t start, Clock::time_point deadline,
              TwoFragments* found) {
    JpegScanDecoder decoder;
    uint64_t data = 0;
    if (!jpegHeaders(*stream, start, &decoder, &data))
        return false;
    std::vector<JpegScanDecoder::Resume> points;
    uint64_t failedAt = 0, end = 0;
    JoinedFetch contiguous(*stream, stream->size(), 0, 1 << 16);
    if (decoder.decodeScan(std::ref(contiguous), data, &end, &points, &failedAt) || points.empty())
        return false; // the scan decodes as it lies: what is wrong is not a cut
    // The decoder notices foreign bytes a little after they begin: the split is one of the sector
    // boundaries just before where it stopped, and each goes on from the last point before it.
    std::vector<std::pair<uint64_t, JpegScanDecoder::Resume>> splits;
    for (uint64_t split = failedAt / kSector * kSector; split > data && splits.size() < 4; split -= kSector) {
        auto point =
            std::upper_bound(points.begin(), points.end(), split,
                             [](uint64_t at, const JpegScanDecoder::Resume& p) { return at < p.next; });
        if (point != points.begin())
            splits.push_back({split, *std::prev(point)});
    }
    if (splits.empty())
        return false;
    return scanGaps(*stream, splits.back().first, deadline, [&](uint64_t at, const uint8_t*) {
        uint8_t sector[kSector];
        if (stream->readAt(at, sector, kSector) != kSector || !mayBeScanData(sector))
            return false;
        for (const auto& [split, point] : splits) {
            if (at <= split)
                continue;
            const uint64_t gap = at - split;
            JoinedFetch joined(*stream, split, gap, 1024);
            uint64_t markerAt = 0;
            // A few sectors that decode on, then the whole rest.
            if (decoder.decodeFrom(std::ref(joined), point, split + 4 * kSector, &markerAt) ==
                JpegScanDecoder::Outcome::Failed)
                continue;
            JoinedFetch rest(*stream, split, gap, 1 << 16);
            if (decoder.decodeFrom(std::ref(rest), point, 0, &markerAt) != JpegScanDecoder::Outcome::Ended)
                continue;
            // The end of the image follows the scan.
            uint8_t eoi[2];
            if (stream->readAt(markerAt + gap, eoi, 2) != 2 || eoi[0] != 0xFF || eoi[1] != 0xD9)
                continue;
            const uint64_t first = split - start;
            const uint64_t second = markerAt + 2 - split;
            const PieceSource file(
                stream, first + second,
                {{0, first, FilePiece::Disk, start}, {first, second, FilePiece::Disk, split + gap}});
            if (FileValidator::check(file, "jpg").status == FileStatus::Verified) {
                *found = {"jpg", first, gap, second};
                return true;
            }
        }
        return false;
    });
}

} // namespace

bool BifragmentCarving::join(const std::shared_ptr<const ByteSource>& stream, uint64_t start,
                             TwoFragments* found, std::chrono::steady_clock::duration budget) {
    uint8_t head[8];
    if (start % kSector != 0 || stream->readAt(start, head, sizeof head) != sizeof head)
        return false;
    const Clock::time_point deadline = Clock::now() + std::min<Clock::duration>(budget, kBudget);
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(head, png, 8) == 0)
        return joinPng(*stream, start, deadline, found);
    if (std::memcmp(head, "PK\x03\x04", 4) == 0)
        return joinZip(stream, start, deadline, found);
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return joinJpeg(stream, start, deadline, found);
    return false;
}

FragmentJoiner::FragmentJoiner(std::shared_ptr<const RangeStream> stream)
    : m_stream(std::move(stream)),
      m_budget(std::chrono::seconds(std::max<uint64_t>(2, m_stream->size() >> 30))) {}

bool FragmentJoiner::join(uint64_t start, TwoFragments* found) {
    if (m_spent >= m_budget)
        return false;
    const Clock::time_point before = Clock::now();
    const bool joined = BifragmentCarving::join(m_stream, start, found, m_budget - m_spent);
    m_spent += Clock::now() - before;
    return joined;
}

std::vector<FilePiece> FragmentJoiner::pieces(uint64_t start, const TwoFragments& two) const {
    std::vector<FilePiece> both = m_stream->pieces(start, two.first);
    for (FilePiece piece : m_stream->pieces(start + two.first + two.gap, two.second)) {
        piece.fileOffset += two.first;
        both.push_back(piece);
    }
    return both;
}

} // namespace recovery
