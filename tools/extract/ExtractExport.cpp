#include "tools/extract/ExtractExport.h"

#include "backup/IpdReader.h"
#include "viewing/BackupExport.h"
#include "viewing/BackupOpening.h"
#include "viewing/BackupRecordCollector.h"

#include <QDir>
#include <QFileInfo>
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
        // The reader follows no link; one named on the command line is meant.
        readable = {QFileInfo(backup).isSymLink() ? QFileInfo(backup).canonicalFilePath() : backup, false};
        return true;
    }
    const BackupOpening::PreparedBackup prepared = BackupOpening::PrepareBackupFile(backup, unpackFolder);
    if (prepared.failure != BackupOpening::OpeningFailure::None) {
        failure = BackupOpening::failureText(prepared);
        return false;
    }
    readable = {prepared.path, prepared.folderMode};
    return true;
}

QString temporaryFolderFailure(const QTemporaryDir& folder) {
    if (folder.isValid())
        return QString();
    return QStringLiteral("cannot create a temporary folder in %1: %2")
        .arg(QDir::toNativeSeparators(QDir::tempPath()), folder.errorString());
}

int exportBackup(const QStringList& arguments, QIODevice& out, QIODevice& err) {
    const QString backup = arguments.value(0);
    const QString outFolder = arguments.value(1);
    QTemporaryDir unpackFolder;
    ReadableBackup readable;
    QString failure = temporaryFolderFailure(unpackFolder);
    if (!unpackFolder.isValid() || !resolveBackup(backup, unpackFolder.path(), readable, failure)) {
        writeLine(err, QStringLiteral("quorvane-extract: %1: %2").arg(backup, failure));
        return 2;
    }
    BackupRecordCollector collector;
    IpdReader reader;
    if (readable.folderMode) {
        reader.scanDatabaseFolder(readable.path, collector);
    } else if (!reader.scanBackupFile(readable.path, collector)) {
        writeLine(err, QStringLiteral("quorvane-extract: cannot open %1").arg(backup));
        return 2;
    }

    const BackupRecords& records = collector.records();
    const QString exportFolder = BackupExport::exportFolderFor(outFolder);
    const BackupExport::WriteTally tally = BackupExport::exportAll(records, exportFolder);
    // The export tree's folder names, in the order the writers run.
    writeLine(out, QStringLiteral("Content Store: %1").arg(records.contentList.size()));
    writeLine(out, QStringLiteral("Contact: %1").arg(records.contactList.size()));
    writeLine(out, QStringLiteral("Message: %1").arg(records.smsList.size()));
    writeLine(out, QStringLiteral("Note: %1").arg(records.noteList.size()));
    writeLine(out, QStringLiteral("Call History: %1").arg(records.callLogList.size()));
    writeLine(out, QStringLiteral("Calendar: %1").arg(records.calendarList.size()));
    writeLine(out, QStringLiteral("MMS Message: %1").arg(records.mmsList.size()));
    if (tally.failed > 0) {
        writeLine(err, QStringLiteral("quorvane-extract: %1 files could not be written under %2")
                           .arg(tally.failed)
                           .arg(exportFolder));
        return 1;
    }
    return 0;
}
