#include "recovery/DeletedFileFinder.h"

#include "recovery/TskVolume.h"

#include <set>
#include <tsk/libtsk.h>

namespace recovery {

namespace {

struct WalkState {
    DeletedFileFinder* finder;
    TSK_FS_INFO* fs;
    std::function<bool()>* keepGoing;
    std::vector<DeletedFile>* out;
    std::set<std::pair<uint64_t, uint32_t>> seen; // (meta address, attribute id)
    bool stopped = false;
};

// Fills the pieces of file from a non-resident attribute's run list, clipped to its size; bytes
// past the initialised size read as zeros, as the file system defines them.
void piecesFromRuns(const TSK_FS_ATTR* attr, TSK_FS_INFO* fs, DeletedFile* file) {
    const uint64_t block = fs->block_size;
    const uint64_t size = uint64_t(attr->size);
    const uint64_t init = std::min<uint64_t>(size, uint64_t(std::max<TSK_OFF_T>(attr->nrd.initsize, 0)));
    int guard = 0;
    for (const TSK_FS_ATTR_RUN* run = attr->nrd.run; run && guard < 1000000; run = run->next, ++guard) {
        const uint64_t start = uint64_t(run->offset) * block;
        if (start >= size)
            break;
        const uint64_t length = std::min<uint64_t>(uint64_t(run->len) * block, size - start);
        FilePiece piece;
        piece.fileOffset = start;
        piece.length = length;
        if (run->flags & (TSK_FS_ATTR_RUN_FLAG_SPARSE | TSK_FS_ATTR_RUN_FLAG_FILLER)) {
            piece.kind = FilePiece::Zero;
            file->pieces.push_back(piece);
            continue;
        }
        piece.diskOffset = uint64_t(run->addr) * block;
        if (start >= init) {
            piece.kind = FilePiece::Zero;
        } else if (start + length > init) {
            FilePiece tail = piece;
            piece.length = init - start;
            tail.fileOffset = init;
            tail.length = start + length - init;
            tail.kind = FilePiece::Zero;
            file->pieces.push_back(piece);
            file->pieces.push_back(tail);
            continue;
        }
        file->pieces.push_back(piece);
    }
}

void addAttribute(WalkState* s, TSK_FS_FILE* fsFile, const TSK_FS_ATTR* attr, const std::string& path) {
    if (!s->seen.insert({uint64_t(fsFile->meta->addr), uint32_t(attr->id)}).second)
        return;
    DeletedFile file;
    file.path = path;
    file.metaAddress = uint64_t(fsFile->meta->addr);
    file.size = uint64_t(std::max<TSK_OFF_T>(attr->size, 0));
    file.attributeType = uint32_t(attr->type);
    file.attributeId = attr->id;
    if (attr->flags & TSK_FS_ATTR_RES) {
        // Resident data: the bytes are in the record itself.
        const size_t n = size_t(std::min<uint64_t>(file.size, uint64_t(attr->rd.buf_size)));
        if (attr->rd.buf)
            file.inlineBytes.assign(attr->rd.buf, attr->rd.buf + n);
        file.pieces.push_back({0, n, FilePiece::Inline, 0});
        file.size = n;
    } else if (attr->flags & (TSK_FS_ATTR_COMP | TSK_FS_ATTR_ENC)) {
        file.needsTsk = true;
    } else if (attr->flags & TSK_FS_ATTR_NONRES) {
        piecesFromRuns(attr, s->fs, &file);
    }
    s->out->push_back(std::move(file));
}

TSK_WALK_RET_ENUM visit(TSK_FS_FILE* fsFile, const char* parent, void* data) {
    auto* s = static_cast<WalkState*>(data);
    if (!(*s->keepGoing)()) {
        s->stopped = true;
        return TSK_WALK_STOP;
    }
    if (!fsFile || !fsFile->name || !fsFile->meta || !fsFile->name->name)
        return TSK_WALK_CONT;
    const TSK_FS_NAME* name = fsFile->name;
    const TSK_FS_META* meta = fsFile->meta;
    const bool nameDeleted = name->flags & TSK_FS_NAME_FLAG_UNALLOC;
    const bool metaDeleted = meta->flags & TSK_FS_META_FLAG_UNALLOC;
    if (!nameDeleted && !metaDeleted)
        return TSK_WALK_CONT;
    // A deleted name whose record now belongs to a live file describes that file, not ours.
    if (nameDeleted && (meta->flags & TSK_FS_META_FLAG_ALLOC))
        return TSK_WALK_CONT;
    // NTFS gives deleted names no type, so the record's type decides; virtual entries ($MBR,
    // $FAT1, $OrphanFiles) have their own types and drop out here.
    if (meta->type != TSK_FS_META_TYPE_REG)
        return TSK_WALK_CONT;
    std::string path = "/";
    std::string parentPath = parent ? parent : "";
    static const std::string orphans = "$OrphanFiles/";
    if (parentPath.compare(0, orphans.size(), orphans) == 0)
        parentPath = "Orphans/" + parentPath.substr(orphans.size());
    path += parentPath;
    path += name->name;

    const int count = tsk_fs_file_attr_getsize(fsFile);
    bool any = false;
    if (TSK_FS_TYPE_ISNTFS(s->fs->ftype)) {
        for (int i = 0; i < count; ++i) {
            const TSK_FS_ATTR* attr = tsk_fs_file_attr_get_idx(fsFile, i);
            if (!attr || attr->type != TSK_FS_ATTR_TYPE_NTFS_DATA)
                continue;
            // The unnamed stream is the file; a named one is an alternate data stream.
            const bool named = attr->name && attr->name[0] && std::string(attr->name) != "$Data";
            addAttribute(s, fsFile, attr, named ? path + ":" + attr->name : path);
            any = true;
        }
    } else {
        const TSK_FS_ATTR* attr = tsk_fs_file_attr_get(fsFile);
        if (attr) {
            addAttribute(s, fsFile, attr, path);
            any = true;
        }
    }
    if (!any && s->seen.insert({uint64_t(meta->addr), 0xFFFFFFFF}).second) {
        // An empty file, or one whose data TSK cannot describe: still worth listing by name.
        DeletedFile file;
        file.path = path;
        file.metaAddress = uint64_t(meta->addr);
        s->out->push_back(std::move(file));
    }
    tsk_error_reset();
    return TSK_WALK_CONT;
}

} // namespace

DeletedFileFinder::DeletedFileFinder(const TskVolume& volume, std::function<bool()> keepGoing)
    : m_volume(volume), m_keepGoing(std::move(keepGoing)) {}

WalkResult DeletedFileFinder::run(std::vector<DeletedFile>* out) {
    TSK_FS_INFO* fs = m_volume.fs();
    if (!fs)
        return WalkResult::failed("No file system to walk");
    WalkState state{this, fs, &m_keepGoing, out, {}, false};
    tsk_error_reset();
    const auto flags = TSK_FS_DIR_WALK_FLAG_ENUM(TSK_FS_DIR_WALK_FLAG_ALLOC | TSK_FS_DIR_WALK_FLAG_UNALLOC |
                                                 TSK_FS_DIR_WALK_FLAG_RECURSE);
    const uint8_t failed = tsk_fs_dir_walk(fs, fs->root_inum, flags, visit, &state);
    return tskWalkResult(state.stopped, failed != 0, "Reading the folders failed");
}

} // namespace recovery
