/*
 * Turns the BACKUP argument into a path the IPD reader can take, reads it through a receiver, maps
 * the outcome to an exit code and runs the export mode. exportBackup keeps its QTemporaryDir alive
 * for the whole call, so an unpacked .bbb archive stays on disk through reading and exporting and
 * is removed with the folder on return. Every record is held in a BackupRecordCollector, contact
 * names are filled in, the writer lays out the export tree, and one count line per category
 * follows in export-rank order. exportBackupFormats only parses a format list first.
 */
#include "tools/extract/ExtractExport.h"

#include "viewing/BackupCategories.h"
#include "viewing/BackupExport.h"
#include "viewing/BackupOpening.h"
#include "viewing/BackupRecordCollector.h"
#include "viewing/ContactNames.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace {

// Encodes with the local 8-bit codec and adds the newline; the result of the write is not checked.
void writeLine(QIODevice& device, const QString& line) {
    device.write(line.toLocal8Bit() + '\n');
}

} // namespace

// The cases are tried in order: a directory, then any name whose suffix is not exactly "bbb" (the
// comparison is case-sensitive, so "x.BBB" is read as an IPD file), then the archive.
bool resolveBackup(const QString& backup, const QString& unpackFolder, ReadableBackup& readable,
                   QString& failure) {
    if (QFileInfo(backup).isDir()) {
        readable = {backup, true};
        return true;
    }
    if (QFileInfo(backup).suffix() != "bbb") {
        // The reader follows no link; one named on the command line is meant.
        readable = {QFileInfo(backup).isSymLink() ? QFileInfo(backup).canonicalFilePath() : backup, false};
        return true;
    }
    // Only archives reach here; the prepared result says whether the unpacked backup is a folder
    // of databases or one file, and a failure keeps its one-line text.
    const BackupOpening::PreparedBackup prepared = BackupOpening::PrepareBackupFile(backup, unpackFolder);
    if (prepared.failure != BackupOpening::OpeningFailure::None) {
        failure = BackupOpening::failureText(prepared);
        return false;
    }
    readable = {prepared.path, prepared.folderMode};
    return true;
}

Backup::ReadOutcome readBackup(const QString& backup, const ReadableBackup& readable,
                               Backup::BackupRecordReceiver& receiver, Backup::ContactPhotos photos) {
    Backup::IpdReader reader;
    reader.setContactPhotos(photos);
    if (readable.folderMode)
        reader.scanDatabaseFolder(readable.path, receiver);
    else
        reader.scanBackupFile(readable.path, receiver);
    Backup::ReadOutcome outcome = reader.outcome();
    // Only a path equal to the resolved one is replaced, e.g. a file inside the temporary folder
    // becomes the .bbb name the user typed; any other path in the outcome is kept.
    if (outcome.path == readable.path)
        outcome.path = backup;
    return outcome;
}

// NotABackup, Unreadable and any value outside the switch fall through to the 2 at the end.
int exitCodeFor(const Backup::ReadOutcome& outcome) {
    switch (outcome.status) {
    case Backup::ReadOutcome::Status::Done:
        return 0;
    case Backup::ReadOutcome::Status::Damaged:
    case Backup::ReadOutcome::Status::StorageFailed:
        return 1;
    case Backup::ReadOutcome::Status::NotABackup:
    case Backup::ReadOutcome::Status::Unreadable:
        break;
    }
    return 2;
}

QString temporaryFolderFailure(const QTemporaryDir& folder) {
    if (folder.isValid())
        return QString();
    return QStringLiteral("cannot create a temporary folder in %1: %2")
        .arg(QDir::toNativeSeparators(QDir::tempPath()), folder.errorString());
}

int exportBackupFormats(const QStringList& arguments, QIODevice& out, QIODevice& err) {
    BackupExport::ExportOptions options;
    QString unknown;
    // The first argument is the list; on failure unknown holds the entry that was not recognised,
    // and nothing is read.
    if (!BackupExport::parseFileFormats(arguments.value(0), options.formats, unknown)) {
        writeLine(err,
                  QStringLiteral("quorvane-extract: unknown format \"%1\" (known: csv, ics, vcf, xml, txt)")
                      .arg(unknown));
        return 2;
    }
    return exportBackup(arguments.mid(1), out, err, options);
}

int exportBackup(const QStringList& arguments, QIODevice& out, QIODevice& err) {
    return exportBackup(arguments, out, err, BackupExport::ExportOptions());
}

int exportBackup(const QStringList& arguments, QIODevice& out, QIODevice& err,
                 const BackupExport::ExportOptions& options) {
    const QString backup = arguments.value(0);
    const QString outFolder = arguments.value(1);
    QTemporaryDir unpackFolder;
    ReadableBackup readable;
    // failure is filled first so that an invalid temporary folder already has its message; the ||
    // then skips resolveBackup, which otherwise overwrites failure only when it fails.
    QString failure = temporaryFolderFailure(unpackFolder);
    if (!unpackFolder.isValid() || !resolveBackup(backup, unpackFolder.path(), readable, failure)) {
        writeLine(err, QStringLiteral("quorvane-extract: %1: %2").arg(backup, failure));
        return 2;
    }
    BackupRecordCollector collector;
    // The collector keeps every record in memory until the export, and photos are read as bytes,
    // the default.
    const Backup::ReadOutcome outcome = readBackup(backup, readable, collector);
    const int readCode = exitCodeFor(outcome);
    if (!outcome.complete())
        writeLine(err, QStringLiteral("quorvane-extract: ") + outcome.describe());
    // A damaged read goes on to export what was read; only a read that got nothing stops here,
    // before any file is written.
    if (readCode == 2)
        return 2;

    const BackupRecords& records = collector.records();
    // Messages and calls name their contact in the export as in the window.
    resolveContactNames(records);
    BackupExport::ExportWriter writer(BackupExport::exportFolderFor(outFolder));
    BackupExport::exportAll(records, writer, options);
    // The export tree's folder names with their record counts, in the order the writers run.
    QMap<int, QString> lines;
    BackupCategories::forEachCategory([&](const auto& row) {
        lines.insert(
            row.exportRank,
            QStringLiteral("%1: %2").arg(QLatin1String(row.exportFolder)).arg((records.*(row.list)).size()));
    });
    for (const QString& line : lines)
        writeLine(out, line);
    // A file that could not be written gives 1 even when the read was whole.
    if (!writer.failures().isEmpty()) {
        writeLine(err, QStringLiteral("quorvane-extract: ") + writer.summary());
        return 1;
    }
    return readCode;
}
