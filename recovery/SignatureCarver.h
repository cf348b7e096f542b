// Finds files by their signature in ranges of a partition (its free space), measures each from
// its format's structure and checks the result. Files are looked for at every 512-byte boundary.
// What lies inside a found file is skipped only when the file checks out: a length that a header
// claims but the bytes do not bear out never hides the files behind that header.
#pragma once

#include "recovery/ByteRange.h"
#include "recovery/FileValidator.h"
#include "recovery/PieceSource.h"

#include <functional>
#include <memory>
#include <string>

namespace recovery {

class ByteSource;

struct CarvedFile {
    std::string extension;
    uint64_t startOffset = 0; // in the partition
    uint64_t size = 0;
    std::vector<FilePiece> pieces;
    Verdict verdict; // the format checks over the carved bytes
};

class SignatureCarver {
  public:
    using Progress = std::function<bool(uint64_t done, uint64_t total)>; // false: stop
    using Wanted = std::function<bool(const std::string& extension)>;
    using Found = std::function<bool(CarvedFile&& file)>; // false: stop

    SignatureCarver(std::shared_ptr<const ByteSource> partition, std::vector<ByteRange> ranges);
    // False when progress or found asked to stop.
    bool run(const Wanted& wanted, const Progress& progress, const Found& found);

  private:
    std::shared_ptr<const ByteSource> m_partition;
    std::vector<ByteRange> m_ranges;
};

} // namespace recovery
