#include "viewing/ExportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace BackupExport {

namespace {

// Room for "_NNNN" and an extension below the usual 255-byte limit of a file name.
constexpr int kMaxNameBytes = 200;
const char* const kUnknownName = "Unkown";
// A name that keeps turning out taken at open time (another program filling the folder) is given up.
constexpr int kMaxOpenAttempts = 64;

// name split into stem and extension (with its dot); a leading dot is no extension.
void splitExtension(const QString& name, QString& stem, QString& extension) {
    const int dot = name.lastIndexOf('.');
    if (dot <= 0) {
        stem = name;
        extension.clear();
        return;
    }
    stem = name.left(dot);
    extension = name.mid(dot);
}

QString foldCase(const QString& name) {
    return name.toCaseFolded();
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QString systemWords(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message().c_str());
}

QString plural(int count, const char* one, const char* many) {
    return QString::number(count) + ' ' + QLatin1String(count == 1 ? one : many);
}

} // namespace

void TakenNames::insert(const QString& name) {
    m_taken.insert(foldCase(name));
}

bool TakenNames::contains(const QString& name) const {
    return m_taken.contains(foldCase(name));
}

QString TakenNames::claim(const QString& name) {
    const QString key = foldCase(name);
    if (!m_taken.contains(key)) {
        m_taken.insert(key);
        return name;
    }
    QString stem, extension;
    splitExtension(name, stem, extension);
    // Numbers below the remembered one were all taken when it was remembered.
    int& next = m_nextNumber[key];
    for (int n = qMax(1, next);; ++n) {
        const QString candidate = stem + '_' + QString::number(n) + extension;
        if (!m_taken.contains(foldCase(candidate))) {
            m_taken.insert(foldCase(candidate));
            next = n + 1;
            return candidate;
        }
    }
}

ExportWriter::ExportWriter(const QString& exportFolder) : m_exportFolder(exportFolder) {}

ExportWriter::Folder& ExportWriter::folder(const QString& category) {
    auto found = m_folders.find(category);
    if (found != m_folders.end())
        return found->second;
    // The export folder first, so that its failure is the reason a category folder gives.
    QString rootFailure;
    if (!category.isEmpty() && !m_exportFolder.isEmpty()) {
        const Folder& root = folder(QString());
        if (!root.ready)
            rootFailure = root.failure;
    }
    Folder& made = m_folders[category];
    made.path = category.isEmpty() ? m_exportFolder : m_exportFolder + '/' + category;
    if (m_exportFolder.isEmpty()) {
        made.failure = QStringLiteral("no export folder");
        return made;
    }
    // A category folder cannot be made when the export folder cannot; that is the reason to give.
    if (!rootFailure.isEmpty()) {
        made.failure = rootFailure;
        return made;
    }
    if (!category.isEmpty() && category != safeFileName(category)) {
        made.failure = QStringLiteral("%1 is no plain folder name").arg(category);
        return made;
    }
    std::error_code error;
    std::filesystem::create_directories(fsPath(made.path), error);
    if (error) {
        made.failure = QStringLiteral("cannot make the folder %1 (%2)").arg(made.path, systemWords(error));
        return made;
    }
    // A link in place of the export folder or a category folder would lead the files elsewhere.
    for (const QString& own : {m_exportFolder, made.path}) {
        if (QFileInfo(own).isSymLink() || !QFileInfo(own).isDir()) {
            made.failure = QStringLiteral("%1 is a link or no folder").arg(own);
            return made;
        }
    }
    // The names already there are read once; every later check is a look-up in the set.
    const QStringList present =
        QDir(made.path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : present)
        made.taken.insert(name);
    made.ready = true;
    return made;
}

bool ExportWriter::makeFolder(const QString& category) {
    return folder(category).ready;
}

void ExportWriter::fail(const QString& path, const QString& reason) {
    m_failures.append({path, reason});
}

QString ExportWriter::write(const QString& category, const QString& name, const QByteArray& bytes) {
    Folder& target = folder(category);
    const QString safe = safeFileName(name);
    if (!target.ready) {
        fail(m_exportFolder + '/' + category + '/' + safe, target.failure);
        return QString();
    }
    return writeClaimed(target, target.taken.claim(safe), safe, bytes);
}

QString ExportWriter::reserve(const QString& category, const QString& name) {
    Folder& target = folder(category);
    return target.ready ? target.taken.claim(safeFileName(name)) : QString();
}

QString ExportWriter::writeReserved(const QString& category, const QString& reservedName,
                                    const QByteArray& bytes) {
    Folder& target = folder(category);
    if (!target.ready || reservedName.isEmpty() || reservedName != safeFileName(reservedName)) {
        fail(m_exportFolder + '/' + category + '/' + reservedName,
             target.ready ? QStringLiteral("no name reserved") : target.failure);
        return QString();
    }
    return writeClaimed(target, reservedName, reservedName, bytes);
}

QString ExportWriter::writeClaimed(Folder& target, QString name, const QString& wanted,
                                   const QByteArray& bytes) {
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt, name = target.taken.claim(wanted)) {
        const QString path = target.path + '/' + name;
        QFile file(path);
        // NewOnly creates the file exclusively: an existing file or link of that name is never opened.
        // Unbuffered: the bytes are written whole in one call, and a refusal is seen at that call.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            const QFileInfo there(path);
            if (there.exists() || there.isSymLink())
                continue; // taken since the folder was read
            fail(path, QStringLiteral("%1 (%2)").arg(path, file.errorString()));
            return QString();
        }
        // A short write is tried again, so that the second attempt says why the first one stopped.
        qint64 done = 0;
        while (done < bytes.size()) {
            const qint64 step = file.write(bytes.constData() + done, bytes.size() - done);
            if (step <= 0)
                break;
            done += step;
        }
        bool finished = done == bytes.size() && file.flush();
        QString reason = file.errorString();
        file.close();
        if (finished && file.error() != QFileDevice::NoError) {
            finished = false;
            reason = file.errorString();
        }
        if (finished) {
            m_written.append(path);
            return path;
        }
        // A cut-short file would pass for the record's data; only what was finished stays.
        file.remove();
        fail(path, QStringLiteral("%1 (%2)").arg(path, reason));
        return QString();
    }
    fail(target.path + '/' + wanted, QStringLiteral("no free name for %1").arg(wanted));
    return QString();
}

QString ExportWriter::summary() const {
    if (m_failures.isEmpty())
        return QStringLiteral("Export written to %1 (%2).")
            .arg(m_exportFolder, plural(written(), "file", "files"));
    const QString reason = m_failures.first().reason;
    if (m_written.isEmpty())
        return QStringLiteral("Nothing was exported: %1.").arg(reason);
    return QStringLiteral("Export incomplete: %1 could not be written to %2, %3 written. First failure: %4.")
        .arg(plural(m_failures.size(), "file", "files"), m_exportFolder, QString::number(written()), reason);
}

QString safeFileName(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool refused = u < 0x20 || u == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
        safe += refused ? QChar('_') : c;
    }
    safe = safe.trimmed();
    // Trailing dots and blanks are dropped by some file systems, which would merge two names.
    while (!safe.isEmpty() && (safe.endsWith('.') || safe.endsWith(' ')))
        safe.chop(1);
    if (safe.toUtf8().size() > kMaxNameBytes) {
        QString stem, extension;
        splitExtension(safe, stem, extension);
        if (extension.toUtf8().size() > kMaxNameBytes / 4)
            extension.clear();
        // Whole characters (a surrogate pair is one) while they fit; one pass, however long the name.
        const int budget = kMaxNameBytes - extension.toUtf8().size();
        int used = 0;
        int end = 0;
        while (end < stem.size()) {
            const int width = stem.at(end).isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
            const int bytes = stem.midRef(end, width).toUtf8().size();
            if (used + bytes > budget)
                break;
            used += bytes;
            end += width;
        }
        safe = stem.left(end) + extension;
    }
    return safe.isEmpty() ? QString::fromLatin1(kUnknownName) : safe;
}

} // namespace BackupExport
