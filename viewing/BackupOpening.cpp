#include "viewing/BackupOpening.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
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
    QStringList kept;
    const QStringList parts = name.split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == "..")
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

enum class CopyResult { Copied, ReadFailed, WriteFailed };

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
WriteOutcome copyData(struct archive* reader, struct archive* writer) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return {};
        if (r < ARCHIVE_WARN)
            return {CopyResult::ReadFailed, 0, QString::fromUtf8(archive_error_string(reader))};
        // The disk writer reports a failed write(2), a full disk among them, as a mere warning.
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            return writeFailure(writer);
    }
}

} // namespace

UnpackReport UnzipFileWithZlib(const QString& archivePath, const QString& destinationFolder) {
    UnpackReport report;
    ArchivePtr reader(archive_read_new(), archive_read_free);
    ArchivePtr writer(archive_write_disk_new(), archive_write_free);
    if (!reader || !writer) {
        report.error = "out of memory";
        return report;
    }
    archive_read_support_format_zip(reader.get());
    // Names are checked here, so the absolute-path guard of the writer (which would also refuse the
    // absolute destination prefix) stays off; the dot-dot and link guards stay on as a second line.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_UNLINK);
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        report.stop = UnpackReport::Stop::ArchiveBroken;
        report.error = QString::fromUtf8(archive_error_string(reader.get()));
        return report;
    }
    if (!QDir().mkpath(destinationFolder)) {
        report.stop = UnpackReport::Stop::WriteFailed;
        report.error = "cannot create " + QDir::toNativeSeparators(destinationFolder);
        return report;
    }
    const QString destination = QDir(destinationFolder).absolutePath();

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
        const QString name =
            safeRelativeName(entryText(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry)));
        const mode_t type = archive_entry_filetype(entry);
        // A backup archive holds files and folders only. A link, even one that looks harmless as text,
        // can lead the reader out of the destination on disk ("s -> ." makes "s/s/../.." climb), and a
        // device or FIFO can block the read; none of them is ever part of a backup.
        const bool hardlink = archive_entry_hardlink(entry) || archive_entry_hardlink_utf8(entry);
        if (name.isEmpty() || !(type == AE_IFREG || type == AE_IFDIR) || hardlink) {
            ++report.refused;
            continue;
        }
        archive_entry_update_pathname_utf8(entry, (destination + '/' + name).toUtf8().constData());
        // Whatever modes the archive carries, the unpacked files must be readable by their owner.
        if (type == AE_IFDIR)
            archive_entry_set_perm(entry, 0755);
        else if (type == AE_IFREG)
            archive_entry_set_perm(entry, 0644);
        const QString target = destination + '/' + name;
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
        WriteOutcome written = copyData(reader.get(), writer.get());
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN && written.result == CopyResult::Copied)
            written = writeFailure(writer.get());
        if (written.result == CopyResult::ReadFailed) {
            report.opened = false;
            report.stop = UnpackReport::Stop::ArchiveBroken;
            report.error = written.message;
            QFile::remove(target);
            break;
        }
        if (written.result == CopyResult::WriteFailed) {
            // Going on would leave files at their full length with no blocks behind them (the writer
            // sets the length at the end), which a map then cannot read. The half-written file goes.
            report.opened = false;
            report.stop =
                isLackOfSpace(written.error) ? UnpackReport::Stop::NoSpace : UnpackReport::Stop::WriteFailed;
            report.error = isLackOfSpace(written.error)
                               ? notEnoughSpaceText(destination)
                               : QStringLiteral("cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(target), written.message);
            if (type == AE_IFREG)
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

PreparedBackup PrepareBackupFile(const QString& chosenPath, const QString& workFolder) {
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
    const UnpackReport report = UnzipFileWithZlib(source, workFolder);
    if (!report.opened) {
        prepared.failure = report.stop == UnpackReport::Stop::NoSpace ? OpeningFailure::NotEnoughSpace
                                                                      : OpeningFailure::ArchiveNotUnpacked;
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
