/*
 * Measures the length of a file starting at the reader's offset 0 by walking its format's
 * structure (segments, chunks, blocks, directories, records, boxes, pages, frames, allocation
 * tables) or by taking a size its header states. mayStart is a quick test on the first bytes.
 * measure tries every measurer in a fixed order and keeps the first whose length is positive and
 * within the reader. canProduce names the extensions they can set. Walks are bounded by
 * kMaxSearch, kMaxElements or their own guards. Reads past the end yield zeros and set overrun,
 * which several measurers check to reject a truncated file.
 */
#include "recovery/CarveFormats.h"

#include "recovery/BufferedReader.h"
#include "recovery/MpegAudioFrame.h"
#include "recovery/OggPage.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace recovery {

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
// Formats whose end is found by searching stop looking this far from the start.
constexpr uint64_t kMaxSearch = 256 * kMiB;
// Structures walked element by element stop after this many elements.
constexpr int kMaxElements = 4000000;

using Reader = BufferedReader;

// All four bytes must be printable ASCII; a byte past the end reads as 0 and fails.
bool isPrintableTag(Reader& r, uint64_t at) {
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = r.u8(at + uint64_t(i));
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// ---- JPEG: markers up to the scan, entropy-coded data up to the end-of-image marker.
bool measureJpeg(Reader& r, CarveMatch* m) {
    // A JPEG starts FF D8 FF. The walk then expects a marker (FF plus a code) at every segment
    // boundary from offset 2 and stops at 256 MiB.
    if (!(r.u8(0) == 0xFF && r.u8(1) == 0xD8 && r.u8(2) == 0xFF))
        return false;
    const uint64_t limit = std::min(r.size(), kMaxSearch);
    uint64_t pos = 2;
    bool sawFrame = false;
    for (int guard = 0; guard < kMaxElements && pos + 2 <= limit; ++guard) {
        if (r.u8(pos) != 0xFF)
            return false;
        uint8_t marker = r.u8(pos + 1);
        // Extra FF bytes before a marker code are fill and are skipped one at a time.
        while (marker == 0xFF && pos + 2 < limit) { // fill bytes
            ++pos;
            marker = r.u8(pos + 1);
        }
        // An end-of-image marker is accepted only after a frame header has been seen; the length
        // includes its two bytes.
        if (marker == 0xD9) {
            if (!sawFrame)
                return false;
            m->extension = "jpg";
            m->length = pos + 2;
            return true;
        }
        // A second start-of-image, or FF 00 where a marker belongs, ends the walk as no JPEG.
        if (marker == 0xD8 || marker == 0x00)
            return false;
        // Restart markers D0-D7 and 01 carry no length field.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        // The big-endian length after the marker counts itself but not the marker: FF E0 00 10
        // puts the next marker 18 bytes on.
        const uint16_t length = r.be16(pos + 2);
        if (length < 2)
            return false; // a segment length counts its own two bytes
        // C0-CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditioning).
        if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC))
            sawFrame = true;
        pos += 2 + uint64_t(length);
        // Only a start-of-scan segment is followed by entropy-coded data. The scan below finds the
        // next marker, which may be the end of image or, in multi-scan images, another segment.
        if (marker != 0xDA)
            continue;
        // Entropy-coded data: FF is followed by 00 (stuffing) or a restart marker inside it.
        uint8_t buffer[65536];
        bool found = false;
        // The data is read in 64 KiB chunks into a stack buffer. An FF followed by anything but
        // 00, FF or a restart code is the next marker, and pos is left on it for the outer loop.
        while (pos < limit && !found) {
            const size_t n = size_t(std::min<uint64_t>(sizeof buffer, limit - pos));
            if (!r.read(pos, buffer, n))
                return false;
            for (size_t i = 0; i + 1 < n; ++i) {
                if (buffer[i] != 0xFF)
                    continue;
                const uint8_t next = buffer[i + 1];
                if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7))
                    continue;
                pos += i;
                found = true;
                break;
            }
            // Chunks overlap by one byte, so an FF at a chunk's last byte is checked together with
            // the byte after it; a one-byte tail advances by one.
            if (!found)
                pos += n > 1 ? n - 1 : 1;
        }
        if (!found)
            return false;
    }
    return false;
}

// ---- PNG: chunks up to IEND.
bool measurePng(Reader& r, CarveMatch* m) {
    // The signature is eight bytes, and the first chunk, IHDR, must have its type at 12, after its
    // four-byte length.
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!r.matches(0, sig, 8) || !r.matches(12, "IHDR", 4))
        return false;
    uint64_t pos = 8;
    for (int guard = 0; guard < kMaxElements; ++guard) {
        // Each chunk is a four-byte length, a printable four-byte type, the data and a four-byte
        // CRC, so the next chunk starts 12 + length on: IHDR's 13 data bytes put the second chunk
        // at 33. CRCs are not checked here.
        const uint32_t length = r.be32(pos);
        if (length > 0x7FFFFFFF || !isPrintableTag(r, pos + 4))
            return false;
        const bool end = r.matches(pos + 4, "IEND", 4);
        pos += 12 + uint64_t(length);
        // A chunk that runs past the reader rejects the file, so a truncated PNG is not measured.
        if (pos > r.size())
            return false;
        if (end) {
            m->extension = "png";
            m->length = pos;
            return true;
        }
    }
    return false;
}

// ---- GIF: blocks up to the trailer.
bool skipSubBlocks(Reader& r, uint64_t* pos) {
    // Data sub-blocks each start with a size byte. The zero-size terminator ends the run and
    // leaves pos just past it; an overrun size byte fails.
    for (int guard = 0; guard < kMaxElements; ++guard) {
        const uint8_t size = r.u8(*pos);
        if (r.overrun())
            return false;
        *pos += 1 + uint64_t(size);
        if (size == 0)
            return true;
    }
    return false;
}

bool measureGif(Reader& r, CarveMatch* m) {
    if (!(r.matches(0, "GIF87a", 6) || r.matches(0, "GIF89a", 6)))
        return false;
    // The 6-byte signature and the 7-byte screen descriptor end at 13. Bit 7 of the packed byte at
    // 10 adds a global colour table of 2^(k+1) three-byte entries, k being its low three bits,
    // e.g. 768 bytes for k = 7.
    const uint8_t packed = r.u8(10);
    uint64_t pos = 13;
    if (packed & 0x80)
        pos += 3 * (uint64_t(2) << (packed & 7));
    for (int guard = 0; guard < kMaxElements && !r.overrun(); ++guard) {
        // 3B is the trailer. 21 is an extension: introducer and label, then sub-blocks. 2C is an
        // image: a 10-byte descriptor with its own packed byte at 9, an optional local colour
        // table, a code-size byte, then data sub-blocks. Any other byte rejects.
        const uint8_t block = r.u8(pos);
        if (block == 0x3B) {
            m->extension = "gif";
            m->length = pos + 1;
            return !r.overrun();
        }
        if (block == 0x21) {
            pos += 2;
            if (!skipSubBlocks(r, &pos))
                return false;
        } else if (block == 0x2C) {
            const uint8_t local = r.u8(pos + 9);
            pos += 10;
            if (local & 0x80)
                pos += 3 * (uint64_t(2) << (local & 7));
            pos += 1; // LZW minimum code size
            if (!skipSubBlocks(r, &pos))
                return false;
        } else {
            return false;
        }
    }
    return false;
}

// ---- BMP: the header states the file size.
bool measureBmp(Reader& r, CarveMatch* m) {
    if (!r.matches(0, "BM", 2))
        return false;
    // The file size at 2 is taken as the length only after checks: reserved bytes at 6 are zero,
    // the DIB header size at 14 is a known one, pixel data starts past the 14-byte file header and
    // that DIB header but before the end, and the whole size fits inside the reader.
    const uint32_t size = r.le32(2);
    const uint32_t dataOffset = r.le32(10);
    const uint32_t header = r.le32(14);
    const bool headerOk = header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
                          header == 108 || header == 124;
    if (!headerOk || r.le32(6) != 0 || dataOffset < 14 + header || dataOffset >= size || size > r.size())
        return false;
    // Planes sit at 22 in the 12-byte core header, whose width and height are 16-bit, and at 26 in
    // the larger headers; the value must be 1.
    const uint16_t planes = header == 12 ? r.le16(22) : r.le16(26);
    if (planes != 1)
        return false;
    m->extension = "bmp";
    m->length = size;
    return true;
}

// ---- TIFF: the furthest byte any directory entry or strip points at.
bool measureTiff(Reader& r, CarveMatch* m) {
    // II*\0 marks little-endian and MM\0* big-endian; u16 and u32 read in the file's byte order.
    const bool little = r.matches(0, "II*\0", 4);
    if (!little && !r.matches(0, "MM\0*", 4))
        return false;
    auto u16 = [&](uint64_t at) { return little ? r.le16(at) : r.be16(at); };
    auto u32 = [&](uint64_t at) { return little ? r.le32(at) : r.be32(at); };
    // Bytes per value by TIFF field type 1-13 (e.g. 3, SHORT, is 2 and 5, RATIONAL, is 8); types 0
    // and 14 and above are skipped.
    static const uint32_t typeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    const uint64_t size = r.size();
    uint64_t end = 8;
    // Directories are visited from a stack seeded with the first directory's offset at 4. seen
    // stops cycles and caps the walk at 256 directories; offsets below 8 or past the reader are
    // passed over.
    std::vector<uint32_t> queue{u32(4)};
    std::set<uint32_t> seen;
    int entriesSeen = 0;
    while (!queue.empty() && seen.size() < 256) {
        const uint32_t ifd = queue.back();
        queue.pop_back();
        if (ifd < 8 || ifd >= size || !seen.insert(ifd).second)
            continue;
        const uint16_t count = u16(ifd);
        // An empty or over-long directory rejects the whole file.
        if (count == 0 || count > 4096)
            return false;
        // A directory takes 2 + 12 * count + 4 bytes: 10 entries at 8 end at 134.
        end = std::max(end, uint64_t(ifd) + 2 + uint64_t(count) * 12 + 4);
        std::vector<std::pair<uint16_t, std::vector<uint32_t>>> arrays; // offsets / counts by tag
        for (uint16_t i = 0; i < count; ++i) {
            const uint64_t e = uint64_t(ifd) + 2 + uint64_t(i) * 12;
            const uint16_t tag = u16(e);
            const uint16_t type = u16(e + 2);
            const uint32_t n = u32(e + 4);
            if (type == 0 || type >= 14)
                continue;
            const uint64_t bytes = uint64_t(typeSize[type]) * n;
            // Values over four bytes lie at the offset stored at e + 8 and can extend end; shorter
            // ones sit inline in the entry.
            const uint64_t valueAt = bytes > 4 ? u32(e + 8) : e + 8;
            if (bytes > 4)
                end = std::max(end, valueAt + bytes);
            ++entriesSeen;
            // Strip, tile and JPEG-thumbnail offset and byte-count arrays (273/279, 324/325,
            // 513/514) are kept when they are SHORT or LONG, hold at most 65536 values and lie
            // inside the reader.
            const bool offsets = tag == 273 || tag == 324 || tag == 513;
            const bool counts = tag == 279 || tag == 325 || tag == 514;
            if ((offsets || counts) && n <= 65536 && (type == 3 || type == 4) && valueAt + bytes <= size) {
                std::vector<uint32_t> values(n);
                for (uint32_t k = 0; k < n; ++k)
                    values[k] = type == 3 ? u16(valueAt + uint64_t(k) * 2) : u32(valueAt + uint64_t(k) * 4);
                arrays.push_back({tag, std::move(values)});
            }
            // SubIFD (330), Exif (34665) and GPS (34853) pointers are queued; a single value lies
            // inline at e + 8.
            if ((tag == 330 || tag == 34665 || tag == 34853) && n <= 64 && (type == 4 || type == 13))
                for (uint32_t k = 0; k < n; ++k)
                    queue.push_back(n == 1 ? u32(e + 8) : u32(valueAt + uint64_t(k) * 4));
        }
        // Pair each offsets array with its byte counts: strips, tiles, JPEG thumbnail.
        for (const auto& a : arrays) {
            // Offsets and counts are paired by index, and each offset plus its count can push end
            // further.
            const uint16_t countTag = a.first == 273 ? 279 : a.first == 324 ? 325 : a.first == 513 ? 514 : 0;
            if (!countTag)
                continue;
            for (const auto& b : arrays) {
                if (b.first != countTag)
                    continue;
                for (size_t k = 0; k < std::min(a.second.size(), b.second.size()); ++k)
                    end = std::max(end, uint64_t(a.second[k]) + b.second[k]);
            }
        }
        // The next-directory offset follows the entries; 0 ends the chain.
        const uint32_t next = u32(uint64_t(ifd) + 2 + uint64_t(count) * 12);
        if (next)
            queue.push_back(next);
    }
    // Rejected when no typed entry was read, when anything pointed at lies past the reader, or
    // when a read overran.
    if (entriesSeen == 0 || end > size || r.overrun())
        return false;
    m->extension = "tif";
    m->length = end;
    return true;
}

// ---- PDF: up to the last end-of-file marker that belongs to the document. An incremental
// update follows a marker with more objects or a cross-reference section.
bool measurePdf(Reader& r, CarveMatch* m) {
    if (!r.matches(0, "%PDF-", 5))
        return false;
    // Each %%EOF within 256 MiB ends the file for now, together with the CR/LF after it; e.g.
    // %%EOF\r\n at 1000 gives 1007.
    const uint64_t limit = std::min(r.size(), kMaxSearch);
    uint64_t end = 0;
    uint64_t from = 5;
    for (int guard = 0; guard < 10000; ++guard) {
        const uint64_t at = r.find("%%EOF", 5, from, limit);
        if (at == BufferedReader::npos)
            break;
        end = at + 5;
        while (end < limit && (r.u8(end) == '\r' || r.u8(end) == '\n'))
            ++end;
        // Up to 64 bytes of blanks and line breaks are looked past to see what follows.
        uint64_t look = end;
        while (look < limit && look < end + 64 &&
               (r.u8(look) == ' ' || r.u8(look) == '\r' || r.u8(look) == '\n'))
            ++look;
        const uint8_t next = r.u8(look);
        // A digit (an object number), xref or % means an incremental update continues the file,
        // and the search goes on from there. %PDF- is another file; it is checked separately
        // because it also starts with %. Anything else ends the walk. At most 10000 markers are
        // followed.
        const bool more =
            (next >= '0' && next <= '9') || r.matches(look, "xref", 4) || r.matches(look, "%", 1);
        if (!more || r.matches(look, "%PDF-", 5))
            break;
        from = look;
    }
    if (end == 0)
        return false;
    m->extension = "pdf";
    m->length = end;
    return true;
}

// ---- ZIP and the formats built on it: local headers, central directory, end record.
std::string zipKind(const std::vector<std::string>& names, const std::string& mimetype) {
    // The mimetype must equal one listed type exactly: the prefix compare plus the size check.
    if (!mimetype.empty()) {
        static const struct {
            const char* type;
            const char* ext;
        } kinds[] = {{"application/vnd.oasis.opendocument.text", "odt"},
                     {"application/vnd.oasis.opendocument.spreadsheet", "ods"},
                     {"application/vnd.oasis.opendocument.presentation", "odp"},
                     {"application/vnd.oasis.opendocument.graphics", "odg"},
                     {"application/vnd.oasis.opendocument.formula", "odf"},
                     {"application/epub+zip", "epub"}};
        for (const auto& k : kinds)
            if (mimetype.compare(0, std::strlen(k.type), k.type) == 0 &&
                mimetype.size() == std::strlen(k.type))
                return k.ext;
    }
    // Names are tested in stored order, and the first word/, xl/ or ppt/ prefix decides. A
    // MANIFEST.MF gives jar only when no [Content_Types].xml was seen. names holds at most the
    // first 64 members.
    bool contentTypes = false;
    for (const std::string& n : names) {
        if (n.compare(0, 5, "word/") == 0)
            return "docx";
        if (n.compare(0, 3, "xl/") == 0)
            return "xlsx";
        if (n.compare(0, 4, "ppt/") == 0)
            return "pptx";
        if (n == "[Content_Types].xml")
            contentTypes = true;
    }
    if (!contentTypes)
        for (const std::string& n : names)
            if (n == "META-INF/MANIFEST.MF")
                return "jar";
    return "zip";
}

bool measureZip(Reader& r, CarveMatch* m) {
    if (!r.matches(0, "PK\x03\x04", 4))
        return false;
    // The walk follows records by signature from 0, up to 4 GiB, and stops at the end record; an
    // unknown signature rejects.
    const uint64_t limit = std::min(r.size(), uint64_t(4096) * kMiB);
    uint64_t pos = 0;
    std::vector<std::string> names;
    std::string mimetype;
    int locals = 0;
    for (int guard = 0; guard < kMaxElements && pos + 4 <= limit; ++guard) {
        const uint32_t sig = r.le32(pos);
        if (sig == 0x04034b50) {
            // Local header fields: flags at 6, method at 8, compressed size at 18, name and extra
            // lengths at 26 and 28, and 30 fixed bytes.
            const uint16_t flags = r.le16(pos + 6);
            const uint16_t method = r.le16(pos + 8);
            uint64_t packed = r.le32(pos + 18);
            const uint16_t nameLength = r.le16(pos + 26);
            const uint16_t extraLength = r.le16(pos + 28);
            const uint64_t data = pos + 30 + nameLength + extraLength;
            if (names.size() < 64) {
                std::string name(nameLength, '\0');
                r.read(pos + 30, &name[0], nameLength);
                // The mimetype member is read only when it is the first member, stored
                // uncompressed (method 0) and under 128 bytes.
                if (locals == 0 && name == "mimetype" && method == 0 && packed < 128) {
                    mimetype.assign(size_t(packed), '\0');
                    r.read(data, &mimetype[0], size_t(packed));
                }
                names.push_back(std::move(name));
            }
            ++locals;
            // Flag bit 3 with a zero size puts the sizes after the data. Each PK\x07\x08 found is
            // tried until one states a compressed size equal to its distance from the data: data
            // at 100 and a descriptor at 600 stating 500 give pos 616. After a false hit the
            // search resumes at the next byte, for at most 100000 hits within 256 MiB.
            if ((flags & 0x08) && packed == 0) {
                // Sizes follow the data in a descriptor; find the one whose size matches.
                uint64_t from = data;
                bool found = false;
                for (int tries = 0; tries < 100000 && !found; ++tries) {
                    const uint64_t at = r.find("PK\x07\x08", 4, from, std::min(limit, data + kMaxSearch));
                    if (at == BufferedReader::npos)
                        return false;
                    // The plain descriptor is 16 bytes with a 32-bit size at 8; the ZIP64 one is
                    // 24 bytes with a 64-bit size at 8.
                    if (r.le32(at + 8) == at - data) {
                        pos = at + 16;
                        found = true;
                    } else if (r.le64(at + 8) == at - data) { // ZIP64 descriptor
                        pos = at + 24;
                        found = true;
                    }
                    from = at + 1;
                }
                if (!found)
                    return false;
            } else {
                // A size of FFFFFFFF means ZIP64: the extra field with id 1 holds the 8-byte
                // uncompressed and then compressed sizes, the latter at e + 12.
                if (packed == 0xFFFFFFFF) { // ZIP64: sizes in the extra field
                    const uint64_t extra = pos + 30 + nameLength;
                    for (uint64_t e = extra; e + 4 <= extra + extraLength;) {
                        const uint16_t id = r.le16(e);
                        const uint16_t len = r.le16(e + 2);
                        if (id == 0x0001 && len >= 16)
                            packed = r.le64(e + 12);
                        e += 4 + uint64_t(len);
                    }
                }
                pos = data + packed;
            }
        } else if (sig == 0x02014b50) {
            // Central header: 46 fixed bytes plus the name, extra and comment lengths at 28, 30
            // and 32.
            pos += 46 + uint64_t(r.le16(pos + 28)) + r.le16(pos + 30) + r.le16(pos + 32);
        } else if (sig == 0x06064b50) {
            // The ZIP64 end record's size at 4 counts the bytes after its first 12; its locator is
            // 20 bytes.
            pos += 12 + r.le64(pos + 4);
        } else if (sig == 0x07064b50) {
            pos += 20;
        } else if (sig == 0x08074b50) {
            pos += 16;
        } else if (sig == 0x05054b50) { // digital signature
            pos += 6 + uint64_t(r.le16(pos + 4));
        } else if (sig == 0x06054b50) {
            // End record: 22 fixed bytes plus the comment length at 20; at least one local header
            // must have been seen.
            const uint64_t end = pos + 22 + r.le16(pos + 20);
            if (end > r.size() || locals == 0)
                return false;
            m->extension = zipKind(names, mimetype);
            m->length = end;
            return true;
        } else {
            return false;
        }
        // Any read past the end on the way rejects, so a cut-off archive is not measured.
        if (r.overrun())
            return false;
    }
    return false;
}

// ---- RIFF: WAV, AVI, WebP; the header states the size.
bool measureRiff(Reader& r, CarveMatch* m) {
    if (!r.matches(0, "RIFF", 4))
        return false;
    // The form type at 8 picks the extension, and the first chunk id at 12 must be printable.
    const char* ext = r.matches(8, "WAVE", 4)   ? "wav"
                      : r.matches(8, "AVI ", 4) ? "avi"
                      : r.matches(8, "WEBP", 4) ? "webp"
                                                : nullptr;
    if (!ext || !isPrintableTag(r, 12))
        return false;
    // The size at 4 counts everything after the first 8 bytes, rounded up to even: 1001 gives
    // 1010.
    uint64_t end = 8 + uint64_t(r.le32(4));
    end += end & 1;
    if (end < 16 || end > r.size())
        return false;
    // AVI files beyond 1 GiB continue in further RIFF AVIX lists.
    for (int guard = 0; guard < 4096 && r.matches(end, "RIFF", 4) && r.matches(end + 8, "AVIX", 4); ++guard) {
        // Each AVIX list is measured the same way; one running past the reader ends the walk
        // without being counted.
        const uint64_t next = end + 8 + r.le32(end + 4);
        if (next > r.size())
            break;
        end = next + (next & 1);
    }
    m->extension = ext;
    m->length = std::min(end, r.size());
    return true;
}

// ---- ISO media (MP4, MOV, 3GP, M4A): top-level boxes.
bool measureIsoMedia(Reader& r, CarveMatch* m) {
    // Top-level box types that are accepted; the walk stops at the first unlisted type or at the
    // reader's end, and it needs both moov and mdat.
    static const char* const topLevel[] = {"ftyp", "moov", "mdat", "free", "skip", "wide",
                                           "uuid", "pdin", "moof", "mfra", "meta", "sidx",
                                           "styp", "udta", "pnot", "junk", "PICT"};
    auto known = [&](uint64_t at) {
        for (const char* t : topLevel)
            if (r.matches(at, t, 4))
                return true;
        return false;
    };
    const bool ftyp = r.matches(4, "ftyp", 4);
    // The first box must be ftyp or, for files without one, moov, mdat or wide.
    if (!ftyp && !(r.matches(4, "moov", 4) || r.matches(4, "mdat", 4) || r.matches(4, "wide", 4)))
        return false;
    uint64_t pos = 0;
    bool moov = false;
    bool mdat = false;
    for (int guard = 0; guard < 100000 && pos + 8 <= r.size() && known(pos + 4); ++guard) {
        uint64_t size = r.be32(pos);
        if (r.matches(pos + 4, "moov", 4))
            moov = true;
        if (r.matches(pos + 4, "mdat", 4))
            mdat = true;
        // Size 1 means a 64-bit size at 8; size 0 (to the end of the file) is rejected.
        if (size == 1)
            size = r.be64(pos + 8);
        else if (size == 0)
            return false; // "to the end of the file": no end to find
        // Written as size > r.size() - pos so the sum cannot overflow; pos + 8 <= r.size() keeps
        // the subtraction from going below zero.
        if (size < 8 || size > r.size() - pos)
            return false;
        pos += size;
    }
    if (!moov || !mdat || pos == 0)
        return false;
    // The major brand at 8 picks the extension, e.g. M4A gives m4a, and unlisted brands stay mp4;
    // without ftyp the file is mov.
    std::string ext = ftyp ? "mp4" : "mov";
    if (ftyp) {
        char brand[5] = {};
        r.read(8, brand, 4);
        const std::string b(brand);
        if (b == "qt  ")
            ext = "mov";
        else if (b.compare(0, 3, "3gp") == 0)
            ext = "3gp";
        else if (b.compare(0, 3, "3g2") == 0)
            ext = "3g2";
        else if (b == "M4A ")
            ext = "m4a";
        else if (b == "M4V ")
            ext = "m4v";
    }
    m->extension = ext;
    m->length = pos;
    return true;
}

// ---- Ogg: pages until every logical stream that began has ended.
bool measureOgg(Reader& r, CarveMatch* m) {
    // The first page must carry the beginning-of-stream flag 02.
    if (!r.matches(0, "OggS\0", 5) || !(r.u8(5) & 0x02))
        return false;
    uint64_t pos = 0;
    // open holds the serials of streams that have begun (02) and not yet ended (04); begun turns
    // true at the first page without 02.
    std::set<uint32_t> open;
    bool begun = false;
    for (int guard = 0; guard < kMaxElements; ++guard) {
        if (!r.matches(pos, "OggS\0", 5))
            break;
        const OggPage page = OggPage::at(r, pos);
        const uint8_t flags = page.flags;
        const uint32_t serial = page.serial;
        if (flags & 0x02) {
            // After a non-beginning page, a beginning page while no stream is open starts another
            // file, and that page is left out.
            if (begun && open.empty())
                break; // a new file starts right after this one
            open.insert(serial);
        } else {
            begun = true;
        }
        // A page running past the reader, or a read overrun, ends the walk before pos moves past
        // that page.
        const uint64_t next = pos + page.length;
        if (next > r.size() || r.overrun())
            break;
        pos = next;
        // End-of-stream closes that serial; once none is open, the file ends after this page.
        if (flags & 0x04) {
            open.erase(serial);
            if (open.empty())
                break;
        }
    }
    // Every stream that began must have ended: a stream cut short is no whole file.
    if (pos == 0 || !open.empty())
        return false;
    m->extension = "ogg";
    m->length = pos;
    return true;
}

// ---- MP3: optional ID3v2 tag, MPEG audio layer III frames, optional ID3v1 tag.
uint32_t mp3FrameLength(Reader& r, uint64_t at) {
    // The frame length, as mpegAudioFrame decodes it from the four header bytes at at.
    return mpegAudioFrame(r.be32(at)).length;
}

bool measureMp3(Reader& r, CarveMatch* m) {
    uint64_t pos = 0;
    const bool id3 = r.matches(0, "ID3", 3);
    if (id3) {
        // ID3v2: the version at 3 must be 2 to 4, flags are at 5, and the size at 6-9 is four
        // 7-bit bytes; any set high bit rejects. 00 00 02 01 gives 257, putting audio at 267; flag
        // 10 (a footer) adds 10 more.
        const uint8_t major = r.u8(3);
        const uint8_t s0 = r.u8(6), s1 = r.u8(7), s2 = r.u8(8), s3 = r.u8(9);
        if (major < 2 || major > 4 || ((s0 | s1 | s2 | s3) & 0x80))
            return false;
        pos = 10 + (uint64_t(s0) << 21 | uint64_t(s1) << 14 | uint64_t(s2) << 7 | s3);
        if (r.u8(5) & 0x10)
            pos += 10;
        // Some taggers pad with zeros beyond the stated size.
        for (int i = 0; i < 65536 && r.u8(pos) == 0 && pos < r.size(); ++i)
            ++pos;
    }
    int frames = 0;
    for (int guard = 0; guard < kMaxElements; ++guard) {
        const uint32_t length = mp3FrameLength(r, pos);
        // A frame shorter than 24 bytes or running past the reader ends the walk.
        if (length < 24 || pos + length > r.size())
            break;
        pos += length;
        ++frames;
    }
    // Without a tag, a lone frame header is too likely to be chance.
    if (frames < (id3 ? 1 : 8))
        return false;
    // A 128-byte ID3v1 tag starting with TAG is included when it fits.
    if (r.matches(pos, "TAG", 3) && pos + 128 <= r.size())
        pos += 128;
    m->extension = "mp3";
    m->length = pos;
    return true;
}

// ---- OLE compound files (doc, xls, ppt, msg, vsd): the allocation table covers every sector.
bool measureOle(Reader& r, CarveMatch* m) {
    static const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Checks the signature, the byte-order mark FFFE at 28 and the sector shift at 30, which must
    // be 9 or 12 for 512- or 4096-byte sectors.
    if (!r.matches(0, sig, 8) || r.le16(28) != 0xFFFE)
        return false;
    const uint16_t shift = r.le16(30);
    if (shift != 9 && shift != 12)
        return false;
    const uint64_t sector = uint64_t(1) << shift;
    // Header fields: the FAT sector count at 44, the first directory sector at 48, and the first
    // DIFAT sector and DIFAT count at 68 and 72. The header itself lists up to 109 FAT sectors
    // from 76. With 512-byte sectors, at most 4097 FAT sectors pass the check below.
    const uint32_t fatSectors = r.le32(44);
    const uint32_t firstDir = r.le32(48);
    uint32_t difat = r.le32(68);
    const uint32_t difatCount = r.le32(72);
    // A FAT sector lists sector/4 sectors; more FAT than the search limit holds is not a file.
    if (fatSectors == 0 || fatSectors > (kMaxSearch / sector) / (sector / 4) + 1)
        return false;
    std::vector<uint32_t> fatList;
    for (uint32_t i = 0; i < 109 && fatList.size() < fatSectors; ++i)
        fatList.push_back(r.le32(76 + uint64_t(i) * 4));
    // Each DIFAT sector lists sector/4 - 1 FAT sector numbers, and its last slot names the next
    // DIFAT sector; values from FFFFFFFA up end the chain.
    for (uint32_t k = 0; k < difatCount && fatList.size() < fatSectors && difat < 0xFFFFFFFA; ++k) {
        // Sector n starts at (n + 1) * sector, because the header fills the first sector-sized
        // block.
        const uint64_t at = (uint64_t(difat) + 1) * sector;
        for (uint64_t i = 0; i + 1 < sector / 4 && fatList.size() < fatSectors; ++i)
            fatList.push_back(r.le32(at + i * 4));
        difat = r.le32(at + sector - 4);
    }
    std::vector<uint32_t> fat;
    fat.reserve(size_t(fatList.size() * (sector / 4)));
    for (uint32_t s : fatList) {
        // A special value where a FAT sector number belongs rejects the file.
        if (s >= 0xFFFFFFFA)
            return false;
        const uint64_t at = (uint64_t(s) + 1) * sector;
        for (uint64_t i = 0; i < sector / 4; ++i)
            fat.push_back(r.le32(at + i * 4));
        if (r.overrun())
            return false;
    }
    // The last FAT entry other than FFFFFFFF (free) is the last sector in use, and the file runs
    // through it: 512-byte sectors and last 9 give (9 + 2) * 512 = 5632.
    uint64_t last = 0;
    bool any = false;
    for (size_t i = 0; i < fat.size(); ++i)
        if (fat[i] != 0xFFFFFFFF) {
            last = i;
            any = true;
        }
    if (!any)
        return false;
    const uint64_t length = (last + 2) * sector;
    if (length > r.size())
        return false;
    // The root storage's children name the application.
    std::string ext = "ole";
    uint32_t dir = firstDir;
    // The directory chain is followed through the FAT for at most 64 sectors of 128-byte entries;
    // the first recognised stream name sets the extension, otherwise it stays ole.
    for (int hop = 0; hop < 64 && dir < fat.size() && ext == "ole"; ++hop) {
        const uint64_t at = (uint64_t(dir) + 1) * sector;
        for (uint64_t e = 0; e < sector / 128; ++e) {
            const uint64_t entry = at + e * 128;
            // The name is UTF-16LE with its byte length, terminator included, at 64 (capped at
            // 64); the loop drops the terminator and keeps the low seven bits of each unit.
            const uint16_t nameBytes = std::min<uint16_t>(r.le16(entry + 64), 64);
            std::string name;
            for (uint16_t i = 0; i + 2 < nameBytes; i += 2)
                name.push_back(char(r.le16(entry + i) & 0x7F));
            if (name == "WordDocument")
                ext = "doc";
            else if (name == "Workbook" || name == "Book")
                ext = "xls";
            else if (name == "PowerPoint Document")
                ext = "ppt";
            else if (name == "VisioDocument")
                ext = "vsd";
            else if (name.compare(0, 12, "__substg1.0_") == 0)
                ext = "msg";
            if (ext != "ole")
                break;
        }
        dir = fat[dir];
    }
    m->extension = ext;
    m->length = length;
    return true;
}

// ---- RAR 1.5-4.x and 5.x: header blocks up to the end-of-archive block.
bool readVint(Reader& r, uint64_t* pos, uint64_t* value) {
    *value = 0;
    // Seven bits per byte, lowest first, with the high bit meaning more bytes follow; at most ten
    // bytes are read, and an overrun or a tenth byte that still continues fails.
    for (int shift = 0; shift < 64; shift += 7) {
        const uint8_t b = r.u8(*pos);
        ++*pos;
        *value |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return !r.overrun();
    }
    return false;
}

bool measureRar(Reader& r, CarveMatch* m) {
    if (r.matches(0, "Rar!\x1a\x07\x01\x00", 8)) {
        uint64_t pos = 8;
        for (int guard = 0; guard < kMaxElements; ++guard) {
            // RAR 5: each header is a four-byte CRC, a vint header size, then type, flags and, by
            // flags 1 and 2, the extra-area and data sizes. The next header starts where the type
            // began plus the header size plus the data size. Type 5 ends the archive; types
            // outside 1-5 reject.
            uint64_t at = pos + 4;
            uint64_t headerSize, type, flags, extra = 0, data = 0;
            if (!readVint(r, &at, &headerSize) || headerSize == 0 || headerSize > 2 * kMiB)
                return false;
            const uint64_t headerStart = at;
            if (!readVint(r, &at, &type) || !readVint(r, &at, &flags))
                return false;
            if ((flags & 1) && !readVint(r, &at, &extra))
                return false;
            if ((flags & 2) && !readVint(r, &at, &data))
                return false;
            if (type == 0 || type > 5 || data > r.size())
                return false;
            pos = headerStart + headerSize + data;
            if (pos > r.size())
                return false;
            if (type == 5) {
                m->extension = "rar";
                m->length = pos;
                return true;
            }
        }
        return false;
    }
    if (!r.matches(0, "Rar!\x1a\x07\x00", 7))
        return false;
    uint64_t pos = 7;
    int files = 0;
    // RAR 1.5-4.x: a 7-byte block header with the type at 2, flags at 3 and size at 5; types 72-7B
    // are known. A block outside them ends an archive that already holds a file and rejects one
    // that holds none.
    for (int guard = 0; guard < kMaxElements && pos + 7 <= r.size(); ++guard) {
        const uint8_t type = r.u8(pos + 2);
        const uint16_t flags = r.le16(pos + 3);
        const uint16_t size = r.le16(pos + 5);
        if (type < 0x72 || type > 0x7B || size < 7) {
            if (files == 0)
                return false;
            break; // archives written without an end block end with their last file
        }
        uint64_t add = 0;
        // File (74) and sub (7A) blocks add their packed size at 7, with the high 32 bits at 32
        // when flag 100 is set. Other blocks add the size at 7 only with flag 8000. 7B ends the
        // archive.
        if (type == 0x74 || type == 0x7A) {
            add = r.le32(pos + 7);
            if (flags & 0x100)
                add |= uint64_t(r.le32(pos + 32)) << 32;
            ++files;
        } else if (flags & 0x8000) {
            add = r.le32(pos + 7);
        }
        const uint64_t next = pos + size + add;
        if (next > r.size())
            return false;
        pos = next;
        if (type == 0x7B)
            break;
    }
    m->extension = "rar";
    m->length = pos;
    return true;
}

// ---- 7z: the start header points at the closing header.
bool measure7z(Reader& r, CarveMatch* m) {
    static const uint8_t sig[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
    if (!r.matches(0, sig, 6) || r.u8(6) != 0)
        return false;
    // The 32-byte start header gives the closing header's offset and size at 12 and 20, both
    // counted from its end: offset 1000 and size 50 give 1082. Bounding each by the reader size
    // first keeps the sum from overflowing; the closing header must start with 01 or 17.
    const uint64_t offset = r.le64(12);
    const uint64_t size = r.le64(20);
    if (size == 0 || offset > r.size() || size > r.size() || 32 + offset + size > r.size())
        return false;
    const uint8_t first = r.u8(32 + offset);
    if (first != 0x01 && first != 0x17)
        return false;
    m->extension = "7z";
    m->length = 32 + offset + size;
    return true;
}

// Every extension a measurer or zipKind can set.
const char* const kProducible[] = {"jpg",  "png",  "gif", "bmp", "tif", "pdf", "zip",  "docx", "xlsx",
                                   "pptx", "odt",  "ods", "odp", "odg", "odf", "epub", "jar",  "wav",
                                   "avi",  "webp", "mp4", "mov", "3gp", "3g2", "m4a",  "m4v",  "ogg",
                                   "mp3",  "doc",  "xls", "ppt", "vsd", "msg", "ole",  "rar",  "7z"};

} // namespace

bool CarveFormats::canProduce(const std::string& extension) {
    for (const char* e : kProducible)
        if (extension == e)
            return true;
    return false;
}

bool CarveFormats::mayStart(const uint8_t* h, size_t n) {
    // At least 16 bytes are needed, though only the first eight are looked at.
    if (n < 16)
        return false;
    switch (h[0]) {
    // FF D8 FF starts a JPEG. Otherwise the byte after FF must name MPEG audio layer III (mask E6
    // equals E2), with a bit-rate index neither 0 nor 15 and a sample-rate index other than 3.
    case 0xFF:
        if (h[1] == 0xD8)
            return h[2] == 0xFF;
        // MPEG audio layer III frame header with a valid bit rate and sample rate.
        return (h[1] & 0xE6) == 0xE2 && (h[2] >> 4) != 0 && (h[2] >> 4) != 15 && ((h[2] >> 2) & 3) != 3;
    case 0x89:
        return h[1] == 'P' && h[2] == 'N' && h[3] == 'G';
    case 'G':
        return std::memcmp(h, "GIF8", 4) == 0;
    case 'B':
        return h[1] == 'M';
    case 'I':
        return std::memcmp(h, "II*\0", 4) == 0 || std::memcmp(h, "ID3", 3) == 0;
    case 'M':
        return std::memcmp(h, "MM\0*", 4) == 0;
    case '%':
        return std::memcmp(h, "%PDF-", 5) == 0;
    case 'P':
        return std::memcmp(h, "PK\x03\x04", 4) == 0;
    case 'R':
        return std::memcmp(h, "RIFF", 4) == 0 || std::memcmp(h, "Rar!", 4) == 0;
    case 'O':
        return std::memcmp(h, "OggS", 4) == 0;
    case 0xD0:
        return h[1] == 0xCF && h[2] == 0x11 && h[3] == 0xE0;
    case '7':
        return h[1] == 'z' && h[2] == 0xBC && h[3] == 0xAF;
    // ISO media boxes whose 32-bit size is below 16 MiB start with 00, then have their type at 4.
    case 0x00:
        return std::memcmp(h + 4, "ftyp", 4) == 0 || std::memcmp(h + 4, "moov", 4) == 0 ||
               std::memcmp(h + 4, "mdat", 4) == 0 || std::memcmp(h + 4, "wide", 4) == 0;
    default:
        return false;
    }
}

bool CarveFormats::measure(BufferedReader& r, CarveMatch* m) {
    using Measure = bool (*)(Reader&, CarveMatch*);
    // Order decides between formats that accept the same bytes: the first success wins, and MP3
    // comes last.
    static const Measure all[] = {measureJpeg, measurePng, measureGif,  measureBmp,      measureTiff,
                                  measurePdf,  measureZip, measureRiff, measureIsoMedia, measureOgg,
                                  measureOle,  measureRar, measure7z,   measureMp3};
    for (Measure f : all) {
        // Each measurer gets a fresh candidate and a cleared overrun, so a rejected attempt leaves
        // nothing behind for the next.
        CarveMatch candidate;
        r.clearOverrun();
        if (f(r, &candidate) && candidate.length > 0 && candidate.length <= r.size()) {
            *m = candidate;
            return true;
        }
    }
    return false;
}

} // namespace recovery
