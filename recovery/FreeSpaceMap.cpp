/*
 * Builds the list of a partition's unallocated bytes by walking The Sleuth Kit's block allocation.
 * build sets up a BlockWalk, and visitBlock, called for each free block, turns the block's address
 * into a byte range clipped to the partition and either extends the last range or appends a new
 * one. Without an opened file system, the whole partition counts as free.
 */
#include "recovery/FreeSpaceMap.h"

#include "recovery/TskVolume.h"

#include <tsk/libtsk.h>

namespace recovery {

namespace {

struct BlockWalk {
    std::vector<ByteRange>* out;
    const std::function<bool()>* keepGoing;
    uint64_t blockSize;
    uint64_t partitionSize;
    uint32_t counter = 0;
    bool stopped = false;
};

TSK_WALK_RET_ENUM visitBlock(const TSK_FS_BLOCK* block, void* data) {
    auto* w = static_cast<BlockWalk*>(data);
    // keepGoing is asked only when the low 16 bits of the counter wrap to zero, once every 65536
    // blocks, which keeps the callback cheap on large cards.
    if ((++w->counter & 0xFFFF) == 0 && !(*w->keepGoing)()) {
        w->stopped = true;
        return TSK_WALK_STOP;
    }
    const uint64_t offset = uint64_t(block->addr) * w->blockSize;
    if (offset >= w->partitionSize)
        return TSK_WALK_CONT;
    const uint64_t length = std::min(w->blockSize, w->partitionSize - offset);
    // A block that starts where the last range ends grows that range. With 4096-byte blocks,
    // blocks 6 and 7 give a single range of 8192 bytes at 24576.
    if (!w->out->empty() && w->out->back().end() == offset)
        w->out->back().length += length;
    else
        w->out->push_back({offset, length});
    return TSK_WALK_CONT;
}

} // namespace

WalkResult FreeSpaceMap::build(const TskVolume* volume, uint64_t partitionSize,
                               const std::function<bool()>& keepGoing, std::vector<ByteRange>* out) {
    out->clear();
    TSK_FS_INFO* fs = volume ? volume->fs() : nullptr;
    if (!fs) {
        out->push_back({0, partitionSize});
        return WalkResult::done();
    }
    BlockWalk walk{out, &keepGoing, fs->block_size, partitionSize};
    // Asks for unallocated blocks only, by address, so TSK reads no block contents.
    const auto flags = TSK_FS_BLOCK_WALK_FLAG_ENUM(
        TSK_FS_BLOCK_WALK_FLAG_UNALLOC | TSK_FS_BLOCK_WALK_FLAG_CONT | TSK_FS_BLOCK_WALK_FLAG_AONLY);
    tsk_error_reset();
    // The last block TSK knows may lie beyond an image cut short; visitBlock clips to the partition.
    const uint8_t failed =
        tsk_fs_block_walk(fs, fs->first_block, fs->last_block_act ? fs->last_block_act : fs->last_block,
                          flags, visitBlock, &walk);
    *out = mergedRanges(std::move(*out));
    return tskWalkResult(walk.stopped, failed != 0, "Reading the allocation map failed");
}

} // namespace recovery
