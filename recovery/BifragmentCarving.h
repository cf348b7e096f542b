// Files carved in two fragments: a file written while another was (two pictures saved at once, a
// document saved beside a download) lies in its first run of clusters, a gap of the other file's
// clusters, then the rest. A contiguous read of it fails; the format's own structure tells where the
// rest must continue, and its checksums tell where the first fragment ends.
//
// PNG: every chunk carries a CRC. The first chunk that fails holds the split; the rest begins where
// the next chunk header appears after a gap, and the split is the sector boundary at which the
// chunk's CRC comes right. ZIP (and DOCX, XLSX, ...): the end record states where the central
// directory begins, so the distance from there to where it really lies is the gap; the split is the
// sector boundary at which the whole archive checks out (local headers, CRC-32 of every member).
//
// JPEG: the scan's Huffman-coded data stops decoding a little after the first fragment ends; the
// decoding goes on from a point saved just before, over each later sector that may hold such data,
// and the sector where it decodes on (and on to the end of the image) begins the rest.
//
// The search is bounded: gaps up to kMaxGap, and a time budget per file.
#pragma once

#include "recovery/ByteSource.h"
#include "recovery/PieceSource.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace recovery {

class RangeStream;

// A file of first + second bytes: [start, start + first) and [start + first + gap, ... + second)
// of the stream it was carved from.
struct TwoFragments {
    std::string extension;
    uint64_t first = 0;
    uint64_t gap = 0;
    uint64_t second = 0;
    uint64_t size() const { return first + second; }
};

class BifragmentCarving {
  public:
    static constexpr uint64_t kMaxGap = uint64_t(64) << 20;
    static constexpr std::chrono::milliseconds kBudget{1500};

    // Whether the file whose header starts at start (a sector boundary) of stream is a JPEG, PNG or
    // ZIP whose contiguous read failed but whose two fragments validate; *found says where they lie.
    // Gives up after budget (at most kBudget).
    static bool join(const std::shared_ptr<const ByteSource>& stream, uint64_t start, TwoFragments* found,
                     std::chrono::steady_clock::duration budget = kBudget);
};

// The joins of one scan over one stream of free space, within one time budget for all of them: a
// second per GiB of the stream, two at least (a card full of cut pictures would otherwise spend
// its scan searching gaps).
class FragmentJoiner {
  public:
    explicit FragmentJoiner(std::shared_ptr<const RangeStream> stream);
    // BifragmentCarving::join from start of the stream; false as well once the budget is spent.
    bool join(uint64_t start, TwoFragments* found);
    // The partition pieces of the file joined from start.
    std::vector<FilePiece> pieces(uint64_t start, const TwoFragments& two) const;
    const RangeStream& stream() const { return *m_stream; }

  private:
    std::shared_ptr<const RangeStream> m_stream;
    std::chrono::steady_clock::duration m_budget;
    std::chrono::steady_clock::duration m_spent{};
};

} // namespace recovery
