#include "card/CardRecovery.h"

#include "card/FormatFileSize.h"
#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanFileNode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <limits>
#include <memory>

namespace {

// Longest name most file systems accept, in bytes of the encoding names are written in.
constexpr int kMaxNameBytes = 255;

QString shortenName(const QString& name) {
    if (QFile::encodeName(name).size() <= kMaxNameBytes)
        return name;
    // Keep a short extension so that the file still opens with the right program.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot > 0 && name.size() - dot <= 16) ? name.mid(dot) : QString();
    QString base = name.left(name.size() - extension.size());
    while (!base.isEmpty() && QFile::encodeName(base + extension).size() > kMaxNameBytes)
        base.chop(1);
    if (base.size() > 0 && base.at(base.size() - 1).isHighSurrogate())
        base.chop(1);
    return base + extension;
}

QString cleanComponent(const QString& component) {
    QString clean;
    clean.reserve(component.size());
    for (const QChar c : component) {
        const ushort u = c.unicode();
        // Control characters and what FAT, exFAT and NTFS refuse: the folder chosen for recovery
        // is often another card or a stick.
        if (u < 0x20 || u == 0x7f || QStringLiteral("<>:\"|?*").contains(c))
            clean.append(QLatin1Char('_'));
        else
            clean.append(c);
    }
    return shortenName(clean);
}

// Key under which a name counts as taken: FAT, exFAT and NTFS compare names without regard to
// case, and Windows and Linux's vfat drop trailing dots (and Windows trailing blanks) from a name.
QString nameKey(const QString& name) {
    QString key = name.toCaseFolded();
    while (key.endsWith(QLatin1Char('.')) || key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

// "name (n).ext": the number goes before a short extension, and the base gives way when the
// whole would be too long.
QString numberedName(const QString& name, int n) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot > 0 && name.size() - dot <= 16) ? name.mid(dot) : QString();
    QString base = name.left(name.size() - extension.size());
    const QString tag = QStringLiteral(" (%1)").arg(n);
    while (!base.isEmpty() && QFile::encodeName(base + tag + extension).size() > kMaxNameBytes)
        base.chop(1);
    if (!base.isEmpty() && base.at(base.size() - 1).isHighSurrogate())
        base.chop(1);
    return base + tag + extension;
}

struct ReportedPathParts {
    QStringList folders; // cleaned, none empty, "." or ".."
    QString name;        // the file's own safe name
};

ReportedPathParts splitReportedPath(const QString& reportedPath) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    ReportedPathParts parts;
    QStringList components = reportedPath.split(separators);
    // The last component names the file even when it is "..", "." or empty: dropping it would
    // write the file under its folder's name, or not at all.
    parts.name = SafeRecoveryName(components.takeLast());
    for (const QString& component : components) {
        // ".." would climb out of the folder, "." says nothing; both are dropped.
        if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
            continue;
        parts.folders.append(cleanComponent(component));
    }
    return parts;
}

} // namespace

QString SafeRecoveryName(const QString& name) {
    QString clean;
    if (name != QLatin1String(".") && name != QLatin1String(".."))
        clean = cleanComponent(name);
    clean.replace(QLatin1Char('/'), QLatin1Char('_'));
    clean.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return clean.isEmpty() ? QStringLiteral("unnamed") : clean;
}

QString ConfinedRecoveryPath(const QString& dir, const QString& reportedPath) {
    const ReportedPathParts parts = splitReportedPath(reportedPath);
    QString result = dir;
    for (const QString& folder : parts.folders)
        result += QLatin1Char('/') + folder;
    return result + QLatin1Char('/') + parts.name;
}

QByteArray ReadFoundFileForPreview(IDiskScanner* scanner, IFoundFile* file, quint64 size, quint64 limit) {
    // The size comes from the card: never trust it with a 32-bit count or an unbounded allocation.
    if (!scanner || !file || size == 0 || size > limit || size > quint64(std::numeric_limits<int>::max()))
        return QByteArray();
    IFileReader* reader = nullptr;
    if (scanner->OpenFile(file, &reader) != 0 || !reader)
        return QByteArray();
    QByteArray buffer(int(size), '\0');
    quint64 offset = 0;
    while (offset < size) {
        const quint32 want = quint32(qMin<quint64>(kRecoveryChunkSize, size - offset));
        quint32 got = 0;
        if (reader->Read(buffer.data() + offset, want, offset, &got) != 0 || got == 0)
            break;
        offset += qMin(got, want); // an engine that claims more than asked is held to the request
    }
    return buffer;
}

// The names one folder holds, as keys (nameKey), and which of them are folders we may write into.
struct CardRecoverySession::Folder {
    QSet<QString> taken;
    QHash<QString, QString> subfolders; // key -> the folder's name on disk
};

CardRecoverySession::CardRecoverySession(const QString& recoverDir) : m_recoverDir(recoverDir) {}

CardRecoverySession::~CardRecoverySession() = default;

CardRecoverySession::Folder& CardRecoverySession::folder(const QString& path) {
    std::shared_ptr<Folder>& known = m_folders[path];
    if (!known) {
        known = std::make_shared<Folder>();
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            const QString key = nameKey(entry.fileName());
            known->taken.insert(key);
            // A link is never followed: it might lead out of the chosen folder.
            if (entry.isDir() && !entry.isSymLink())
                known->subfolders.insert(key, entry.fileName());
        }
    }
    return *known;
}

QString CardRecoverySession::descend(const QStringList& folders) {
    QString path = m_recoverDir;
    for (const QString& name : folders) {
        Folder& parent = folder(path);
        const QString key = nameKey(name);
        // DCIM and dcim are one folder on the targets that matter: write into the one that exists.
        const auto existing = parent.subfolders.constFind(key);
        if (existing != parent.subfolders.constEnd()) {
            path += QLatin1Char('/') + existing.value();
            continue;
        }
        if (parent.taken.contains(key) || !QDir(path).mkdir(name))
            return QString();
        parent.taken.insert(key);
        parent.subfolders.insert(key, name);
        path += QLatin1Char('/') + name;
    }
    return path;
}

std::unique_ptr<QFile> CardRecoverySession::createIn(const QString& folderPath, const QString& name) {
    Folder& names = folder(folderPath);
    QString candidate = name;
    int number = 1;
    // A name can be taken behind our back (another program, or a target that folds names in a way
    // the key does not); then the next number is tried, a bounded number of times.
    for (int attempt = 0; attempt < 100; ++attempt) {
        while (names.taken.contains(nameKey(candidate)))
            candidate = numberedName(name, ++number);
        names.taken.insert(nameKey(candidate));
        const QString path = folderPath + QLatin1Char('/') + candidate;
        std::unique_ptr<QFile> file = m_fileFactory ? m_fileFactory(path) : std::make_unique<QFile>(path);
        // NewOnly: an existing file (or link) is never opened, let alone truncated. Unbuffered:
        // each chunk goes to the disk at once, so a full disk shows at the write that meets it.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return file;
        m_lastError = QStringLiteral("could not create %1: %2").arg(path, file->errorString());
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return nullptr;
    }
    return nullptr;
}

void CardRecoverySession::setPlan(int files, quint64 bytes) {
    m_plannedFiles = files;
    m_plannedBytes = bytes;
}

QString CardRecoverySession::progressText(quint64 extraBytes) const {
    const int current = qMin(m_written + m_failed + 1, qMax(m_plannedFiles, 1));
    return QStringLiteral("Recovering file %1 of %2 (%3 of %4)...")
        .arg(current)
        .arg(m_plannedFiles)
        .arg(FormatFileSizeText(m_bytesTried + extraBytes), FormatFileSizeText(m_plannedBytes));
}

QString CardRecoverySession::summaryText() const {
    QString text = QStringLiteral("%1%2 %3 written (%4) to %5")
                       .arg(m_stopped ? QStringLiteral("Stopped. ") : QString())
                       .arg(m_written)
                       .arg(m_written == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                       .arg(FormatFileSizeText(m_bytes), m_recoverDir);
    text += m_failed == 0 ? QStringLiteral(", none failed.") : QStringLiteral(", %1 failed.").arg(m_failed);
    return text;
}

CardRecoverySession::Outcome CardRecoverySession::recover(IDiskScanner* scanner,
                                                          const ZDQuickScanFileNode& node,
                                                          const ChunkCallback& onChunk) {
    m_lastTarget.clear();
    const Outcome outcome = copy(scanner, node, onChunk);
    m_bytesTried += node.size;
    if (outcome == Written) {
        ++m_written;
        m_bytes += node.size;
    } else if (outcome == Stopped) {
        m_stopped = true;
    } else {
        ++m_failed;
    }
    return outcome;
}

CardRecoverySession::Outcome CardRecoverySession::copy(IDiskScanner* scanner, const ZDQuickScanFileNode& node,
                                                       const ChunkCallback& onChunk) {
    m_lastError.clear();
    // The reader first: a file the engine cannot open leaves no empty file pretending to be recovered.
    IFileReader* reader = nullptr;
    if (!scanner || !node.file || scanner->OpenFile(node.file, &reader) != 0 || !reader) {
        m_lastError = QStringLiteral("could not open %1 on the card").arg(node.path);
        return ReaderFailed;
    }

    QDir().mkpath(m_recoverDir);
    const ReportedPathParts parts = splitReportedPath(node.path);
    std::unique_ptr<QFile> out;
    const QString folderPath = descend(parts.folders);
    if (!folderPath.isEmpty())
        out = createIn(folderPath, parts.name);
    if (!out)
        out = createIn(m_recoverDir, SafeRecoveryName(node.fileName));
    if (!out)
        return TargetFailed;
    m_lastTarget = out->fileName();

    std::unique_ptr<char[]> buffer(new char[kRecoveryChunkSize]);
    quint64 offset = 0;
    Outcome outcome = Written;
    while (offset < node.size) {
        const quint32 want = quint32(qMin<quint64>(kRecoveryChunkSize, node.size - offset));
        quint32 got = 0;
        if (reader->Read(buffer.get(), want, offset, &got) != 0 || got == 0) {
            m_lastError = QStringLiteral("could not read %1 from the card at byte %2 of %3")
                              .arg(node.path)
                              .arg(offset)
                              .arg(node.size);
            outcome = ReadFailed;
            break;
        }
        got = qMin(got, want); // an engine that claims more than asked is held to the request
        if (out->write(buffer.get(), got) != qint64(got)) {
            m_lastError = QStringLiteral("could not write %1: %2").arg(m_lastTarget, out->errorString());
            outcome = WriteFailed;
            break;
        }
        offset += got;
        if (onChunk)
            onChunk(offset);
        if (m_stop && m_stop->load() && offset < node.size) {
            m_lastError = QStringLiteral("stopped while writing %1").arg(m_lastTarget);
            outcome = Stopped;
            break;
        }
    }
    // A full or vanished disk may only say so at the flush or the close.
    if (outcome != WriteFailed) {
        const bool flushed = out->flush();
        out->close();
        if (!flushed || out->error() != QFileDevice::NoError) {
            m_lastError = QStringLiteral("could not write %1: %2").arg(m_lastTarget, out->errorString());
            outcome = WriteFailed;
        }
    }
    // What the disk refused is not a recovered file, and neither is an empty file that should have
    // had bytes. A file the card ended early keeps what was read: part of a picture still shows.
    if (outcome == WriteFailed || outcome == Stopped ||
        (outcome == ReadFailed && offset == 0 && node.size > 0))
        out->remove();
    return outcome;
}
