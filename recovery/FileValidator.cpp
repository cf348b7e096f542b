/*
 * Decides whether a recovered file is whole by walking the structure of its format, without
 * decoding it fully. check puts a BufferedReader over the whole source, sniffs the type from the
 * first 16 bytes (kindOf) and the claimed type from the extension (kindOfExtension over
 * kFamilies), and settles mismatches before handing the reader to one per-format check. Each check
 * walks its elements (chunks, boxes, pages, frames, entries) under the kMaxElements guard and
 * returns a Verified, Damaged or Unverified verdict, with a reason naming the byte offset where
 * the walk broke. ZIP inflation draws on one byte budget shared by all members of an archive.
 */
#include "recovery/FileValidator.h"

#include "recovery/BufferedReader.h"
#include "recovery/ByteCursor.h"
#include "recovery/ByteSource.h"
#include "recovery/CarveFormats.h"
#include "recovery/JpegScanDecoder.h"
#include "recovery/MpegAudioFrame.h"
#include "recovery/OggPage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>
#include <zlib.h>

namespace recovery {

namespace {

using Reader = BufferedReader;

// Walks of elements (chunks, boxes, frames, entries) stop after this many: a file with more is
// not checked further than that and counts as damaged.
constexpr int kMaxElements = 4000000;
// Bytes inflated to check ZIP members' CRCs; members past this are checked by structure only.
constexpr uint64_t kMaxInflated = uint64_t(8) << 30;

// A Verified verdict carries the type it was checked as and no reason.
Verdict verified(const char* type) {
    return {FileStatus::Verified, type, {}};
}

// A Damaged verdict carries the type and a reason; the reason string is moved into the verdict.
Verdict damaged(const char* type, std::string why) {
    return {FileStatus::Damaged, type, std::move(why)};
}

// Builds the reason text with the offset where a walk broke, e.g. at("a chunk runs past the end",
// 1024) gives "a chunk runs past the end at byte 1024".
std::string at(const char* text, uint64_t offset) {
    return std::string(text) + " at byte " + std::to_string(offset);
}

// CRC-32 (ISO 3309, as PNG and ZIP use it) of n bytes of r at offset.
bool crcOf(Reader& r, uint64_t offset, uint64_t n, uint32_t seed, uint32_t* crc) {
    // The seed lets a caller continue a running CRC; 0 starts a fresh one. Bytes are read in 64
    // KiB steps, e.g. n = 150000 is read as 65536, 65536 and 18928 bytes. Any failed read returns
    // false and leaves *crc as it was.
    uLong value = seed;
    uint8_t buffer[65536];
    while (n > 0) {
        const size_t step = size_t(std::min<uint64_t>(n, sizeof buffer));
        if (!r.read(offset, buffer, step))
            return false;
        value = ::crc32(value, buffer, uInt(step));
        offset += step;
        n -= step;
    }
    *crc = uint32_t(value);
    return true;
}

// A tag byte is printable ASCII, space included, so "fmt " and "AVI " pass.
bool isTagByte(uint8_t c) {
    return c >= 0x20 && c <= 0x7E;
}

// Four tag bytes at offset; used to tell a real chunk or box header from arbitrary data.
bool isTag(Reader& r, uint64_t offset) {
    for (int i = 0; i < 4; ++i)
        if (!isTagByte(r.u8(offset + uint64_t(i))))
            return false;
    return true;
}

// ---- PNG: the signature, IHDR first, every chunk's CRC, IEND.
Verdict checkPng(Reader& r) {
    // kindOf has already matched the 8-byte signature, so the first chunk must be IHDR, with its
    // length word at 8 and its type at 12, and a length of exactly 13.
    const uint64_t size = r.size();
    if (!r.matches(12, "IHDR", 4) || r.be32(8) != 13)
        return damaged("png", "the header chunk is missing");
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC over type and data:
    // 12 bytes beyond its length. For IHDR at 8 with length 13, the CRC covers bytes 12 to 28, is
    // stored at 29, and the next chunk starts at 33.
    uint64_t pos = 8;
    bool data = false;
    for (int guard = 0; guard < kMaxElements; ++guard) {
        if (pos + 12 > size)
            return damaged("png", at("ends before the end chunk", pos));
        const uint32_t length = r.be32(pos);
        // Lengths above 0x7FFFFFFF are beyond what PNG allows, and any chunk whose 12 + length
        // bytes pass the end of the file fails here before its CRC is read.
        if (length > 0x7FFFFFFF || pos + 12 + length > size)
            return damaged("png", at("a chunk runs past the end", pos));
        for (int i = 0; i < 4; ++i) {
            const uint8_t c = r.u8(pos + 4 + uint64_t(i));
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return damaged("png", at("a chunk has no valid type", pos));
        }
        uint32_t crc = 0;
        if (!crcOf(r, pos + 4, 4 + uint64_t(length), 0, &crc) || crc != r.be32(pos + 8 + length))
            return damaged("png", at("a chunk's CRC does not match", pos));
        // IDAT may appear anywhere before IEND; the flag only records that at least one was seen.
        data = data || r.matches(pos + 4, "IDAT", 4);
        // The chunk is tested for IEND before pos moves on, because the type is read at the old
        // position. Bytes after IEND are never examined.
        const bool end = r.matches(pos + 4, "IEND", 4);
        pos += 12 + uint64_t(length);
        if (end)
            return data ? verified("png") : damaged("png", "no image data");
    }
    return damaged("png", "too many chunks");
}

// ---- JPEG: markers from the start of the image through its end, each segment's length within
// the file, restart markers in their order, and (for Huffman-coded scans) entropy-coded data that
// decodes to exactly the frame's blocks.
Verdict checkJpeg(Reader& r) {
    const uint64_t size = r.size();
    JpegScanDecoder decoder;
    // Starts after the two-byte start-of-image marker that kindOf matched.
    uint64_t pos = 2;
    bool frame = false;
    bool scan = false;
    for (int guard = 0; guard < kMaxElements; ++guard) {
        if (pos + 2 > size)
            return damaged("jpg", "ends before the end-of-image marker");
        if (r.u8(pos) != 0xFF)
            return damaged("jpg", at("a marker was expected", pos));
        uint8_t marker = r.u8(pos + 1);
        // Any number of 0xFF fill bytes may come before the marker code; pos moves to the last
        // 0xFF so the segment is still read relative to pos.
        while (marker == 0xFF && pos + 2 < size) { // fill bytes before a marker
            ++pos;
            marker = r.u8(pos + 1);
        }
        if (marker == 0xD9)
            return frame && scan ? verified("jpg") : damaged("jpg", "no frame or no scan before the end");
        // A second start-of-image, a stuffed zero, a restart marker outside a scan, or any code
        // below 0xC0 cannot begin a segment here.
        if (marker == 0xD8 || marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker < 0xC0)
            return damaged("jpg", at("a marker out of place", pos));
        // The length word follows the marker code, so a segment occupies 2 + length bytes from
        // pos.
        const uint16_t length = r.be16(pos + 2);
        // A segment's length counts its own two bytes.
        if (length < 2 || pos + 2 + length > size)
            return damaged("jpg", at("a segment runs past the end", pos));
        // The segment's body is copied out and handed to the decoder, which keeps the tables and
        // frame it declares for decoding later scans.
        std::vector<uint8_t> segment(length - 2u);
        if (!r.read(pos + 4, segment.data(), segment.size()))
            return damaged("jpg", at("a segment cannot be read", pos));
        if (!decoder.segment(marker, segment.data(), segment.size()))
            return damaged("jpg", at("a segment is malformed", pos));
        if (JpegScanDecoder::isFrame(marker))
            frame = true;
        // After a start-of-scan segment pos points at the first byte of entropy-coded data.
        pos += 2 + uint64_t(length);
        if (marker != 0xDA)
            continue;
        // A scan needs a frame header before it; the check is made only after the scan's segment
        // has been parsed.
        if (!frame)
            return damaged("jpg", at("a scan before the frame", pos));
        scan = true;
        // Huffman-coded data is decoded in the same pass that finds its end, straight from the
        // reader's window.
        if (decoder.canDecode()) {
            // decodeScan pulls windows of up to 64 KiB through fetch and, on success, leaves pos
            // at the marker that ends the scan, so the loop resumes there.
            const uint64_t dataStart = pos;
            const JpegScanDecoder::Fetch fetch = [&r](uint64_t offset, const uint8_t** data) {
                return r.span(offset, 65536, data);
            };
            if (!decoder.decodeScan(fetch, dataStart, &pos))
                return damaged("jpg", at("scan data does not decode", dataStart));
            continue;
        }
        // Other entropy-coded data up to the next marker that is neither stuffing nor a restart.
        int nextRestart = 0;
        bool found = false;
        // Scans for the first 0xFF followed by a byte that is neither a stuffed zero, a fill 0xFF
        // nor a restart; that byte pair is the next marker.
        while (pos + 1 < size && !found) {
            const uint8_t* buffer = nullptr;
            size_t n = r.span(pos, 65536, &buffer);
            uint8_t pair[2];
            // A window of one byte cannot show a 0xFF and its follower together, so the two bytes
            // are read into pair instead.
            if (n < 2) { // the window ends here: this byte and the next one together
                if (!r.read(pos, pair, 2))
                    return damaged("jpg", "scan data cannot be read");
                buffer = pair;
                n = 2;
            }
            size_t i = 0;
            for (; i + 1 < n; ++i) {
                if (buffer[i] != 0xFF)
                    continue;
                const uint8_t next = buffer[i + 1];
                if (next == 0x00 || next == 0xFF)
                    continue;
                if (next >= 0xD0 && next <= 0xD7) {
                    if (next - 0xD0 != nextRestart)
                        return damaged("jpg", at("restart markers out of order", pos + i));
                    nextRestart = (nextRestart + 1) & 7;
                    continue;
                }
                found = true;
                break;
            }
            // Without a find, pos advances by n - 1 so the last byte of this window is looked at
            // again as the first of the next, and a 0xFF split across windows is not missed; e.g.
            // a 65536-byte window advances 65535. The minimum of 1 keeps the loop moving.
            pos += found ? i : (n > 1 ? n - 1 : 1);
        }
        if (!found)
            return damaged("jpg", "scan data runs to the end of the file");
    }
    return damaged("jpg", "too many markers");
}

// ---- ZIP: the end record, the central directory, each entry's local header (same name and
// sizes) and each member's CRC-32.
bool inflateCrc(Reader& r, uint64_t offset, uint64_t packed, uint64_t expectedSize, uint32_t* crc,
                uint64_t* budget) {
    // Negative window bits select raw deflate, which is how ZIP stores method 8 data, with no zlib
    // header or trailer.
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    // Packed bytes are fed in 64 KiB reads and inflated into a 64 KiB buffer whose contents are
    // folded into the CRC each turn.
    std::vector<uint8_t> in(65536), out(65536);
    uLong value = 0;
    uint64_t produced = 0;
    int status = Z_OK;
    uint64_t consumed = 0;
    // The loop stops at the end of the deflate stream, when the packed bytes run out or cannot be
    // read, on any inflate error, or once output passes the stated size or the remaining budget.
    while (status != Z_STREAM_END) {
        if (z.avail_in == 0) {
            const size_t n = size_t(std::min<uint64_t>(in.size(), packed - consumed));
            if (n == 0)
                break;
            if (!r.read(offset + consumed, in.data(), n))
                break;
            consumed += n;
            z.next_in = in.data();
            z.avail_in = uInt(n);
        }
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const size_t got = out.size() - z.avail_out;
        value = ::crc32(value, out.data(), uInt(got));
        produced += got;
        // A member that inflates beyond its stated size is wrong whatever follows.
        if (produced > expectedSize || produced > *budget)
            break;
    }
    // The budget is charged with what was produced even when inflation fails, so later members see
    // less.
    inflateEnd(&z);
    *budget -= std::min(*budget, produced);
    *crc = uint32_t(value);
    // Success needs both the end of the deflate stream and exactly the stated size; the caller
    // compares the CRC.
    return status == Z_STREAM_END && produced == expectedSize;
}

// ZIP walk order: find the end record, switch to the ZIP64 record when a locator precedes it, then
// check each central directory entry against its local header and data.
Verdict checkZip(Reader& r) {
    const uint64_t size = r.size();
    // The end record is 22 bytes plus a comment of up to 65535 bytes, at the very end; the tail
    // is searched backwards in memory.
    uint64_t eocd = BufferedReader::npos;
    // The end record lies in the last 22 + 65535 bytes; e.g. a 100000-byte file has its tail from
    // 34443, 65557 bytes long. Smaller files are taken whole.
    const uint64_t tailStart = size > 22 + 65535 ? size - 22 - 65535 : 0;
    std::vector<uint8_t> tail(size_t(size - tailStart));
    if (size >= 22 && r.read(tailStart, tail.data(), tail.size())) {
        ByteCursor t(tail.data(), tail.size());
        // Candidates are tried from tail.size() - 22 down to 0, so the end record nearest the end
        // of the file is found first. Its comment length at +20 must reach exactly to the end:
        // with no comment, the record sits at tail.size() - 22.
        for (size_t p = tail.size() - 22 + 1; p-- > 0;)
            if (t.le32(p) == 0x06054b50 && p + 22 + t.le16(p + 20) == tail.size()) {
                eocd = tailStart + p;
                break;
            }
    }
    if (eocd == BufferedReader::npos)
        return damaged("zip", "no end record at the end");
    // From the end record: total entries at +10, directory size at +12, directory offset at +16.
    uint64_t entries = r.le16(eocd + 10);
    uint64_t cdSize = r.le32(eocd + 12);
    uint64_t cdOffset = r.le32(eocd + 16);
    // The 20-byte ZIP64 locator directly precedes the end record and holds the ZIP64 end record's
    // offset at +8; that record holds 64-bit entries, size and offset at +32, +40 and +48, and
    // must fit its 56 bytes before the end record.
    if (eocd >= 20 && r.le32(eocd - 20) == 0x07064b50) { // ZIP64 locator
        const uint64_t z64 = r.le64(eocd - 20 + 8);
        if (z64 + 56 > eocd || r.le32(z64) != 0x06064b50)
            return damaged("zip", "the ZIP64 end record is not where its locator says");
        entries = r.le64(z64 + 32);
        cdSize = r.le64(z64 + 40);
        cdOffset = r.le64(z64 + 48);
    }
    // The directory must lie wholly between its offset and the end record; subtracting from eocd
    // keeps the sum from overflowing.
    if (cdOffset > eocd || cdSize > eocd - cdOffset || entries > uint64_t(kMaxElements))
        return damaged("zip", "the central directory does not lie before the end record");
    // An archive of no members is whole when its directory is empty too.
    if (entries == 0)
        return cdSize == 0 ? verified("zip") : damaged("zip", "a directory without entries");
    uint64_t pos = cdOffset;
    uint64_t budget = kMaxInflated;
    // Each directory entry is a 46-byte fixed part followed by name, extra field and comment; the
    // entry must start inside the directory.
    for (uint64_t i = 0; i < entries; ++i) {
        if (pos + 46 > cdOffset + cdSize || r.le32(pos) != 0x02014b50)
            return damaged("zip", at("a central directory entry is missing", pos));
        const uint16_t flags = r.le16(pos + 8);
        const uint16_t method = r.le16(pos + 10);
        const uint32_t crc = r.le32(pos + 16);
        uint64_t packed = r.le32(pos + 20);
        uint64_t unpacked = r.le32(pos + 24);
        const uint16_t nameLength = r.le16(pos + 28);
        const uint16_t extraLength = r.le16(pos + 30);
        const uint16_t commentLength = r.le16(pos + 32);
        // Local header offset; 0xFFFFFFFF in this or either size means the real value is in the
        // ZIP64 extra field.
        uint64_t local = r.le32(pos + 42);
        // ZIP64 extra field: the values that overflowed, in this order.
        const uint64_t extra = pos + 46 + nameLength;
        // Extra fields are 2-byte id, 2-byte length and data. In the ZIP64 field (id 1) only the
        // overflowed values appear, in the order uncompressed size, compressed size, local offset,
        // each read only if it fits the field's length.
        for (uint64_t e = extra; e + 4 <= extra + extraLength;) {
            const uint16_t id = r.le16(e);
            const uint16_t len = r.le16(e + 2);
            if (id == 0x0001) {
                uint64_t v = e + 4;
                if (unpacked == 0xFFFFFFFF && v + 8 <= e + 4 + len) {
                    unpacked = r.le64(v);
                    v += 8;
                }
                if (packed == 0xFFFFFFFF && v + 8 <= e + 4 + len) {
                    packed = r.le64(v);
                    v += 8;
                }
                if (local == 0xFFFFFFFF && v + 8 <= e + 4 + len)
                    local = r.le64(v);
            }
            e += 4 + uint64_t(len);
        }
        // The local header's 30 bytes must lie before the central directory and begin with its
        // signature.
        if (local + 30 > cdOffset || r.le32(local) != 0x04034b50)
            return damaged("zip", at("a member's local header is not where the directory says", local));
        // The local header's name length is at +26 and its method at +8; both must agree with the
        // directory.
        if (r.le16(local + 26) != nameLength || r.le16(local + 8) != method)
            return damaged("zip", at("a local header differs from its directory entry", local));
        // Names are compared byte for byte between directory (after its 46 bytes) and local header
        // (after its 30).
        std::vector<uint8_t> a(nameLength), b(nameLength);
        r.read(pos + 46, a.data(), a.size());
        r.read(local + 30, b.data(), b.size());
        if (a != b)
            return damaged("zip", at("a member's name differs from its directory entry", local));
        // Data starts after the local header, its name and its own extra field, whose length is at
        // +28 and may differ from the directory's.
        const uint64_t data = local + 30 + nameLength + r.le16(local + 28);
        if (data > cdOffset || packed > cdOffset - data)
            return damaged("zip", at("a member runs into the central directory", local));
        // Bit 0 of the flags marks an encrypted member. Methods other than stored (0) and deflate
        // (8) are checked by structure only, as are deflated members once the budget is spent.
        if (!(flags & 1)) { // encrypted members cannot be checked without their password
            uint32_t actual = 0;
            if (method == 0) {
                // A stored member must have equal packed and unpacked sizes and a CRC over its
                // bytes as the directory states.
                if (packed != unpacked || !crcOf(r, data, packed, 0, &actual) || actual != crc)
                    return damaged("zip", at("a stored member's CRC does not match", local));
            } else if (method == 8 && budget > 0) {
                if (!inflateCrc(r, data, packed, unpacked, &actual, &budget) || actual != crc)
                    return damaged("zip", at("a member does not inflate to its CRC", local));
            }
        }
        // r.overrun() is consulted after each entry so reads that went past the file end fail the
        // archive.
        pos += 46 + uint64_t(nameLength) + extraLength + commentLength;
        if (r.overrun())
            return damaged("zip", "the central directory runs past the end");
    }
    return verified("zip");
}

// ---- RIFF (WAV, AVI, WebP): the chunk tree inside the size the header states.
bool walkRiffChunks(Reader& r, uint64_t from, uint64_t to, int depth, std::vector<std::string>* ids,
                    uint64_t* failedAt, int* count) {
    // A chunk is a 4-byte id, a little-endian 32-bit length and its data. LIST and RIFF chunks of
    // at least 4 bytes are recorded as "id:kind" (e.g. "LIST:hdrl") and their contents walked to
    // depth 8; other chunks are recorded only at the top level. count is shared by all levels.
    uint64_t pos = from;
    while (pos + 8 <= to) {
        if (++*count > kMaxElements || !isTag(r, pos)) {
            *failedAt = pos;
            return false;
        }
        const uint64_t length = r.le32(pos + 4);
        const uint64_t end = pos + 8 + length;
        if (end > to) {
            *failedAt = pos;
            return false;
        }
        char id[5] = {};
        r.read(pos, id, 4);
        if ((std::strcmp(id, "LIST") == 0 || std::strcmp(id, "RIFF") == 0) && length >= 4) {
            char kind[5] = {};
            r.read(pos + 8, kind, 4);
            ids->push_back(std::string(id) + ":" + kind);
            if (depth < 8 && !walkRiffChunks(r, pos + 12, end, depth + 1, ids, failedAt, count))
                return false;
        } else if (depth == 0) {
            ids->push_back(id);
        }
        // Chunks are padded to an even length; the last one may leave the pad out.
        pos = end + (length & 1);
    }
    // The loop ends with fewer than 8 bytes left; those may be none, or one missing pad byte (pos
    // past to also passes), but 2 to 7 stray bytes fail.
    if (pos < to && pos + 1 != to) {
        *failedAt = pos;
        return false;
    }
    return true;
}

Verdict checkRiff(Reader& r) {
    const uint64_t size = r.size();
    const char* type = r.matches(8, "WAVE", 4)   ? "wav"
                       : r.matches(8, "AVI ", 4) ? "avi"
                       : r.matches(8, "WEBP", 4) ? "webp"
                                                 : "riff";
    // The header's size counts from byte 8, e.g. 1000 gives an end of 1008; the chunk walk starts
    // at 12, after the form type.
    uint64_t end = 8 + uint64_t(r.le32(4));
    if (end > size)
        return damaged(type, "the header claims more bytes than the file holds");
    std::vector<std::string> ids;
    uint64_t failedAt = 0;
    int count = 0;
    if (!walkRiffChunks(r, 12, end, 0, &ids, &failedAt, &count))
        return damaged(type, at("the chunk tree breaks", failedAt));
    // AVI files beyond 1 GiB continue in RIFF AVIX lists.
    end += end & 1;
    // Each AVIX list is a further RIFF header at the padded end of the previous one, walked the
    // same way; at most 4096 are followed.
    for (int guard = 0; guard < 4096 && r.matches(end, "RIFF", 4) && r.matches(end + 8, "AVIX", 4); ++guard) {
        const uint64_t next = end + 8 + r.le32(end + 4);
        if (next > size || !walkRiffChunks(r, end + 12, next, 0, &ids, &failedAt, &count))
            return damaged(type, at("an AVI continuation breaks", end));
        end = next + (next & 1);
    }
    // has looks for a recorded id; wav needs fmt and data at the top level, avi needs its hdrl and
    // movi lists, webp has no required chunk.
    auto has = [&](const char* id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    if (std::strcmp(type, "wav") == 0 && !(has("fmt ") && has("data")))
        return damaged(type, "no format or no data chunk");
    if (std::strcmp(type, "avi") == 0 && !(has("LIST:hdrl") && has("LIST:movi")))
        return damaged(type, "no header list or no movie list");
    // A RIFF form that is none of the named ones is reported Unverified, with no type.
    if (std::strcmp(type, "riff") == 0)
        return {FileStatus::Unverified, {}, {}};
    return verified(type);
}

// ---- ISO base media (MP4, MOV, 3GP, M4A): boxes that tile the file, a movie box whose chunk
// offsets all point into media data.
const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf", "mvex", "udta"};

// State shared across one recursive walk of the box tree.
struct IsoWalk {
    // Payload ranges of each mdat box as [start after header, end of box).
    std::vector<std::pair<uint64_t, uint64_t>> mdat; // payload ranges
    // Every entry of every stco and co64 box, in the order found, up to kMaxElements.
    std::vector<uint64_t> chunkOffsets;
    bool moov = false;
    bool ftyp = false;
    // Boxes seen at all depths, for the kMaxElements guard.
    int count = 0;
    uint64_t failedAt = 0;
};

// Boxes must tile [from, to) exactly: each header's size moves pos to the next box, and a box past
// to fails.
bool walkBoxes(Reader& r, uint64_t from, uint64_t to, int depth, IsoWalk* w) {
    uint64_t pos = from;
    while (pos < to) {
        if (++w->count > kMaxElements || pos + 8 > to || !isTag(r, pos + 4)) {
            // Inside the movie box, vendors pad with a zero word after the last box.
            if (depth > 0 && to - pos < 8) {
                pos = to;
                break;
            }
            w->failedAt = pos;
            return false;
        }
        uint64_t size = r.be32(pos);
        uint64_t header = 8;
        // A size of 1 means a 64-bit size follows the type and the header is 16 bytes; 0 means the
        // box runs to the end of its enclosing space.
        if (size == 1) {
            size = r.be64(pos + 8);
            header = 16;
        } else if (size == 0) {
            size = to - pos; // to the end of the enclosing space
        }
        if (size < header || size > to - pos) {
            w->failedAt = pos;
            return false;
        }
        char type[5] = {};
        r.read(pos + 4, type, 4);
        if (depth == 0 && std::strcmp(type, "ftyp") == 0)
            w->ftyp = true;
        if (std::strcmp(type, "mdat") == 0)
            w->mdat.push_back({pos + header, pos + size});
        if (std::strcmp(type, "moov") == 0)
            w->moov = true;
        const bool container = std::any_of(std::begin(kContainers), std::end(kContainers),
                                           [&](const char* c) { return std::strcmp(type, c) == 0; });
        if (container && depth < 12 && !walkBoxes(r, pos + header, pos + size, depth + 1, w))
            return false;
        const bool stco = std::strcmp(type, "stco") == 0;
        // Chunk offset boxes carry 4 bytes of version and flags, then an entry count, then 4-byte
        // (stco) or 8-byte (co64) offsets.
        if ((stco || std::strcmp(type, "co64") == 0) && size >= header + 8) {
            const uint64_t n = r.be32(pos + header + 4);
            const uint64_t width = stco ? 4 : 8;
            // The count must fit the box; e.g. a 24-byte stco with an 8-byte header holds at most
            // (24 - 16) / 4 = 2 entries.
            if (n > (size - header - 8) / width) {
                w->failedAt = pos;
                return false;
            }
            for (uint64_t k = 0; k < n && w->chunkOffsets.size() < uint64_t(kMaxElements); ++k) {
                const uint64_t at = pos + header + 8 + k * width;
                w->chunkOffsets.push_back(stco ? r.be32(at) : r.be64(at));
            }
        }
        pos += size;
    }
    return true;
}

Verdict checkIsoMedia(Reader& r) {
    IsoWalk w;
    if (!walkBoxes(r, 0, r.size(), 0, &w))
        return damaged("mp4", at("the box tree breaks", w.failedAt));
    if (!w.moov || w.mdat.empty())
        return damaged("mp4", "no movie box or no media data");
    // Each chunk offset must fall inside some mdat payload, so a movie box pointing into header or
    // missing data fails.
    for (uint64_t offset : w.chunkOffsets) {
        const bool inside =
            std::any_of(w.mdat.begin(), w.mdat.end(), [&](const std::pair<uint64_t, uint64_t>& m) {
                return offset >= m.first && offset < m.second;
            });
        if (!inside)
            return damaged("mp4", at("a chunk offset points outside the media data", offset));
    }
    return verified("mp4");
}

// ---- PDF: the end-of-file marker near the end, startxref pointing at a cross-reference table
// (or stream) whose entries land on the objects they name.
uint64_t skipSpace(Reader& r, uint64_t pos, uint64_t end) {
    // PDF white space, with NUL counted as well.
    while (pos < end) {
        const uint8_t c = r.u8(pos);
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\f' && c != 0)
            break;
        ++pos;
    }
    return pos;
}

bool readNumber(Reader& r, uint64_t* pos, uint64_t end, uint64_t* value) {
    uint64_t v = 0;
    const uint64_t start = *pos;
    // At most 19 digits are read, so the value always fits 64 bits; false when no digit was found.
    while (*pos < end && *pos - start < 19) {
        const uint8_t c = r.u8(*pos);
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
        ++*pos;
    }
    *value = v;
    return *pos > start;
}

// Whether "number generation obj" starts at offset (after optional white space).
bool objectAt(Reader& r, uint64_t offset, uint64_t number, uint64_t size) {
    // Up to 16 bytes of white space may precede the object number. The generation number is read
    // but not compared.
    uint64_t pos = skipSpace(r, offset, std::min(size, offset + 16));
    uint64_t n = 0, g = 0;
    if (!readNumber(r, &pos, size, &n) || n != number)
        return false;
    pos = skipSpace(r, pos, size);
    if (!readNumber(r, &pos, size, &g))
        return false;
    pos = skipSpace(r, pos, size);
    return r.matches(pos, "obj", 3);
}

Verdict checkPdf(Reader& r) {
    const uint64_t size = r.size();
    // The last %%EOF within the final 2048 bytes is taken, since incremental updates append
    // further ones.
    const uint64_t tail = size > 2048 ? size - 2048 : 0;
    uint64_t eof = BufferedReader::npos;
    for (uint64_t from = tail;;) {
        const uint64_t hit = r.find("%%EOF", 5, from, size);
        if (hit == BufferedReader::npos)
            break;
        eof = hit;
        from = hit + 1;
    }
    if (eof == BufferedReader::npos)
        return damaged("pdf", "no end-of-file marker at the end");
    uint64_t startxref = BufferedReader::npos;
    // The last startxref within 1024 bytes before that marker; the number after it is the
    // cross-reference offset.
    for (uint64_t from = eof > 1024 ? eof - 1024 : 0;;) {
        const uint64_t hit = r.find("startxref", 9, from, eof);
        if (hit == BufferedReader::npos)
            break;
        startxref = hit;
        from = hit + 1;
    }
    if (startxref == BufferedReader::npos)
        return damaged("pdf", "no startxref before the end-of-file marker");
    uint64_t pos = skipSpace(r, startxref + 9, eof);
    uint64_t xref = 0;
    if (!readNumber(r, &pos, eof, &xref) || xref >= size)
        return damaged("pdf", "startxref points outside the file");
    // Anything other than a classic table must be an object whose first 4096 bytes contain /XRef;
    // its entries are not followed.
    if (!r.matches(xref, "xref", 4)) {
        // A cross-reference stream: an object whose dictionary says /XRef.
        uint64_t p = xref, n = 0;
        if (!readNumber(r, &p, size, &n) || !objectAt(r, xref, n, size) ||
            r.find("/XRef", 5, xref, std::min(size, xref + 4096)) == BufferedReader::npos)
            return damaged("pdf", at("startxref does not point at a cross-reference", xref));
        return verified("pdf");
    }
    pos = xref + 4;
    int checked = 0;
    // Only the table startxref points at is checked. Subsections ("first count" then count
    // entries) follow until the trailer keyword.
    for (int section = 0; section < 100000; ++section) {
        pos = skipSpace(r, pos, size);
        if (r.matches(pos, "trailer", 7))
            return checked > 0 ? verified("pdf") : damaged("pdf", "an empty cross-reference table");
        uint64_t first = 0, count = 0;
        if (!readNumber(r, &pos, size, &first))
            return damaged("pdf", at("the cross-reference table breaks", pos));
        pos = skipSpace(r, pos, size);
        if (!readNumber(r, &pos, size, &count) || count > uint64_t(kMaxElements))
            return damaged("pdf", at("the cross-reference table breaks", pos));
        pos = skipSpace(r, pos, size);
        // Entries are 20 bytes: 10-digit offset, 5-digit generation, n or f, two-byte end.
        for (uint64_t k = 0; k < count; ++k, pos += 20) {
            uint64_t p = pos, offset = 0;
            if (!readNumber(r, &p, size, &offset) || p != pos + 10)
                return damaged("pdf", at("a cross-reference entry is malformed", pos));
            const uint8_t kind = r.u8(pos + 17);
            // An in-use entry's offset must begin "number generation obj" for object first + k;
            // e.g. in subsection "0 3" the entry at k = 1 must land on object 1. At most 100000
            // are checked; free entries need no object.
            if (kind == 'n' && offset > 0 && checked < 100000) {
                if (offset >= size || !objectAt(r, offset, first + k, size))
                    return damaged("pdf", at("a cross-reference entry does not land on its object", pos));
                ++checked;
            } else if (kind != 'n' && kind != 'f') {
                return damaged("pdf", at("a cross-reference entry is malformed", pos));
            }
        }
    }
    return damaged("pdf", "the cross-reference table has no end");
}

// ---- MP3: an optional ID3v2 tag, then MPEG audio layer III frames of one stream back to back up
// to the end, or to an ID3v1 or APE tag there.
Verdict checkMp3(Reader& r) {
    const uint64_t size = r.size();
    uint64_t pos = 0;
    // The ID3v2 size at bytes 6 to 9 is four 7-bit groups whose high bits must be clear; e.g. 00
    // 00 02 01 gives 2 * 128 + 1 = 257 and audio at 267.
    if (r.matches(0, "ID3", 3)) {
        const uint8_t s0 = r.u8(6), s1 = r.u8(7), s2 = r.u8(8), s3 = r.u8(9);
        if ((s0 | s1 | s2 | s3) & 0x80)
            return damaged("mp3", "the tag's size is malformed");
        pos = 10 + (uint64_t(s0) << 21 | uint64_t(s1) << 14 | uint64_t(s2) << 7 | s3);
        // Flag 0x10 in byte 5 adds a 10-byte footer after the tag.
        if (r.u8(5) & 0x10)
            pos += 10;
        // Some taggers pad with zeros beyond the stated size.
        for (int i = 0; i < 65536 && pos < size && r.u8(pos) == 0; ++i)
            ++pos;
    }
    // Tags at the end: ID3v1 (128 bytes), APE (footer of 32 bytes naming the tag's size).
    uint64_t end = size;
    // An ID3v1 tag is taken off first, then an APE tag before it: its footer's size word at +12
    // counts the tag, plus 32 when the top bit of the word at +20 is set.
    if (end >= 128 && r.matches(end - 128, "TAG", 3))
        end -= 128;
    if (end >= 32 && r.matches(end - 32, "APETAGEX", 8)) {
        const uint64_t ape = r.le32(end - 32 + 12) + ((r.le32(end - 32 + 20) & 0x80000000u) ? 32 : 0);
        if (ape > end)
            return damaged("mp3", "the APE tag claims more than the file");
        end -= ape;
    }
    uint32_t stream = 0;
    int frames = 0;
    while (pos < end) {
        // mpegAudioFrame decodes the header; a length under 24 is taken as no frame. Every frame
        // must share the first frame's stream value and lie wholly before the end tags.
        const MpegAudioFrame h = mpegAudioFrame(r.be32(pos));
        if (h.length < 24 || (frames > 0 && h.stream != stream))
            return damaged("mp3", at("the frame chain breaks", pos));
        if (pos + h.length > end)
            return damaged("mp3", at("the last frame is cut short", pos));
        stream = h.stream;
        pos += h.length;
        if (++frames > kMaxElements)
            return damaged("mp3", "too many frames");
    }
    if (frames == 0)
        return damaged("mp3", "no audio frames");
    // Without a tag at the start, a run of frames cut from the middle of another stream would
    // check out just as well: the frames are whole, the file may not be.
    if (!r.matches(0, "ID3", 3))
        return {FileStatus::Unverified, {}, {}};
    return verified("mp3");
}

// ---- AMR (narrow and wide band storage format): the magic line, then frames whose sizes the
// frame type in each header byte gives, up to the end.
Verdict checkAmr(Reader& r) {
    // Narrow band files start with a 6-byte magic line, wide band ones with 9; kindOf matched only
    // "#!AMR", so anything not wide band is read as narrow band.
    const bool wide = r.matches(0, "#!AMR-WB\n", 9);
    // Bytes of speech data per frame type; 0 for types that do not occur in files (-1: reserved).
    static const int narrow[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, -1, -1, -1, 0};
    static const int wideBand[16] = {17, 23, 32, 36, 40, 46, 50, 58, 60, 5, -1, -1, -1, -1, 0, 0};
    const int* sizes = wide ? wideBand : narrow;
    uint64_t pos = wide ? 9 : 6;
    int frames = 0;
    while (pos < r.size()) {
        const uint8_t header = r.u8(pos);
        // Bits 3 to 6 give the frame type; bit 7 and bits 0 and 1 must be zero (mask 0x83). E.g.
        // 0x3C gives type 7, which in narrow band is 31 bytes, a 32-byte frame.
        const int type = (header >> 3) & 15;
        // Padding bits must be zero.
        if ((header & 0x83) != 0 || sizes[type] < 0)
            return damaged("amr", at("a frame header is invalid", pos));
        pos += 1 + uint64_t(sizes[type]);
        if (pos > r.size())
            return damaged("amr", "the last frame is cut short");
        if (++frames > kMaxElements)
            return damaged("amr", "too many frames");
    }
    return frames > 0 ? verified("amr") : damaged("amr", "no frames");
}

// ---- Ogg: pages back to back with their CRCs, every logical stream begun and ended.
uint32_t oggCrc(const uint8_t* data, size_t n, uint32_t crc) {
    // Table-driven CRC-32 with polynomial 0x04C11DB7, most significant bit first, zero start and
    // no final inversion, as Ogg uses. The table is filled once, by the initialiser of the
    // function-local static.
    static uint32_t table[256];
    static const bool ready = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = i << 24;
            for (int k = 0; k < 8; ++k)
                v = (v & 0x80000000u) ? (v << 1) ^ 0x04C11DB7u : v << 1;
            table[i] = v;
        }
        return true;
    }();
    (void)ready;
    for (size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

Verdict checkOgg(Reader& r) {
    const uint64_t size = r.size();
    uint64_t pos = 0;
    // Serial number of each logical stream mapped to whether its end-of-stream page was seen.
    std::map<uint32_t, bool> streams; // serial -> ended
    std::vector<uint8_t> page;
    for (int guard = 0; pos < size; ++guard) {
        // Each page must begin with the capture pattern and a zero version byte.
        if (guard > kMaxElements || !r.matches(pos, "OggS\0", 5))
            return damaged("ogg", at("a page was expected", pos));
        const OggPage header = OggPage::at(r, pos);
        const uint8_t flags = header.flags;
        const uint32_t serial = header.serial;
        // OggPage::at supplies the page's total length, header and segments included.
        const uint64_t length = header.length;
        if (pos + length > size)
            return damaged("ogg", at("a page runs past the end", pos));
        page.resize(size_t(length));
        r.read(pos, page.data(), page.size());
        const uint32_t stored = r.le32(pos + OggPage::kCrcOffset);
        // The CRC is computed over the whole page with its own CRC field zeroed, then compared
        // with the stored value.
        std::memset(page.data() + OggPage::kCrcOffset, 0, 4);
        if (oggCrc(page.data(), page.size(), 0) != stored)
            return damaged("ogg", at("a page's CRC does not match", pos));
        // Flag 0x02 begins a stream and 0x04 ends it; a page of an unbegun serial fails, and a
        // begin page for a known serial marks it open again.
        if (flags & 0x02)
            streams[serial] = false;
        else if (!streams.count(serial))
            return damaged("ogg", at("a page of a stream that never began", pos));
        if (flags & 0x04)
            streams[serial] = true;
        pos += length;
    }
    for (const auto& s : streams)
        if (!s.second)
            return damaged("ogg", "a stream does not end");
    return streams.empty() ? damaged("ogg", "no pages") : verified("ogg");
}

// ---- BMP: the header's own sizes and the pixel rows it implies.
Verdict checkBmp(Reader& r) {
    const uint64_t size = r.size();
    // File size at 2, pixel data offset at 10 and DIB header size at 14, which selects the layout
    // below.
    const uint32_t stated = r.le32(2);
    const uint32_t dataOffset = r.le32(10);
    const uint32_t header = r.le32(14);
    if (stated > size)
        return damaged("bmp", "the header claims more bytes than the file holds");
    if (header != 12 && header != 40 && header != 52 && header != 56 && header != 64 && header != 108 &&
        header != 124)
        return damaged("bmp", "unknown header size");
    if (dataOffset < 14 + header || dataOffset > size)
        return damaged("bmp", "the pixel data offset lies outside the file");
    // The 12-byte header holds 16-bit width, height, planes and bit count at 18 to 24 and no
    // compression field; larger headers hold signed 32-bit width and height at 18 and 22, planes
    // at 26, bits at 28 and compression at 30.
    const int64_t width = header == 12 ? int64_t(r.le16(18)) : int64_t(int32_t(r.le32(18)));
    int64_t height = header == 12 ? int64_t(r.le16(20)) : int64_t(int32_t(r.le32(22)));
    const uint16_t planes = header == 12 ? r.le16(22) : r.le16(26);
    const uint16_t bits = header == 12 ? r.le16(24) : r.le16(28);
    const uint32_t compression = header == 12 ? 0 : r.le32(30);
    // A negative height marks rows stored top-down; only its magnitude counts.
    height = height < 0 ? -height : height;
    if (planes != 1 || width <= 0 || height == 0 ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return damaged("bmp", "the header is malformed");
    // Uncompressed rows are padded to four bytes; compressed data states its own size.
    if (compression == 0 || compression == 3) {
        // Rows are padded to 4 bytes; e.g. width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
        // Dividing the space left instead of multiplying keeps height * row from overflowing.
        const uint64_t row = (uint64_t(width) * bits + 31) / 32 * 4;
        if (uint64_t(height) > (size - dataOffset) / std::max<uint64_t>(row, 1))
            return damaged("bmp", "the pixel rows run past the end");
    } else if (header != 12 && uint64_t(dataOffset) + r.le32(34) > size) {
        return damaged("bmp", "the pixel data runs past the end");
    }
    return verified("bmp");
}

// ---- GIF and TIFF: the block and directory walks of the carver, which must fit in the file.
Verdict checkByMeasure(Reader& r, const char* type) {
    CarveMatch match;
    // CarveFormats::measure must recognise the same type (TIFF is passed as "tif") and measure a
    // length within the file.
    if (!CarveFormats::measure(r, &match) || match.extension != type || match.length > r.size())
        return damaged(type, "its structure breaks before its end");
    return verified(type);
}

// ---- Types by their first bytes.
enum class Kind { None, Jpeg, Png, Gif, Bmp, Tiff, Pdf, Zip, Riff, IsoMedia, Mp3, Amr, Ogg };

Kind kindOf(Reader& r) {
    // A file shorter than 16 bytes leaves the rest zero. clearOverrun resets the flag checkZip
    // later tests, so only reads made by a check itself can trip it.
    uint8_t h[16] = {};
    r.read(0, h, std::min<uint64_t>(sizeof h, r.size()));
    r.clearOverrun();
    if (h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF)
        return Kind::Jpeg;
    if (std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0)
        return Kind::Png;
    if (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0)
        return Kind::Gif;
    if (h[0] == 'B' && h[1] == 'M')
        return Kind::Bmp;
    if (std::memcmp(h, "II*\0", 4) == 0 || std::memcmp(h, "MM\0*", 4) == 0)
        return Kind::Tiff;
    if (std::memcmp(h, "%PDF-", 5) == 0)
        return Kind::Pdf;
    if (std::memcmp(h, "PK\x03\x04", 4) == 0 || std::memcmp(h, "PK\x05\x06", 4) == 0)
        return Kind::Zip;
    if (std::memcmp(h, "RIFF", 4) == 0)
        return Kind::Riff;
    // ISO media is recognised by a box type at offset 4, after the first box's size word.
    if (std::memcmp(h + 4, "ftyp", 4) == 0 || std::memcmp(h + 4, "moov", 4) == 0 ||
        std::memcmp(h + 4, "mdat", 4) == 0 || std::memcmp(h + 4, "wide", 4) == 0 ||
        std::memcmp(h + 4, "free", 4) == 0)
        return Kind::IsoMedia;
    if (std::memcmp(h, "#!AMR", 5) == 0)
        return Kind::Amr;
    if (std::memcmp(h, "OggS", 4) == 0)
        return Kind::Ogg;
    // Tested last: after an ID3 tag, or an 11-bit frame sync with layer bits 01, i.e. layer III.
    if (std::memcmp(h, "ID3", 3) == 0 || (h[0] == 0xFF && (h[1] & 0xE6) == 0xE2))
        return Kind::Mp3;
    return Kind::None;
}

// An extension list ends at nullptr.
struct Family {
    Kind kind;
    const char* const* extensions;
};

const char* const kJpeg[] = {"jpg", "jpeg", "jpe", "jfif", nullptr};
const char* const kPng[] = {"png", nullptr};
const char* const kGif[] = {"gif", nullptr};
const char* const kBmp[] = {"bmp", "dib", nullptr};
const char* const kTiff[] = {"tif", "tiff", nullptr};
const char* const kPdf[] = {"pdf", nullptr};
const char* const kZip[] = {"zip", "docx", "xlsx", "pptx", "odt", "ods",  "odp",
                            "odg", "odf",  "epub", "jar",  "apk", nullptr};
const char* const kRiff[] = {"wav", "avi", "webp", nullptr};
const char* const kIso[] = {"mp4", "mov", "3gp", "3g2", "m4a", "m4v", nullptr};
const char* const kMp3[] = {"mp3", nullptr};
const char* const kAmr[] = {"amr", nullptr};
const char* const kOgg[] = {"ogg", "oga", "ogv", "opus", nullptr};

const Family kFamilies[] = {{Kind::Jpeg, kJpeg},    {Kind::Png, kPng}, {Kind::Gif, kGif}, {Kind::Bmp, kBmp},
                            {Kind::Tiff, kTiff},    {Kind::Pdf, kPdf}, {Kind::Zip, kZip}, {Kind::Riff, kRiff},
                            {Kind::IsoMedia, kIso}, {Kind::Mp3, kMp3}, {Kind::Amr, kAmr}, {Kind::Ogg, kOgg}};

// Comparison is exact, so extensions must already be lower case, as typeExtension gives them.
Kind kindOfExtension(const std::string& extension) {
    for (const Family& f : kFamilies)
        for (const char* const* e = f.extensions; *e; ++e)
            if (extension == *e)
                return f.kind;
    return Kind::None;
}

} // namespace

// Whether the extension names a type this validator has a check for.
bool FileValidator::checks(const std::string& extension) {
    return kindOfExtension(extension) != Kind::None;
}

// Content decides the check: a known extension with unknown content is Damaged, a known extension
// with other content is Damaged, an unknown extension with known content is checked by its
// content, and neither known gives an empty Verdict.
Verdict FileValidator::check(const ByteSource& file, const std::string& extension) {
    BufferedReader r(file, 0, file.size());
    const Kind claimed = kindOfExtension(extension);
    const Kind found = kindOf(r);
    if (found == Kind::None) {
        if (claimed == Kind::None)
            return {};
        return damaged(extension.c_str(), "does not begin like a ." + extension + " file");
    }
    // An MP3 frame header is two bytes any file may hold; only a name or a tag makes it one.
    if (found == Kind::Mp3 && claimed != Kind::Mp3 && !r.matches(0, "ID3", 3))
        return {};
    if (claimed != Kind::None && claimed != found)
        return damaged(extension.c_str(), "holds another type of file");
    Verdict v;
    switch (found) {
    case Kind::Jpeg:
        v = checkJpeg(r);
        break;
    case Kind::Png:
        v = checkPng(r);
        break;
    case Kind::Gif:
        v = checkByMeasure(r, "gif");
        break;
    case Kind::Bmp:
        v = checkBmp(r);
        break;
    case Kind::Tiff:
        v = checkByMeasure(r, "tif");
        break;
    case Kind::Pdf:
        v = checkPdf(r);
        break;
    case Kind::Zip:
        v = checkZip(r);
        break;
    case Kind::Riff:
        v = checkRiff(r);
        break;
    case Kind::IsoMedia:
        v = checkIsoMedia(r);
        break;
    case Kind::Mp3:
        v = checkMp3(r);
        break;
    case Kind::Amr:
        v = checkAmr(r);
        break;
    case Kind::Ogg:
        v = checkOgg(r);
        break;
    case Kind::None:
        break;
    }
    return v;
}

// Lower-cased text after the last dot, only when that dot follows the last slash; e.g.
// "dir/Photo.JPG" gives "jpg", "dir.d/file" gives empty, and any extension holding ':' gives
// empty.
std::string typeExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    if (ext.find(':') != std::string::npos)
        return {};
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Unverified and any value not listed both map to "unverified".
const char* statusName(FileStatus status) {
    switch (status) {
    case FileStatus::Verified:
        return "verified";
    case FileStatus::Damaged:
        return "damaged";
    case FileStatus::Unverified:
        break;
    }
    return "unverified";
}

} // namespace recovery
