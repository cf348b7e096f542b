// The export mode of quorvane-extract and the opening that --dump shares with it: a .bbb archive is
// unpacked into a temporary folder (never the program's folder) before it is read.
#pragma once

#include "backup/BackupRecordReceiver.h"
#include "backup/IpdReader.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "viewing/BackupExport.h"

// What the reader is given for BACKUP.
struct ReadableBackup {
    QString path;
    bool folderMode = false;
};

// A folder is read as single-database files, a .bbb archive is unpacked into unpackFolder and read in
// the shape it holds, anything else is read as one IPD file. False, with a one-line failure, when the
// archive cannot be read or unpacked or holds no backup.
bool resolveBackup(const QString& backup, const QString& unpackFolder, ReadableBackup& readable,
                   QString& failure);

// Reads the backup with the receiver; the outcome names BACKUP rather than the unpacked file when the
// problem lies in the file the user gave.
Backup::ReadOutcome readBackup(const QString& backup, const ReadableBackup& readable,
                               Backup::BackupRecordReceiver& receiver,
                               Backup::ContactPhotos photos = Backup::ContactPhotos::Bytes);

// The exit code of a read: 0 read whole, 1 read in part (a damaged backup), 2 nothing read.
int exitCodeFor(const Backup::ReadOutcome& outcome);

// Why the temporary folder for unpacking could not be made, naming where it was to be.
QString temporaryFolderFailure(const QTemporaryDir& folder);

// BACKUP OUTDIR: reads the backup and writes the window's export tree under OUTDIR + "/Quorvane"; one
// line per category with its count on out. 0 when written, 1 when the backup is damaged (what was read
// is written) or files could not be written, 2 (one line on err) when the backup cannot be opened or
// unpacked or is no backup.
int exportBackup(const QStringList& arguments, QIODevice& out, QIODevice& err);
int exportBackup(const QStringList& arguments, QIODevice& out, QIODevice& err,
                 const BackupExport::ExportOptions& options);

// --format LIST BACKUP OUTDIR: the same, with only the formats named in LIST ("csv,ics,vcf,xml,txt"; the
// raw content-store files and MMS parts are always written). 2 (one line on err) for an unknown format.
int exportBackupFormats(const QStringList& arguments, QIODevice& out, QIODevice& err);
