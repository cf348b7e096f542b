#include "recovery/SharedClaims.h"

#include <algorithm>
#include <map>

namespace recovery {

namespace {

// Whether the bytes of small are where big's first small.size bytes are.
bool isPrefixOf(const DeletedFile& small, const DeletedFile& big) {
    if (small.size > big.size)
        return false;
    size_t k = 0;
    for (const FilePiece& b : big.pieces) {
        if (b.fileOffset >= small.size)
            break;
        FilePiece clipped = b;
        clipped.length = std::min(b.length, small.size - b.fileOffset);
        if (k >= small.pieces.size())
            return false;
        const FilePiece& s = small.pieces[k++];
        if (s.kind != clipped.kind || s.fileOffset != clipped.fileOffset || s.length != clipped.length ||
            (s.kind == FilePiece::Disk && s.diskOffset != clipped.diskOffset))
            return false;
    }
    return k == small.pieces.size();
}

} // namespace

std::vector<size_t> sharedClaimStandIns(const std::vector<DeletedFile>& files,
                                        const std::vector<bool>& skip) {
    std::vector<size_t> standIn(files.size());
    std::map<uint64_t, std::vector<size_t>> byStart; // disk offset of the first byte -> files
    for (size_t i = 0; i < files.size(); ++i) {
        standIn[i] = i;
        const DeletedFile& f = files[i];
        // Only bytes read straight from the disk can be shared; resident or TSK-made bytes are
        // each entry's own.
        if ((i < skip.size() && skip[i]) || f.needsTsk || f.size == 0 || f.pieces.empty() ||
            f.pieces[0].kind != FilePiece::Disk || f.pieces[0].fileOffset != 0)
            continue;
        byStart[f.pieces[0].diskOffset].push_back(i);
    }
    for (const auto& group : byStart) {
        const std::vector<size_t>& members = group.second;
        if (members.size() < 2)
            continue;
        // Longest first, table order among equals: each is checked against the longest claim.
        std::vector<size_t> order = members;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return files[a].size > files[b].size; });
        const size_t longest = order.front();
        for (size_t k = 1; k < order.size(); ++k)
            if (isPrefixOf(files[order[k]], files[longest]))
                standIn[order[k]] = longest;
    }
    return standIn;
}

} // namespace recovery
