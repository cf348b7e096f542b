// The backup container reader: the database name table, then record after record, each record of the
// seven known databases handed to its decoder and the resulting node and progress value to a receiver.
//
// Works on a whole IPD file or on one single-database file (a file of a .bbb archive's "Databases"
// folder), from a path (memory-mapped) or from bytes already in memory.
#pragma once

#include "backup/BackupRecordReceiver.h"
#include "backup/ByteCursor.h"
#include "backup/PRBBDatabaseEntry.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

namespace Backup {

// The seven databases we decode, found by their exact stored names.
enum class BackupDatabase { Unknown, CallLog, Contact, Sms, Mms, Memo, Calendar, ContentStore };
BackupDatabase backupDatabaseForName(const QString& name);

class IpdReader {
  public:
    // Whole IPD file from a path. False, with nothing handed to the receiver, when the file cannot be
    // opened; otherwise every node and progress value, then finished().
    bool scanBackupFile(const QString& path, BackupRecordReceiver& receiver);
    // One single-database file from a path. False when it cannot be opened (the receiver hears
    // fileUnreadable(path)). Never calls finished(): a folder read ends once after its last file.
    bool scanDatabaseFile(const QString& path, BackupRecordReceiver& receiver);
    // Every file of the folder (no sub-folders, no hidden files), by name with case ignored, then
    // finished() once, whether or not any file could be read.
    void scanDatabaseFolder(const QString& path, BackupRecordReceiver& receiver);

    // The same reads over bytes in memory; the whole-file read does not call finished().
    void readWholeFile(const ByteCursor& file, BackupRecordReceiver& receiver);
    void readDatabaseFile(const ByteCursor& file, BackupRecordReceiver& receiver);

    // The name of the first table entry with this id; empty when there is none.
    QString databaseNameForId(int id) const;
    const QList<PRBBDatabaseEntry>& databaseTable() const { return m_databaseTable; }
    qint64 position() const { return m_position; }

    // Called now and then with an offset below which the read needs no more bytes.
    void setReleaseHook(std::function<void(qint64)> hook) { m_releaseHook = std::move(hook); }
    // Whether contact photos are decoded (a reader after the numbers alone leaves them, the costliest
    // part of a contact).
    void setDecodePhotos(bool decode) { m_decodePhotos = decode; }

  private:
    // Decodes one record of a known database and hands on its node and progress value.
    void decodeRecord(BackupDatabase database, const ByteCursor& file, qint64 fieldBytes, bool wholeFile,
                      BackupRecordReceiver& receiver);
    void released();

    QList<PRBBDatabaseEntry> m_databaseTable;
    QVector<BackupDatabase> m_databaseKinds;
    qint64 m_position = 0;
    qint64 m_releasedAt = 0;
    std::function<void(qint64)> m_releaseHook;
    bool m_decodePhotos = true;
};

} // namespace Backup
