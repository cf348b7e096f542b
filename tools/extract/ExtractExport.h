// The export mode of quorvane-extract and the opening that --dump shares with it: a .bbb archive is
// unpacked into a temporary folder (never the program's folder) before it is read.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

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

// BACKUP OUTDIR: reads the backup and writes the window's export tree under OUTDIR + "/Quorvane"; one
// line per category with its count on out. 0 when written, 1 when files could not be written, 2 (one
// line on err) when the backup cannot be opened or unpacked.
int exportBackup(const QStringList& arguments, QIODevice& out, QIODevice& err);
int exportBackup(const QStringList& arguments, QIODevice& out, QIODevice& err,
                 const BackupExport::ExportOptions& options);

// --format LIST BACKUP OUTDIR: the same, with only the formats named in LIST ("csv,ics,vcf,xml,txt"; the
// raw content-store files and MMS parts are always written). 2 (one line on err) for an unknown format.
int exportBackupFormats(const QStringList& arguments, QIODevice& out, QIODevice& err);
