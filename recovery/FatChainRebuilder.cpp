#include "recovery/FatChainRebuilder.h"

#include "recovery/BufferedReader.h"
#include "recovery/CarveFormats.h"

#include <algorithm>
#include <set>

namespace recovery {

FatChainRebuilder::FatChainRebuilder(std::shared_ptr<const ByteSource> partition, const FatLayout& layout,
                                     std::vector<uint32_t> fat)
    : m_partition(std::move(partition)), m_layout(layout), m_fat(std::move(fat)) {}

bool FatChainRebuilder::allocated(uint32_t cluster) const {
    // Any non-zero entry (next cluster, end of chain, bad cluster) means the cluster is not free.
    return cluster < m_fat.size() && m_fat[cluster] != 0;
}

std::vector<FilePiece> FatChainRebuilder::toPieces(const std::vector<uint32_t>& clusters,
                                                   uint64_t size) const {
    std::vector<FilePiece> pieces;
    const uint64_t clusterBytes = m_layout.clusterBytes();
    uint64_t at = 0;
    for (uint32_t c : clusters) {
        if (at >= size)
            break;
        const uint64_t length = std::min(clusterBytes, size - at);
        const uint64_t disk = m_layout.clusterOffset(c);
        if (!pieces.empty() && pieces.back().diskOffset + pieces.back().length == disk &&
            pieces.back().length % clusterBytes == 0)
            pieces.back().length += length;
        else
            pieces.push_back({at, length, FilePiece::Disk, disk});
        at += length;
    }
    return pieces;
}

FatChainRebuilder::Check FatChainRebuilder::check(const std::vector<FilePiece>& pieces, uint64_t size) const {
    PieceSource content(m_partition, size, pieces);
    uint8_t head[16] = {};
    if (content.readAt(0, head, sizeof head) != sizeof head || !CarveFormats::mayStart(head, sizeof head))
        return Check::Unknown;
    BufferedReader reader(content, 0, size);
    CarveMatch match;
    if (!CarveFormats::measure(reader, &match))
        return Check::Bad;
    // The format's end must fall in the file's last cluster: the size is exact, and a few
    // formats leave bytes after their end marker.
    return match.length <= size && size - match.length < m_layout.clusterBytes() ? Check::Good : Check::Bad;
}

void FatChainRebuilder::rebuild(std::vector<DeletedFile>* files, std::vector<bool>* overwritten) const {
    overwritten->assign(files->size(), false);
    const uint64_t clusterBytes = m_layout.clusterBytes();
    auto firstCluster = [&](const DeletedFile& f) -> uint32_t {
        if (f.pieces.empty() || f.pieces[0].kind != FilePiece::Disk ||
            f.pieces[0].diskOffset < m_layout.dataOffset)
            return 0;
        const uint64_t c = (f.pieces[0].diskOffset - m_layout.dataOffset) / clusterBytes + 2;
        return m_layout.validCluster(uint32_t(c)) && c <= UINT32_MAX ? uint32_t(c) : 0;
    };
    // Where other deleted files most likely lie (contiguous from their first cluster); a deleted
    // file written later around a live one does not run through them.
    std::vector<std::pair<uint32_t, uint32_t>> spans; // first cluster, cluster count
    for (const DeletedFile& f : *files) {
        const uint32_t c = firstCluster(f);
        if (c && !allocated(c) && f.size)
            spans.push_back(
                {c, uint32_t(std::min<uint64_t>((f.size + clusterBytes - 1) / clusterBytes, UINT32_MAX))});
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 0; i < files->size(); ++i) {
        DeletedFile& f = (*files)[i];
        const uint32_t first = firstCluster(f);
        if (!first || f.size == 0)
            continue;
        if (allocated(first)) {
            (*overwritten)[i] = true;
            continue;
        }
        const uint64_t needed = (f.size + clusterBytes - 1) / clusterBytes;
        // Candidate layouts, best guess first.
        std::vector<uint32_t> avoiding, skipping;
        auto inOtherSpan = [&](uint32_t c) {
            auto it = std::upper_bound(spans.begin(), spans.end(), std::make_pair(c, UINT32_MAX));
            if (it == spans.begin())
                return false;
            --it;
            return it->first != first && it->first > first && uint64_t(c) < uint64_t(it->first) + it->second;
        };
        for (uint64_t c = first; c < uint64_t(m_layout.clusterCount) + 2 && skipping.size() < needed; ++c)
            if (!allocated(uint32_t(c)))
                skipping.push_back(uint32_t(c));
        for (uint64_t c = first; c < uint64_t(m_layout.clusterCount) + 2 && avoiding.size() < needed; ++c)
            if (!allocated(uint32_t(c)) && !inOtherSpan(uint32_t(c)))
                avoiding.push_back(uint32_t(c));
        const std::vector<FilePiece> contiguous = f.pieces;
        std::vector<std::vector<FilePiece>> candidates;
        if (avoiding.size() == needed)
            candidates.push_back(toPieces(avoiding, f.size));
        if (skipping.size() == needed)
            candidates.push_back(toPieces(skipping, f.size));
        candidates.push_back(contiguous);
        // Drop repeats so that each distinct layout is checked once.
        std::vector<std::vector<FilePiece>> distinct;
        for (auto& c : candidates) {
            const bool same =
                std::any_of(distinct.begin(), distinct.end(), [&](const std::vector<FilePiece>& d) {
                    return d.size() == c.size() && std::equal(d.begin(), d.end(), c.begin(),
                                                              [](const FilePiece& a, const FilePiece& b) {
                                                                  return a.fileOffset == b.fileOffset &&
                                                                         a.length == b.length &&
                                                                         a.diskOffset == b.diskOffset;
                                                              });
                });
            if (!same)
                distinct.push_back(std::move(c));
        }
        if (distinct.size() == 1) {
            f.pieces = distinct.front();
            continue;
        }
        const std::vector<FilePiece>* chosen = nullptr;
        for (const auto& c : distinct)
            if (check(c, f.size) == Check::Good) {
                chosen = &c;
                break;
            }
        if (chosen) {
            f.pieces = *chosen;
            continue;
        }
        // Nothing checks out (or the format cannot be checked): a live file's clusters are never
        // part of a deleted one, so skipping them is the better guess.
        f.pieces = skipping.size() == needed ? toPieces(skipping, f.size) : contiguous;
    }
}

} // namespace recovery
