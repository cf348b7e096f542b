// Rebuilds where a deleted FAT file's bytes lie. Deleting a FAT file zeroes its cluster chain, so
// only the first cluster and the size remain. Reading the clusters as one contiguous run is wrong
// for a file that was written around other files, live or deleted.
//
// The clusters a deleted file may use exclude, in order of confidence: clusters live files hold;
// clusters another deleted file was shown (by its format's checks) to use; the first cluster of
// every other deleted file; the runs other deleted files certainly own (a file whose size fits
// from its first cluster before the next claimed cluster). Each layout from the most to the least
// constrained is checked with the format's own checks, and the first that checks out is kept; its
// clusters are then claimed, which may settle files checked before it, so the files are gone
// through again while that helps. A file whose type has no checks, or that no layout checks out
// for, keeps the most constrained layout.
#pragma once

#include "recovery/DeletedFile.h"
#include "recovery/FatLayout.h"

#include <memory>
#include <vector>

namespace recovery {

class ByteSource;

class FatChainRebuilder {
  public:
    FatChainRebuilder(std::shared_ptr<const ByteSource> partition, const FatLayout& layout,
                      std::vector<uint32_t> fat);

    // Replaces the pieces of each deleted file with its rebuilt cluster list. Files whose first
    // cluster now belongs to a live file are overwritten: their flag in overwritten is set.
    void rebuild(std::vector<DeletedFile>* files, std::vector<bool>* overwritten) const;

  private:
    std::vector<FilePiece> toPieces(const std::vector<uint32_t>& clusters, uint64_t size) const;
    bool allocated(uint32_t cluster) const;

    std::shared_ptr<const ByteSource> m_partition;
    FatLayout m_layout;
    std::vector<uint32_t> m_fat;
};

} // namespace recovery
