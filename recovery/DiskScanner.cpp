#include "recovery/DiskScanner.h"

#include "recovery/BifragmentCarving.h"
#include "recovery/ByteSource.h"
#include "recovery/CarveFormats.h"
#include "recovery/ContentDates.h"
#include "recovery/DeletedFileFinder.h"
#include "recovery/FatChainRebuilder.h"
#include "recovery/FatLayout.h"
#include "recovery/FileValidator.h"
#include "recovery/FreeSpaceMap.h"
#include "recovery/InOrderWork.h"
#include "recovery/RangeStream.h"
#include "recovery/SharedClaims.h"
#include "recovery/SignatureCarver.h"
#include "recovery/TskVolume.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tsk/libtsk.h>

namespace recovery {

namespace {

// Progress is reported at most this often; Notify's answer is the only way to learn of a stop,
// so it is asked at least this often too.
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

// Whether pieces read something from the disk, all of it outside the sorted, merged ranges free.
bool liesOutside(const std::vector<FilePiece>& pieces, const std::vector<ByteRange>& free) {
    bool any = false;
    for (const FilePiece& p : pieces) {
        if (p.kind != FilePiece::Disk || p.length == 0)
            continue;
        any = true;
        auto it = std::upper_bound(free.begin(), free.end(), p.diskOffset,
                                   [](uint64_t at, const ByteRange& r) { return at < r.offset; });
        if (it != free.begin() && std::prev(it)->end() > p.diskOffset)
            return false;
        if (it != free.end() && it->offset < p.diskOffset + p.length)
            return false;
    }
    return any;
}

std::u16string utf16(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), int(std::min<size_t>(utf8.size(), INT32_MAX)));
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

} // namespace

// The state of one Scan call: progress pacing and the stop request.
class DiskScanner::Run {
  public:
    explicit Run(INotifySink* sink) : m_sink(sink) {}

    bool stopped() const { return m_stopped; }
    // Reports progress when enough time has passed; false once a stop was asked for.
    bool progress(int percent, bool force = false) {
        if (m_stopped)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (!force && now - m_last < kProgressInterval)
            return true;
        m_last = now;
        percent = std::max(0, std::min(100, percent));
        if (m_sink && m_sink->Notify(kNotifyProgress, percent, 0, 0, 0, nullptr) == -1)
            m_stopped = true;
        return !m_stopped;
    }
    bool found(FoundFile* file) {
        if (m_sink && m_sink->Notify(kNotifyFoundFile, 0, 0, 0, 0, file) == -1)
            m_stopped = true;
        return !m_stopped;
    }

  private:
    INotifySink* m_sink;
    bool m_stopped = false;
    std::chrono::steady_clock::time_point m_last{};
};

DiskScanner::DiskScanner(std::shared_ptr<const ByteSource> partition, std::unique_ptr<TskVolume> volume)
    : m_partition(std::move(partition)), m_volume(std::move(volume)) {}

DiskScanner::~DiskScanner() = default;

int DiskScanner::Prepare() {
    return 0;
}

int DiskScanner::GetScanParam(IScanParam** param) {
    if (!param)
        return -1;
    *param = &m_param;
    return 0;
}

FoundFile* DiskScanner::keep(std::unique_ptr<FoundFile> file) {
    std::lock_guard<std::mutex> lock(m_filesMutex);
    m_files.push_back(std::move(file));
    return m_files.back().get();
}

std::vector<std::string> DiskScanner::problems() const {
    std::lock_guard<std::mutex> lock(m_filesMutex);
    return m_problems;
}

int DiskScanner::Scan(INotifySink* sink) {
    {
        std::lock_guard<std::mutex> lock(m_filesMutex);
        m_problems.clear();
    }
    // A failed walk is no reason to give up the rest of the scan: what it found so far, and the
    // carving after it, are still worth having. The failure is passed on, not dropped.
    bool walkFailed = false;
    auto note = [&](const WalkResult& result) {
        if (result.status != WalkResult::Failed)
            return;
        walkFailed = true;
        {
            std::lock_guard<std::mutex> lock(m_filesMutex);
            m_problems.push_back(result.message);
        }
        if (m_errorSink)
            m_errorSink(result.message);
    };
    Run run(sink);
    // Deleted files take the first tenth of the bar, carving the rest.
    const int carveFrom = m_volume ? 10 : 0;
    run.progress(0, true);
    std::vector<ByteRange> claimed;
    // The file system's free space: where deleted files' bytes can still be, and what is carved.
    std::vector<ByteRange> free;
    {
        std::lock_guard<std::mutex> lock(m_tskMutex);
        const WalkResult walked = FreeSpaceMap::build(
            m_volume.get(), m_partition->size(), [&] { return run.progress(1); }, &free);
        if (walked.status == WalkResult::Stopped)
            return walkFailed ? -1 : 0;
        note(walked);
    }

    if (m_volume) {
        std::vector<DeletedFile> deleted;
        {
            std::lock_guard<std::mutex> lock(m_tskMutex);
            DeletedFileFinder finder(*m_volume, [&] { return run.progress(1); });
            note(finder.run(&deleted));
        }
        if (run.stopped())
            return walkFailed ? -1 : 0;
        std::vector<bool> overwritten(deleted.size(), false);
        const TSK_FS_TYPE_ENUM type = m_volume->fs()->ftype;
        if (type == TSK_FS_TYPE_FAT12 || type == TSK_FS_TYPE_FAT16 || type == TSK_FS_TYPE_FAT32) {
            FatLayout layout;
            std::vector<uint32_t> fat;
            if (layout.read(*m_partition) && layout.readFat(*m_partition, &fat))
                FatChainRebuilder(m_partition, layout, std::move(fat)).rebuild(&deleted, &overwritten);
        } else {
            // Elsewhere (exFAT, NTFS) the file system still locates the clusters; a deleted file
            // none of whose clusters is free any more has only live files' bytes left (exFAT
            // keeps such entries around as spacers).
            for (size_t i = 0; i < deleted.size(); ++i)
                overwritten[i] = !deleted[i].needsTsk && liesOutside(deleted[i].pieces, free);
        }
        std::vector<bool> skipped(deleted.size());
        for (size_t i = 0; i < deleted.size(); ++i)
            skipped[i] = overwritten[i] || !m_param.wants(typeExtension(deleted[i].path));
        // Bytes several entries claim are reported once, under the entry that claims the most;
        // its description names the others.
        const std::vector<size_t> standIn = sharedClaimStandIns(deleted, skipped);
        std::vector<std::vector<size_t>> alsoClaimedBy(deleted.size());
        for (size_t i = 0; i < deleted.size(); ++i)
            if (standIn[i] != i)
                alsoClaimedBy[standIn[i]].push_back(i);
        // The files to report, with their bytes; their formats are checked on helper threads, ahead of
        // the reporting, which goes in order.
        std::vector<size_t> reported;
        std::vector<PieceSource> contents;
        for (size_t i = 0; i < deleted.size(); ++i) {
            DeletedFile& d = deleted[i];
            if (skipped[i] || standIn[i] != i)
                continue;
            // Bytes the file system no longer locates are not the file's: list nothing rather
            // than zeros.
            if (d.size > 0 && d.pieces.empty() && !d.needsTsk)
                continue;
            // An empty record with no name (NTFS keeps a few reserved ones unused) is nothing.
            if (d.size == 0 && d.path.compare(0, 9, "/Orphans/") == 0)
                continue;
            PieceSource content;
            if (d.needsTsk) {
                // Compressed or encrypted data: only TSK can produce the bytes, under our lock.
                TSK_FS_INFO* fs = m_volume->fs();
                const uint64_t meta = d.metaAddress;
                const auto attrType = TSK_FS_ATTR_TYPE_ENUM(d.attributeType);
                const uint16_t attrId = d.attributeId;
                std::mutex* mutex = &m_tskMutex;
                content = PieceSource(d.size,
                                      [fs, meta, attrType, attrId, mutex](uint64_t offset, void* buffer,
                                                                          size_t length) -> size_t {
                                          std::lock_guard<std::mutex> lock(*mutex);
                                          TSK_FS_FILE* file = tsk_fs_file_open_meta(fs, nullptr, meta);
                                          if (!file) {
                                              tsk_error_reset();
                                              return 0;
                                          }
                                          const ssize_t n = tsk_fs_file_read_type(
                                              file, attrType, attrId, TSK_OFF_T(offset),
                                              static_cast<char*>(buffer), length, TSK_FS_FILE_READ_FLAG_NONE);
                                          tsk_fs_file_close(file);
                                          tsk_error_reset();
                                          return n > 0 ? size_t(n) : 0;
                                      });
            } else {
                content = PieceSource(m_partition, d.size, std::move(d.pieces), std::move(d.inlineBytes));
            }
            reported.push_back(i);
            contents.push_back(std::move(content));
        }
        InOrderWork<Verdict> checks(reported.size(), [&](size_t k) {
            return FileValidator::check(contents[k], typeExtension(deleted[reported[k]].path));
        });
        // A deleted file whose bytes fail as they lie may lie in two fragments that the file system
        // no longer links (a deleted file's cluster chain is freed, and it reads as one run from its
        // first cluster): joined the way carving joins them, it keeps its name when the two hold
        // exactly its size and verify.
        std::unique_ptr<FragmentJoiner> joiner;
        const auto joinFragments = [&](const DeletedFile& d, PieceSource* content, Verdict* verdict) {
            const std::vector<FilePiece>& pieces = content->pieces();
            if (pieces.empty() || pieces.front().kind != FilePiece::Disk || pieces.front().fileOffset != 0)
                return false;
            if (!joiner)
                joiner = std::make_unique<FragmentJoiner>(std::make_shared<RangeStream>(m_partition, free));
            uint64_t start = 0;
            TwoFragments two;
            if (!joiner->stream().streamOffset(pieces.front().diskOffset, &start) ||
                !joiner->join(start, &two) || two.size() != d.size)
                return false;
            PieceSource whole(m_partition, d.size, joiner->pieces(start, two));
            Verdict checked = FileValidator::check(whole, typeExtension(d.path));
            if (checked.status != FileStatus::Verified)
                return false;
            *content = std::move(whole);
            *verdict = std::move(checked);
            return true;
        };
        for (size_t k = 0; k < reported.size(); ++k) {
            const size_t i = reported[k];
            const DeletedFile& d = deleted[i];
            Verdict verdict = checks.take(k);
            PieceSource content = std::move(contents[k]); // no helper reads it any more
            const bool twoFragments =
                verdict.status == FileStatus::Damaged && !d.needsTsk && joinFragments(d, &content, &verdict);
            // A file that checks out (or cannot be checked) owns its bytes: carving leaves them.
            // A damaged one does not, so carving may still find what really lies there. Whole
            // sectors: carving looks at sector starts, and the rest of a file's last sector is its
            // slack, where no other file can begin.
            if (verdict.status != FileStatus::Damaged)
                for (const FilePiece& p : content.pieces())
                    if (p.kind == FilePiece::Disk) {
                        const uint64_t from = p.diskOffset / 512 * 512;
                        const uint64_t to = (p.diskOffset + p.length + 511) / 512 * 512;
                        claimed.push_back({from, to - from});
                    }
            std::u16string description =
                twoFragments ? u"Deleted file, joined from two fragments" : u"Deleted file";
            if (verdict.status == FileStatus::Damaged)
                description += u", damaged: " + utf16(verdict.reason);
            for (size_t n = 0; n < alsoClaimedBy[i].size(); ++n)
                description += (n == 0 ? u", the same bytes also named " : u", ") +
                               utf16(deleted[alsoClaimedBy[i][n]].path);
            FoundFile* file = keep(std::make_unique<FoundFile>(utf16(d.path), description, std::move(content),
                                                               std::move(verdict)));
            file->setTimes(d.times);
            if (!run.found(file))
                return walkFailed ? -1 : 0;
            run.progress(carveFrom * int(i) / int(std::max<size_t>(deleted.size(), 1)));
        }
    }

    // Carve only if some requested type can come out of it.
    bool carve = m_param.wantsAll();
    for (const std::string& type : m_param.types())
        carve = carve || CarveFormats::canProduce(type);
    if (carve) {
        // The deleted files reported above already own their clusters.
        free = subtractRanges(free, mergedRanges(std::move(claimed)));
        SignatureCarver carver(m_partition, std::move(free));
        carver.run([&](const std::string& ext) { return m_param.wants(ext); },
                   [&](uint64_t done, uint64_t total) {
                       const int span = 100 - carveFrom;
                       return run.progress(carveFrom + int(total ? done * uint64_t(span) / total : span));
                   },
                   [&](CarvedFile&& c) {
                       char name[64];
                       std::snprintf(name, sizeof name, "/Carved/%08llu.%s",
                                     (unsigned long long)(c.startOffset / 512), c.extension.c_str());
                       std::u16string description = u"Carved " + utf16(c.extension);
                       if (c.verdict.status == FileStatus::Damaged)
                           description += u", damaged: " + utf16(c.verdict.reason);
                       FoundFile* file = keep(std::make_unique<FoundFile>(
                           utf16(name), description, PieceSource(m_partition, c.size, std::move(c.pieces)),
                           std::move(c.verdict)));
                       // No entry gives a carved file its date; the format's own may.
                       int64_t created = 0;
                       if (ContentDates::creationTime(file->content(), c.extension, &created)) {
                           FileTimes times;
                           times.modified = times.created = created;
                           times.known = FileTimes::Modified | FileTimes::Created;
                           file->setTimes(times);
                       }
                       return run.found(file);
                   });
        if (run.stopped())
            return walkFailed ? -1 : 0;
    }
    run.progress(100, true);
    return walkFailed ? -1 : 0;
}

int DiskScanner::OpenFile(IFoundFile* file, IFileReader** reader) {
    if (!file || !reader)
        return -1;
    auto* ours = dynamic_cast<FoundFile*>(file);
    if (!ours)
        return -1;
    *reader = ours;
    return 0;
}

} // namespace recovery
