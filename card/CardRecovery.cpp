#include "card/CardRecovery.h"

#include "card/FormatFileSize.h"
#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanFileNode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QString result = dir;
    for (const QString& component : reportedPath.split(separators, Qt::SkipEmptyParts)) {
        // ".." would climb out of the folder, "." says nothing; both are dropped.
        if (component == QLatin1String(".") || component == QLatin1String(".."))
            continue;
        const QString clean = cleanComponent(component);
        if (!clean.isEmpty())
            result += QLatin1Char('/') + clean;
    }
    return result;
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

CardRecoverySession::CardRecoverySession(const QString& recoverDir) : m_recoverDir(recoverDir) {}

QString CardRecoverySession::uniqueTarget(const QString& target) const {
    if (!m_targets.contains(target))
        return target;
    const QFileInfo info(target);
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? target : target.left(target.size() - suffix.size() - 1);
    for (int n = 2;; ++n) {
        QString candidate = base + QStringLiteral(" (%1)").arg(n);
        if (!suffix.isEmpty())
            candidate += QLatin1Char('.') + suffix;
        if (!m_targets.contains(candidate))
            return candidate;
    }
}

QString DamagedFileName(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString mark = QStringLiteral(".damaged");
    // A dot that starts the name ("/.hidden") or lies in a folder is no extension.
    if (dot <= slash + 1)
        return path + mark;
    return path.left(dot) + mark + path.mid(dot);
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
    QString text = QStringLiteral("%1 %2 written (%3) to %4")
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
    } else {
        ++m_failed;
    }
    return outcome;
}

CardRecoverySession::Outcome CardRecoverySession::copy(IDiskScanner* scanner, const ZDQuickScanFileNode& node,
                                                       const ChunkCallback& onChunk) {
    // The reader first: a file the engine cannot open leaves no empty file pretending to be recovered.
    IFileReader* reader = nullptr;
    if (!scanner || !node.file || scanner->OpenFile(node.file, &reader) != 0 || !reader)
        return ReaderFailed;

    // The engine's format checks failed: the bytes are written, but never under the plain name.
    auto marked = [&](const QString& path) {
        return node.status == kFileDamaged ? DamagedFileName(path) : path;
    };
    QFile out;
    const QString confined = ConfinedRecoveryPath(m_recoverDir, node.path);
    QString target = confined == m_recoverDir ? confined : uniqueTarget(marked(confined));
    if (target != m_recoverDir) {
        QDir().mkpath(QFileInfo(target).path());
        out.setFileName(target);
    }
    if (target == m_recoverDir || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        target = uniqueTarget(marked(m_recoverDir + QLatin1Char('/') + SafeRecoveryName(node.fileName)));
        out.setFileName(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return TargetFailed;
    }
    m_targets.insert(target);
    m_lastTarget = target;

    std::unique_ptr<char[]> buffer(new char[kRecoveryChunkSize]);
    quint64 offset = 0;
    Outcome outcome = Written;
    while (offset < node.size) {
        const quint32 want = quint32(qMin<quint64>(kRecoveryChunkSize, node.size - offset));
        quint32 got = 0;
        if (reader->Read(buffer.get(), want, offset, &got) != 0 || got == 0) {
            outcome = ReadFailed;
            break;
        }
        got = qMin(got, want); // an engine that claims more than asked is held to the request
        if (out.write(buffer.get(), got) != qint64(got)) {
            outcome = WriteFailed;
            break;
        }
        offset += got;
        if (onChunk)
            onChunk(offset);
    }
    // Buffered bytes reach the disk here; a full disk shows up at this point at the latest.
    if (!out.flush() && outcome == Written)
        outcome = WriteFailed;
    out.close();
    if (out.error() != QFileDevice::NoError && outcome == Written)
        outcome = WriteFailed;
    return outcome;
}
