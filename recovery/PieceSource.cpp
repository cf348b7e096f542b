/*
 * Serves the bytes of one file as a ByteSource, either by handing each read to a fallback function
 * or by walking a list of pieces sorted by file offset. The constructor's sort lets readAt
 * binary-search the piece under the read offset and then step forward piece by piece. Reads are
 * clipped to the file size; gaps and Zero pieces come back as zeros, Inline pieces are copied from
 * the in-memory bytes, and Disk pieces are read from the shared partition. A read returns short
 * rather than filling in bytes the inline buffer or the partition cannot supply.
 */
#include "recovery/PieceSource.h"

#include <algorithm>
#include <cstring>

namespace recovery {

PieceSource::PieceSource(std::shared_ptr<const ByteSource> partition, uint64_t size,
                         std::vector<FilePiece> pieces, std::vector<uint8_t> inlineBytes)
    : m_partition(std::move(partition)), m_size(size), m_pieces(std::move(pieces)),
      m_inline(std::move(inlineBytes)) {
    // readAt's upper_bound and its forward walk both need pieces in fileOffset order; unsorted
    // pieces would make the search land on the wrong piece.
    std::sort(m_pieces.begin(), m_pieces.end(),
              [](const FilePiece& a, const FilePiece& b) { return a.fileOffset < b.fileOffset; });
}

PieceSource::PieceSource(uint64_t size, Fallback fallback) : m_size(size), m_fallback(std::move(fallback)) {}

size_t PieceSource::readAt(uint64_t offset, void* buffer, size_t length) const {
    if (offset >= m_size)
        return 0;
    // Clips to the file end: with size 100, a read of 20 bytes at offset 90 becomes 10 bytes.
    if (length > m_size - offset)
        length = size_t(m_size - offset);
    // The fallback receives the already clipped range, so it never sees a read past the size.
    if (m_fallback)
        return m_fallback(offset, buffer, length);
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // First piece that ends after offset.
    auto it =
        std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                         [](uint64_t value, const FilePiece& p) { return value < p.fileOffset + p.length; });
    while (done < length) {
        const uint64_t at = offset + done;
        // Example: pieces cover [0,100) and [200,300); a 100-byte read at 150 starts on the second
        // piece, because 150 is not below the first piece's end. The 50 bytes from 150 to 200 are
        // zeroed, then 50 bytes come from the second piece.
        if (it == m_pieces.end() || at < it->fileOffset) {
            // A gap no piece covers (the file system described fewer bytes than the size): zeros
            // up to the next piece.
            const uint64_t next = it == m_pieces.end() ? m_size : it->fileOffset;
            const size_t n = size_t(std::min<uint64_t>(length - done, next - at));
            std::memset(out + done, 0, n);
            done += n;
            continue;
        }
        const uint64_t inPiece = at - it->fileOffset;
        const size_t n = size_t(std::min<uint64_t>(length - done, it->length - inPiece));
        if (it->kind == FilePiece::Zero) {
            std::memset(out + done, 0, n);
        } else if (it->kind == FilePiece::Inline) {
            const uint64_t from = it->diskOffset + inPiece;
            // An inline piece that points past the kept bytes ends the read there, returning only
            // the bytes already filled.
            if (from > m_inline.size() || n > m_inline.size() - from)
                return done;
            std::memcpy(out + done, m_inline.data() + from, n);
        } else {
            const size_t got = m_partition ? m_partition->readAt(it->diskOffset + inPiece, out + done, n) : 0;
            if (got < n)
                return done + got; // the partition ends (truncated image): never invent bytes
        }
        done += n;
        // Moving to the next piece is right because n either used up the rest of this piece or
        // finished the read.
        ++it;
    }
    return done;
}

} // namespace recovery
