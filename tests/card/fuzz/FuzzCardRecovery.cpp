// libFuzzer target over the writing of recovered card files: hostile names and sizes from the card
// go through CardRecoverySession into a fresh folder that already holds files. Aborts when anything
// lands outside the output folder, when a file that was there or was written earlier changes, when
// two written names are one name to FAT, exFAT or NTFS, or when a failed file is left behind.
#include "card/CardRecovery.h"
#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanFileNode.h"
#include "tests/FolderSnapshot.h"
#include "tests/card/fuzz/CardWriteInput.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace quorvane::card;

namespace {

// Gives the expected byte of a file at an offset. It depends on the file index and also on the
// 512-byte block, so misplaced data shows. File 0 gives 0 at offset 0, 131 at offset 1 and 1 at
// offset 512. File 1 gives 29 at offset 0.
char contentByte(int file, quint64 offset) {
    return char((offset * 131 + quint64(file) * 29 + (offset >> 9)) & 0xff);
}

// Rebuilds the whole expected content of a file. It is compared with what the session wrote.
QByteArray contentOf(int file, quint64 size) {
    QByteArray bytes(int(size), '\0');
    for (quint64 i = 0; i < size; ++i)
        bytes[int(i)] = contentByte(file, i);
    return bytes;
}

// One object is both the found file and its reader. The scanner hands the file itself out as the
// reader.
class FuzzFoundFile final : public IFoundFile, public IFileReader {
  public:
    FuzzFoundFile(int index, const CardWriteFile& plan) : m_index(index), m_plan(plan) {}
    uint64_t GetSize() override { return m_plan.size; }
    const char16_t* GetDescription() override { return u"fuzz"; }
    int GetPath(char16_t* buffer, uint32_t* length) override {
        const uint32_t units = qMin<uint32_t>(uint32_t(m_plan.path.size()), *length - 1);
        std::memcpy(buffer, m_plan.path.utf16(), units * sizeof(char16_t));
        buffer[units] = 0;
        return 0;
    }
    // FailReadHalf refuses any request that reaches past half the size. With size 2, a read of
    // both bytes ends at 2 > 1 and fails. With size 1, half is 0, so every non-empty read fails.
    int Read(void* buffer, uint32_t length, uint64_t offset, uint32_t* bytesRead) override {
        if ((m_plan.flags & CardWriteFile::FailReadHalf) && offset + length > m_plan.size / 2)
            return -1;
        // Bytes past the planned size are never served, so the tail of the buffer keeps whatever
        // the caller left in it.
        const quint64 end = qMin<quint64>(offset + length, m_plan.size);
        auto* out = static_cast<char*>(buffer);
        for (quint64 at = offset; at < end; ++at)
            out[at - offset] = contentByte(m_index, at);
        *bytesRead = uint32_t(end - offset) + ((m_plan.flags & CardWriteFile::ClaimsMore) ? 4096 : 0);
        return 0;
    }
    bool failsOpen() const { return m_plan.flags & CardWriteFile::FailOpen; }

  private:
    int m_index;
    CardWriteFile m_plan;
};

class FuzzScanner final : public IDiskScanner {
  public:
    int Prepare() override { return 0; }
    // Scanning is never used here. Only OpenFile matters to the recovery path under test.
    int GetScanParam(IScanParam**) override { return -1; }
    int Scan(INotifySink*) override { return 0; }
    int OpenFile(IFoundFile* file, IFileReader** reader) override {
        // Every file given to this scanner is a FuzzFoundFile, so the cast holds. FailOpen plans
        // are refused before any reader exists.
        auto* ours = static_cast<FuzzFoundFile*>(file);
        if (ours->failsOpen())
            return -1;
        *reader = ours;
        return 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fromRawData wraps the fuzzer's buffer without copying, which is enough because it is only
    // read during this call.
    const QList<CardWriteFile> plans =
        decodeCardWriteInput(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
    // Each input gets a fresh folder, so runs never see each other's files.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 0;
    // The output root sits two levels down, so a path that climbs by one or two folders still
    // lands inside the scratch folder, where the snapshot sees it.
    const QString root = scratch.path() + QStringLiteral("/out/Quorvane");
    QDir().mkpath(root);
    // Beside the output folder: what a climbing path would hit.
    QFile::copy(QStringLiteral("/dev/null"), scratch.path() + QStringLiteral("/out/outside.jpg"));
    // The files already there, laid out as FAT would hold them: a path whose folders or name differ
    // from an earlier one's only in case is one path there, so it is not made a second time.
    QHash<QString, QString> existingSpelling;
    // Returns false when any folder or the file along the path was already recorded under a
    // different case spelling. Otherwise it records every prefix and returns true. For example,
    // after "/DCIM/a.jpg", a later "/dcim/b.jpg" folds to the known ".../dcim" key with another
    // spelling and is skipped.
    const auto spelledOnce = [&](const QString& path) {
        // The parts are taken relative to root. Root itself is part of every key but never
        // compared on its own.
        const QStringList parts = path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString prefix = root;
        for (const QString& part : parts) {
            prefix += QLatin1Char('/') + part;
            const QString key = prefix.toCaseFolded();
            if (existingSpelling.contains(key) && existingSpelling.value(key) != prefix)
                return false;
        }
        // All parts are checked before any is recorded, so a rejected path leaves no partial
        // spellings behind.
        prefix = root;
        for (const QString& part : parts) {
            prefix += QLatin1Char('/') + part;
            existingSpelling.insert(prefix.toCaseFolded(), prefix);
        }
        return true;
    };
    for (const CardWriteFile& plan : plans) {
        if (!(plan.flags & CardWriteFile::Existing))
            continue;
        // Existing files are placed at the path the session would confine the card's name to, so
        // the session meets them head-on.
        const QString path = ConfinedRecoveryPath(root, plan.path);
        if (!spelledOnce(path))
            continue;
        QDir().mkpath(QFileInfo(path).path());
        QFile old(path);
        // NewOnly fails when anything already lies at the path, such as an earlier file or a
        // folder of that name, so nothing set up earlier is replaced.
        if (old.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            old.write("existing " + path.toUtf8());
    }
    // Taken after the setup, so every existing file, and outside.jpg, is held to these exact
    // bytes.
    const QHash<QString, QByteArray> before = folderSnapshot(scratch.path());

    FuzzScanner scanner;
    std::vector<std::unique_ptr<FuzzFoundFile>> found;
    // One session spans all plans, so later files must be numbered around earlier ones.
    CardRecoverySession session(root);
    QHash<QString, QByteArray> written;
    for (int i = 0; i < plans.size(); ++i) {
        found.push_back(std::make_unique<FuzzFoundFile>(i, plans[i]));
        // The node is rebuilt from the found file, so its size is the plan's size.
        std::unique_ptr<ZDQuickScanFileNode> node(ZDQuickScanFileNode::fromFoundFile(found.back().get()));
        const CardRecoverySession::Outcome outcome = session.recover(&scanner, *node);
        const QString target = session.lastTarget();
        // An empty target means the session chose no path. Any chosen path must lie strictly below
        // root.
        if (!target.isEmpty() && !target.startsWith(root + QLatin1Char('/')))
            fuzzViolation("card writing", "target outside the folder", target);
        if (outcome == CardRecoverySession::Written) {
            // A Written target must be new both to this run and to the folder as it was before.
            if (written.contains(target) || before.contains(target))
                fuzzViolation("card writing", "target written twice", target);
            // The expected bytes are what the file would hold in full, so a short or reordered
            // write shows as a mismatch later.
            written.insert(target, contentOf(i, node->size));
        } else if (outcome == CardRecoverySession::ReadFailed && QFileInfo::exists(target)) {
            written.insert(target, readWholeFile(target)); // the part that was read stays, untouched later
        } else if (!target.isEmpty() && QFileInfo::exists(target)) {
            fuzzViolation("card writing", "failed file left behind", target);
        }
    }

    // Each file now present is checked: an old file must be unchanged, and a new one must be
    // inside root, not a link, reported by the session and still hold its recorded bytes.
    const QHash<QString, QByteArray> after = folderSnapshot(scratch.path());
    // Canonical paths resolve links, so a file reached through a linked folder counts as outside
    // even when its plain path looks inside.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath() + QLatin1Char('/');
    QHash<QString, QString> folded;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const QString& path = it.key();
        const auto old = before.constFind(path);
        if (old != before.constEnd()) {
            if (old.value() != it.value())
                fuzzViolation("card writing", "a file that was there changed", path);
            continue;
        }
        if (!QFileInfo(path).canonicalFilePath().startsWith(canonicalRoot))
            fuzzViolation("card writing", "file outside the folder", path);
        if (QFileInfo(path).isSymLink())
            fuzzViolation("card writing", "link created", path);
        if (!written.contains(path))
            fuzzViolation("card writing", "file the session did not report", path);
        if (written.value(path) != it.value())
            fuzzViolation("card writing", "file overwritten after it was written", path);
    }
    // Every file the session reported must still be present at the end.
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        if (!after.contains(it.key()))
            fuzzViolation("card writing", "written file missing", it.key());
    // On FAT, exFAT and NTFS two names that differ in case only are one file.
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        // Case folding plus dropping trailing dots and spaces maps names to what these file
        // systems store. For example, "/DCIM/photo.jpg." and "/DCIM/PHOTO.JPG" give the same key.
        QString key = it.key().toCaseFolded();
        while (key.endsWith(QLatin1Char('.')) || key.endsWith(QLatin1Char(' ')))
            key.chop(1);
        const auto twin = folded.constFind(key);
        // A twin pair is allowed only when both names already existed before the run.
        if (twin != folded.constEnd() && !(before.contains(twin.value()) && before.contains(it.key())))
            fuzzViolation("card writing", "two names that are one on FAT", twin.value() + " and " + it.key());
        // The later name replaces the earlier under the key, so a third twin is compared with the
        // second.
        folded.insert(key, it.key());
    }
    // Returning 0 means the input was handled. Violations are reported before this line is
    // reached.
    return 0;
}
