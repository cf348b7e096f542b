// Several ranges of a partition read as one stream, in order: the free space of a file system
// seen as if it were one file. A file written into free space that a live file interrupts reads
// on, in this stream, across the live file.
#pragma once

#include "recovery/ByteRange.h"
#include "recovery/ByteSource.h"
#include "recovery/PieceSource.h"

#include <memory>

namespace recovery {

class RangeStream final : public ByteSource {
  public:
    RangeStream(std::shared_ptr<const ByteSource> partition, std::vector<ByteRange> ranges);
    uint64_t size() const override { return m_size; }
    size_t readAt(uint64_t offset, void* buffer, size_t length) const override;
    // The partition pieces that hold stream bytes [offset, offset + length).
    std::vector<FilePiece> pieces(uint64_t offset, uint64_t length) const;
    // The partition offset of a stream offset.
    uint64_t partitionOffset(uint64_t offset) const;
    // The stream offset of a partition offset; false when no range holds it.
    bool streamOffset(uint64_t partitionOffset, uint64_t* offset) const;

  private:
    size_t rangeAt(uint64_t offset) const;

    std::shared_ptr<const ByteSource> m_partition;
    std::vector<ByteRange> m_ranges;
    std::vector<uint64_t> m_starts; // stream offset of each range
    uint64_t m_size = 0;
};

} // namespace recovery
