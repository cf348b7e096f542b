// Rebuilds where a deleted FAT file's bytes lie. Deleting a FAT file zeroes its cluster chain, so
// only the first cluster and the size remain. Reading the clusters as one contiguous run is wrong
// for a file that was written around another: its later clusters come after the live file's.
// The rebuild takes the file's clusters from the first one onward, skipping clusters that live
// files hold (and the likely clusters of other deleted files), and where the format allows checks
// the result against the format's header and end marker, keeping the first layout that checks out.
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
    enum class Check { Good, Bad, Unknown };
    Check check(const std::vector<FilePiece>& pieces, uint64_t size) const;
    std::vector<FilePiece> toPieces(const std::vector<uint32_t>& clusters, uint64_t size) const;
    bool allocated(uint32_t cluster) const;

    std::shared_ptr<const ByteSource> m_partition;
    FatLayout m_layout;
    std::vector<uint32_t> m_fat;
};

} // namespace recovery
