#include "viewing/BackupOpening.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>

namespace BackupOpening {

QString failureText(OpeningFailure failure) {
    switch (failure) {
    case OpeningFailure::None:
        return QString();
    case OpeningFailure::FileUnreadable:
        return QStringLiteral("The backup file cannot be read.");
    case OpeningFailure::ArchiveNotUnpacked:
        return QStringLiteral("The archive cannot be unpacked.");
    case OpeningFailure::ArchiveHoldsNoBackup:
        return QStringLiteral("The archive holds no backup.");
    case OpeningFailure::ReadStillRunning:
        return QStringLiteral("A backup is still being read; open the next one when it has finished.");
    case OpeningFailure::NotEnoughSpace:
        return QStringLiteral("There is not enough space to unpack the archive.");
    case OpeningFailure::ArchiveRefused:
        return QStringLiteral("The archive is refused: it is not shaped like a backup.");
    case OpeningFailure::ArchiveEncrypted:
        return QStringLiteral("This backup is password-protected; Quorvane cannot open encrypted backups.");
    }
    return QString();
}

QString failureText(const PreparedBackup& prepared) {
    return prepared.reason.isEmpty() ? failureText(prepared.failure) : prepared.reason;
}

QString workFolder() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable())
        return programFolder + "/Quorvane";
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/Quorvane";
}

namespace {

using ArchivePtr = std::unique_ptr<struct archive, int (*)(struct archive*)>;

// Well inside PATH_MAX (4096) and NAME_MAX (255) together with any destination folder; the longest
// name in a backup archive is a database file name under "Databases/".
constexpr int MaxNameLength = 1024;
constexpr int MaxComponentBytes = 255;

// An archive name as a relative path of plain components, or an empty text when the name is
// absolute, climbs with "..", or is empty. Backslashes count as separators: archives made on
// Windows sometimes use them.
QString safeRelativeName(QString name) {
    name.replace('\\', '/');
    if (name.startsWith('/'))
        return QString();
    // "C:" at the start is a drive letter on the system that made the archive.
    if (name.size() >= 2 && name.at(1) == ':')
        return QString();
    // A path longer than the system's limit can be made (the writer walks down folder by folder) but
    // not removed again by path, so it would stay behind in the destination.
    if (name.size() > MaxNameLength)
        return QString();
    QStringList kept;
    const QStringList parts = name.split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == ".." || part.toUtf8().size() > MaxComponentBytes)
            return QString();
        if (part == ".")
            continue;
        kept << part;
    }
    return kept.join('/');
}

QString entryText(const char* utf8, const char* local) {
    if (utf8)
        return QString::fromUtf8(utf8);
    if (local)
        return QString::fromLocal8Bit(local);
    return QString();
}

// Errors of a file system (or a file-size limit) that has no room for what is written.
bool isLackOfSpace(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

QString notEnoughSpaceText(const QString& folder) {
    return QStringLiteral("not enough space in %1").arg(QDir::toNativeSeparators(folder));
}

QString sizeText(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

ArchivePtr openArchive(const QString& archivePath, UnpackReport& report) {
    ArchivePtr reader(archive_read_new(), archive_read_free);
    if (!reader) {
        report.stop = UnpackReport::Stop::ArchiveBroken;
        report.error = "out of memory";
        return reader;
    }
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        report.stop = UnpackReport::Stop::ArchiveBroken;
        report.error = QString::fromUtf8(archive_error_string(reader.get()));
        reader.reset();
    }
    return reader;
}

// An entry as both passes over the archive see it.
struct EntryView {
    QString name;
    bool folder = false;
    // A backup archive holds files and folders only. A link, even one that looks harmless as text,
    // can lead the reader out of the destination on disk ("s -> ." makes "s/s/../.." climb), and a
    // device or FIFO can block the read; none of them is ever part of a backup.
    bool acceptable = false;
};

EntryView viewOf(struct archive_entry* entry) {
    EntryView view;
    view.name =
        safeRelativeName(entryText(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry)));
    const mode_t type = archive_entry_filetype(entry);
    view.folder = type == AE_IFDIR;
    const bool hardlink = archive_entry_hardlink(entry) || archive_entry_hardlink_utf8(entry);
    view.acceptable = !view.name.isEmpty() && (type == AE_IFREG || type == AE_IFDIR) && !hardlink;
    return view;
}

bool isWanted(const UnpackLimits& limits, const EntryView& view) {
    return view.acceptable && (!limits.wanted || limits.wanted(view.name, view.folder));
}

// Reads every header once, before anything is written: the archive is refused as a whole when two
// entries share a name (the later one would silently replace the earlier), when a wanted file is
// encrypted, or when what it would unpack to is more than any backup or the disk holds. Sets
// `expected` to the bytes the wanted files say they hold.
bool surveyArchive(const QString& archivePath, const UnpackLimits& limits, qint64& expected,
                   UnpackReport& report) {
    const ArchivePtr reader = openArchive(archivePath, report);
    if (!reader)
        return false;
    QSet<QString> files;
    QSet<QString> folders;
    struct archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            return true;
        if (r < ARCHIVE_WARN) {
            report.stop = UnpackReport::Stop::ArchiveBroken;
            report.error = QString::fromUtf8(archive_error_string(reader.get()));
            return false;
        }
        const EntryView view = viewOf(entry);
        if (!isWanted(limits, view))
            continue;
        // A folder may be listed twice; a file in the place of another file or of a folder may not.
        if (files.contains(view.name) || (!view.folder && folders.contains(view.name))) {
            report.stop = UnpackReport::Stop::Refused;
            report.error =
                QStringLiteral("the archive holds %1 twice; which one is the backup cannot be told")
                    .arg(view.name);
            return false;
        }
        if (view.folder) {
            folders.insert(view.name);
            continue;
        }
        files.insert(view.name);
        if (archive_entry_is_encrypted(entry)) {
            report.stop = UnpackReport::Stop::Encrypted;
            report.error = QStringLiteral("%1 is encrypted: this backup is password-protected; Quorvane "
                                          "cannot open encrypted backups")
                               .arg(view.name);
            return false;
        }
        // A size the archive does not state counts as nothing here; the write is counted as it goes.
        if (archive_entry_size_is_set(entry))
            expected += qMax<la_int64_t>(0, archive_entry_size(entry));
    }
}

// Counts what is written against the limits and the free space, before and while it is written.
class UnpackBudget {
  public:
    UnpackBudget(const UnpackLimits& limits, qint64 archiveBytes, qint64 expected, const QString& destination,
                 UnpackReport& report)
        : m_limits(limits), m_archiveBytes(qMax<qint64>(1, archiveBytes)), m_expected(expected),
          m_destination(destination), m_report(report) {}

    // Whether the expansion is one that a backup can have, with room for what is still to come.
    bool check() {
        const qint64 total = qMax(m_expected, m_written);
        if (total > m_limits.maxTotalBytes)
            return refuse(QStringLiteral("the archive would unpack to %1 or more, more than any backup holds "
                                         "(%2 at most)")
                              .arg(sizeText(total), sizeText(m_limits.maxTotalBytes)));
        if (total > m_limits.ratioFloorBytes && total / m_archiveBytes > m_limits.maxRatio)
            return refuse(QStringLiteral("the archive would unpack to %1 or more from %2, %3 times its size; "
                                         "no backup expands more than %4 times")
                              .arg(sizeText(total), sizeText(m_archiveBytes))
                              .arg(total / m_archiveBytes)
                              .arg(m_limits.maxRatio));
        const qint64 needed = qMax<qint64>(0, m_expected - m_written);
        const qint64 free = freeBytes();
        if (free >= 0 && free < needed) {
            m_report.stop = UnpackReport::Stop::NoSpace;
            m_report.error = QStringLiteral("%1 (%2 needed, %3 free)")
                                 .arg(notEnoughSpaceText(m_destination), sizeText(needed), sizeText(free));
            return false;
        }
        return true;
    }

    // Counts bytes about to be written; the limits are checked again every few megabytes, so an
    // archive that understates its sizes, or a disk that others fill meanwhile, stops the unpacking.
    bool take(qint64 bytes) {
        m_written += bytes;
        m_sinceCheck += bytes;
        if (m_sinceCheck < CheckEveryBytes && m_written <= m_expected)
            return true;
        m_sinceCheck = 0;
        return check();
    }

  private:
    static constexpr qint64 CheckEveryBytes = 8 << 20;

    bool refuse(const QString& why) {
        m_report.stop = UnpackReport::Stop::Refused;
        m_report.error = why;
        return false;
    }

    qint64 freeBytes() const {
        if (m_limits.freeBytes)
            return m_limits.freeBytes(m_destination);
        QStorageInfo storage(m_destination);
        return storage.isValid() ? storage.bytesAvailable() : -1;
    }

    const UnpackLimits& m_limits;
    const qint64 m_archiveBytes;
    const qint64 m_expected;
    const QString m_destination;
    UnpackReport& m_report;
    qint64 m_written = 0;
    qint64 m_sinceCheck = 0;
};

enum class CopyResult { Copied, ReadFailed, WriteFailed, Stopped };

// How writing an entry went; the writer's error is taken at once, as finishing the entry resets it.
struct WriteOutcome {
    CopyResult result = CopyResult::Copied;
    int error = 0;
    QString message;
};

WriteOutcome writeFailure(struct archive* writer) {
    return {CopyResult::WriteFailed, archive_errno(writer), QString::fromUtf8(archive_error_string(writer))};
}

// Copies one entry's data from the reader to the disk writer.
WriteOutcome copyData(struct archive* reader, struct archive* writer, UnpackBudget& budget) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return {};
        if (r < ARCHIVE_WARN)
            return {CopyResult::ReadFailed, 0, QString::fromUtf8(archive_error_string(reader))};
        if (!budget.take(qint64(size)))
            return {CopyResult::Stopped, 0, QString()};
        // The disk writer reports a failed write(2), a full disk among them, as a mere warning.
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            return writeFailure(writer);
    }
}

} // namespace

UnpackReport UnzipFileWithZlib(const QString& archivePath, const QString& destinationFolder,
                               const UnpackLimits& limits) {
    UnpackReport report;
    qint64 expected = 0;
    if (!surveyArchive(archivePath, limits, expected, report))
        return report;
    const ArchivePtr reader = openArchive(archivePath, report);
    ArchivePtr writer(archive_write_disk_new(), archive_write_free);
    if (!reader || !writer) {
        report.stop = UnpackReport::Stop::ArchiveBroken;
        report.error = "out of memory";
        return report;
    }
    // Names are checked here, so the absolute-path guard of the writer (which would also refuse the
    // absolute destination prefix) stays off; the dot-dot and link guards stay on as a second line.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_UNLINK);
    if (!QDir().mkpath(destinationFolder)) {
        report.stop = UnpackReport::Stop::WriteFailed;
        report.error = "cannot create " + QDir::toNativeSeparators(destinationFolder);
        return report;
    }
    const QString destination = QDir(destinationFolder).absolutePath();
    UnpackBudget budget(limits, QFileInfo(archivePath).size(), expected, destination, report);
    if (!budget.check())
        return report;

    report.opened = true;
    struct archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            // A broken archive: what came before stays, but the unpacking as a whole failed.
            report.opened = false;
            report.stop = UnpackReport::Stop::ArchiveBroken;
            report.error = QString::fromUtf8(archive_error_string(reader.get()));
            break;
        }
        const EntryView view = viewOf(entry);
        if (!view.acceptable) {
            ++report.refused;
            continue;
        }
        // What is not wanted is skipped unread, whatever it holds.
        if (!isWanted(limits, view))
            continue;
        if (!view.folder && !budget.check()) {
            report.opened = false;
            break;
        }
        const QString target = destination + '/' + view.name;
        archive_entry_update_pathname_utf8(entry, target.toUtf8().constData());
        // Whatever modes the archive carries, the unpacked files must be readable by their owner.
        archive_entry_set_perm(entry, view.folder ? 0755 : 0644);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            if (!isLackOfSpace(archive_errno(writer.get()))) {
                ++report.refused;
                continue;
            }
            report.opened = false;
            report.stop = UnpackReport::Stop::NoSpace;
            report.error = notEnoughSpaceText(destination);
            break;
        }
        WriteOutcome written = copyData(reader.get(), writer.get(), budget);
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN && written.result == CopyResult::Copied)
            written = writeFailure(writer.get());
        if (written.result != CopyResult::Copied) {
            // Going on after a failed write would leave files at their full length with no blocks
            // behind them (the writer sets the length at the end), which a map then cannot read.
            report.opened = false;
            if (written.result == CopyResult::ReadFailed) {
                report.stop = UnpackReport::Stop::ArchiveBroken;
                report.error = written.message;
            } else if (written.result == CopyResult::WriteFailed) {
                const bool space = isLackOfSpace(written.error);
                report.stop = space ? UnpackReport::Stop::NoSpace : UnpackReport::Stop::WriteFailed;
                report.error = space ? notEnoughSpaceText(destination)
                                     : QStringLiteral("cannot write %1: %2")
                                           .arg(QDir::toNativeSeparators(target), written.message);
            }
            if (!view.folder)
                QFile::remove(target);
            break;
        }
        ++report.extracted;
    }
    archive_write_close(writer.get());
    archive_read_close(reader.get());
    return report;
}

void RemoveFolder(QFileInfo entry) {
    if (entry.isSymLink()) {
        QFile::remove(entry.absoluteFilePath());
        return;
    }
    if (entry.isDir()) {
        // Hidden entries go too: a folder that keeps one cannot be removed, and its old files would
        // mix with the next archive's.
        QDir(entry.absoluteFilePath()).removeRecursively();
        return;
    }
    if (entry.exists())
        QFile::remove(entry.absoluteFilePath());
}

PreparedBackup chooseDatabasesShape(const QString& databasesFolder) {
    PreparedBackup prepared;
    const QDir folder(databasesFolder);
    if (QFileInfo(folder.filePath("1.dat")).isFile()) {
        prepared.path = databasesFolder;
        prepared.folderMode = true;
    } else if (QFileInfo(folder.filePath("Databases.ipd")).isFile()) {
        prepared.path = databasesFolder + "/Databases.ipd";
    } else if (!folder.entryList({"*.dat"}, QDir::Files).isEmpty()) {
        prepared.path = databasesFolder;
        prepared.folderMode = true;
    } else {
        prepared.failure = OpeningFailure::ArchiveHoldsNoBackup;
    }
    return prepared;
}

bool neededByReader(const QString& name, bool folder) {
    if (folder)
        return name == "Databases";
    const QStringList parts = name.split('/');
    return parts.size() == 2 && parts.at(0) == "Databases" && !parts.at(1).startsWith('.');
}

PreparedBackup PrepareBackupFile(const QString& chosenPath, const QString& workFolder,
                                 const UnpackLimits& unpackLimits) {
    PreparedBackup prepared;
    const QFileInfo chosenInfo(chosenPath);
    QFile chosen(chosenPath);
    // Only a regular file (or a link to one) is a backup; opening a FIFO to test it would block.
    if (!chosenInfo.isFile() || !chosen.open(QIODevice::ReadOnly)) {
        prepared.failure = OpeningFailure::FileUnreadable;
        return prepared;
    }
    chosen.close();
    if (chosenInfo.suffix() != "bbb") {
        // The reader follows no link; a link the user picked is meant, so it is resolved here.
        prepared.path = chosenInfo.isSymLink() ? chosenInfo.canonicalFilePath() : chosenPath;
        return prepared;
    }

    QDir().mkpath(workFolder);
    const QString archiveCopy = workFolder + "/BlackBerry.zip";
    const QString databasesFolder = workFolder + "/Databases";
    RemoveFolder(QFileInfo(archiveCopy));
    RemoveFolder(QFileInfo(databasesFolder));
    // The copy is kept beside the unpacked folder; when it cannot be made (a full disk), the
    // archive is unpacked from where it lies, which reads the same bytes.
    const QString source = QFile::copy(chosenPath, archiveCopy) ? archiveCopy : chosenPath;
    UnpackLimits limits = unpackLimits;
    limits.wanted = neededByReader;
    const UnpackReport report = UnzipFileWithZlib(source, workFolder, limits);
    if (!report.opened) {
        switch (report.stop) {
        case UnpackReport::Stop::NoSpace:
            prepared.failure = OpeningFailure::NotEnoughSpace;
            break;
        case UnpackReport::Stop::Refused:
            prepared.failure = OpeningFailure::ArchiveRefused;
            break;
        case UnpackReport::Stop::Encrypted:
            prepared.failure = OpeningFailure::ArchiveEncrypted;
            break;
        default:
            prepared.failure = OpeningFailure::ArchiveNotUnpacked;
            break;
        }
        // The unpacker's words when they are ours; a broken archive keeps the general line.
        if (report.stop != UnpackReport::Stop::ArchiveBroken)
            prepared.reason = report.error;
        // Half an unpacking is of no use, and on a full disk its space is wanted back.
        RemoveFolder(QFileInfo(databasesFolder));
        RemoveFolder(QFileInfo(archiveCopy));
        return prepared;
    }
    return chooseDatabasesShape(databasesFolder);
}

} // namespace BackupOpening
