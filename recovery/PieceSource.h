// The bytes of one found file, assembled from pieces: ranges of the partition, runs of zeros
// (sparse or never written), bytes kept in memory (NTFS resident data), or a fallback reader
// (compressed NTFS data that only TSK can unpack).
#pragma once

#include "recovery/ByteSource.h"

#include <functional>
#include <memory>
#include <vector>

namespace recovery {

struct FilePiece {
    enum Kind { Disk, Zero, Inline };
    uint64_t fileOffset = 0;
    uint64_t length = 0;
    Kind kind = Disk;
    uint64_t diskOffset = 0; // Disk: offset in the partition; Inline: offset in the inline bytes
};

class PieceSource final : public ByteSource {
  public:
    using Fallback = std::function<size_t(uint64_t offset, void* buffer, size_t length)>;

    PieceSource() = default;
    PieceSource(std::shared_ptr<const ByteSource> partition, uint64_t size, std::vector<FilePiece> pieces,
                std::vector<uint8_t> inlineBytes = {});
    // Reads go to fallback instead of pieces.
    PieceSource(uint64_t size, Fallback fallback);

    uint64_t size() const override { return m_size; }
    size_t readAt(uint64_t offset, void* buffer, size_t length) const override;
    const std::vector<FilePiece>& pieces() const { return m_pieces; }

  private:
    std::shared_ptr<const ByteSource> m_partition;
    uint64_t m_size = 0;
    std::vector<FilePiece> m_pieces; // sorted by fileOffset, not overlapping
    std::vector<uint8_t> m_inline;
    Fallback m_fallback;
};

} // namespace recovery
