#include "recovery/FatChainRebuilder.h"

#include "recovery/FileValidator.h"

#include <algorithm>
#include <cctype>
#include <string>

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

namespace {

// Who else claims a cluster, for one file's rebuild.
enum Claim : uint8_t {
    Free = 0,
    CertainRun = 1,   // inside the run another deleted file certainly owns
    FirstCluster = 2, // another deleted file starts here
    Verified = 3,     // another deleted file's checked layout uses it
};

bool sameLayout(const std::vector<FilePiece>& a, const std::vector<FilePiece>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const FilePiece& x, const FilePiece& y) {
               return x.fileOffset == y.fileOffset && x.length == y.length && x.kind == y.kind &&
                      x.diskOffset == y.diskOffset;
           });
}

} // namespace

void FatChainRebuilder::rebuild(std::vector<DeletedFile>* files, std::vector<bool>* overwritten) const {
    overwritten->assign(files->size(), false);
    const uint64_t clusterBytes = m_layout.clusterBytes();
    const uint64_t end = uint64_t(m_layout.clusterCount) + 2;
    auto firstCluster = [&](const DeletedFile& f) -> uint32_t {
        if (f.pieces.empty() || f.pieces[0].kind != FilePiece::Disk ||
            f.pieces[0].diskOffset < m_layout.dataOffset)
            return 0;
        const uint64_t c = (f.pieces[0].diskOffset - m_layout.dataOffset) / clusterBytes + 2;
        return c < end ? uint32_t(c) : 0;
    };
    const size_t n = files->size();
    std::vector<uint32_t> first(n, 0);
    std::vector<uint64_t> needed(n, 0);
    // The claims on each cluster: the strongest claim and the file that holds it.
    std::vector<uint8_t> claim(size_t(end), Free);
    std::vector<uint32_t> claimant(size_t(end), UINT32_MAX);
    auto stake = [&](uint32_t c, Claim kind, size_t owner) {
        if (kind > claim[c]) {
            claim[c] = kind;
            claimant[c] = uint32_t(owner);
        }
    };
    for (size_t i = 0; i < n; ++i) {
        const DeletedFile& f = (*files)[i];
        first[i] = firstCluster(f);
        if (!first[i] || f.size == 0)
            continue;
        if (allocated(first[i])) {
            (*overwritten)[i] = true;
            first[i] = 0;
            continue;
        }
        needed[i] = (f.size + clusterBytes - 1) / clusterBytes;
        stake(first[i], FirstCluster, i);
    }
    // A run is certain when the file's size fits from its first cluster before any cluster that
    // is live or where another deleted file starts.
    for (size_t i = 0; i < n; ++i) {
        if (!first[i] || needed[i] > end - first[i])
            continue;
        bool certain = true;
        for (uint64_t c = first[i] + 1; c < first[i] + needed[i] && certain; ++c)
            certain = !allocated(uint32_t(c)) && claim[c] != FirstCluster;
        if (certain)
            for (uint64_t c = first[i] + 1; c < first[i] + needed[i]; ++c)
                stake(uint32_t(c), CertainRun, i);
    }
    // The clusters from first on that are not live and that no other file claims at level or
    // above; empty when there are not enough.
    auto layout = [&](size_t i, uint8_t level) {
        std::vector<uint32_t> clusters;
        for (uint64_t c = first[i]; c < end && clusters.size() < needed[i]; ++c) {
            if (allocated(uint32_t(c)))
                continue;
            // Files that start at the same cluster claim the same bytes: they do not exclude
            // each other.
            if (c != first[i] && claim[c] >= level && first[claimant[c]] != first[i])
                continue;
            clusters.push_back(uint32_t(c));
        }
        return clusters.size() == needed[i] ? toPieces(clusters, (*files)[i].size) : std::vector<FilePiece>();
    };
    std::vector<bool> settled(n, false);
    std::vector<std::vector<FilePiece>> bestGuess(n);
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (!first[i] || settled[i])
                continue;
            DeletedFile& f = (*files)[i];
            const std::string ext = typeExtension(f.path);
            // Most constrained first; the plain contiguous read last.
            std::vector<std::vector<FilePiece>> candidates;
            for (uint8_t level :
                 {uint8_t(CertainRun), uint8_t(FirstCluster), uint8_t(Verified), uint8_t(UINT8_MAX)}) {
                std::vector<FilePiece> c = layout(i, level);
                if (!c.empty() &&
                    std::none_of(candidates.begin(), candidates.end(),
                                 [&](const std::vector<FilePiece>& d) { return sameLayout(c, d); }))
                    candidates.push_back(std::move(c));
            }
            if (std::none_of(candidates.begin(), candidates.end(),
                             [&](const std::vector<FilePiece>& d) { return sameLayout(f.pieces, d); }))
                candidates.push_back(f.pieces);
            if (bestGuess[i].empty())
                bestGuess[i] = candidates.front();
            if (candidates.size() == 1 || !FileValidator::checks(ext)) {
                // One layout, or nothing to check it against: the most constrained one stands.
                settled[i] = true;
                f.pieces = candidates.front();
                continue;
            }
            for (const auto& c : candidates) {
                const PieceSource content(m_partition, f.size, c);
                if (FileValidator::check(content, ext).status != FileStatus::Verified)
                    continue;
                f.pieces = c;
                settled[i] = true;
                changed = true;
                for (const FilePiece& p : c)
                    for (uint64_t off = 0; off < p.length; off += clusterBytes)
                        stake(uint32_t((p.diskOffset + off - m_layout.dataOffset) / clusterBytes + 2),
                              Verified, i);
                break;
            }
        }
        if (!changed)
            break;
    }
    for (size_t i = 0; i < n; ++i)
        if (first[i] && !settled[i])
            (*files)[i].pieces = bestGuess[i];
}

} // namespace recovery
