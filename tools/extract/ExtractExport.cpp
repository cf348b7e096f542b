#include "tools/extract/ExtractExport.h"

#include "backup/IpdReader.h"
#include "viewing/BackupCategories.h"
#include "viewing/BackupExport.h"
#include "viewing/BackupOpening.h"
#include "viewing/BackupRecordCollector.h"

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace {

void writeLine(QIODevice& device, const QString& line) {
    device.write(line.toLocal8Bit() + '\n');
}

} // namespace

bool resolveBackup(const QString& backup, const QString& unpackFolder, ReadableBackup& readable,
                   QString& failure) {
    if (QFileInfo(backup).isDir()) {
        readable = {backup, true};
        return true;
    }
    if (QFileInfo(backup).suffix() != "bbb") {
        readable = {backup, false};
        return true;
    }
    const BackupOpening::PreparedBackup prepared = BackupOpening::PrepareBackupFile(backup, unpackFolder);
    if (prepared.failure != BackupOpening::OpeningFailure::None) {
        failure = BackupOpening::failureText(prepared.failure);
        return false;
    }
    readable = {prepared.path, prepared.folderMode};
    return true;
}

int exportBackupFormats(const QStringList& arguments, QIODevice& out, QIODevice& err) {
    BackupExport::ExportOptions options;
    QString unknown;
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
    if (!unpackFolder.isValid()) {
        writeLine(err, QStringLiteral("quorvane-extract: cannot create a temporary folder"));
        return 2;
    }
    ReadableBackup readable;
    QString failure;
    if (!resolveBackup(backup, unpackFolder.path(), readable, failure)) {
        writeLine(err, QStringLiteral("quorvane-extract: %1: %2").arg(backup, failure));
        return 2;
    }
    BackupRecordCollector collector;
    Backup::IpdReader reader;
    if (readable.folderMode) {
        reader.scanDatabaseFolder(readable.path, collector);
    } else if (!reader.scanBackupFile(readable.path, collector)) {
        writeLine(err, QStringLiteral("quorvane-extract: cannot open %1").arg(backup));
        return 2;
    }

    const BackupRecords& records = collector.records();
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
    if (!writer.failures().isEmpty()) {
        writeLine(err, QStringLiteral("quorvane-extract: ") + writer.summary());
        return 1;
    }
    return 0;
}
