// The backup container reader: the database name table, then record after record, each record of the
// seven known databases handed to its decoder and the resulting node and progress value to a receiver.
//
// Works on a whole IPD file or on one single-database file (a file of a .bbb archive's "Databases"
// folder), from a path (memory-mapped) or from bytes already in memory.
#pragma once

#include "backup/BackupRecordReceiver.h"
#include "backup/ByteCursor.h"
#include "backup/PRBBDatabaseEntry.h"
#include "backup/RecordDecoders.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

namespace Backup {

BackupDatabase backupDatabaseForName(const QString& name);

// What a read made of a backup: whether it read to the end, where the file stopped making sense and how
// many whole records came before that point.
struct ReadOutcome {
    enum class Status {
        Done,          // read to its end (or to its end marker)
        Damaged,       // a backup, but cut short or broken at damagedAt; the records before it were read
        NotABackup,    // no backup header; nothing was read
        Unreadable,    // could not be opened
        StorageFailed, // the file's storage failed part way (a removed card); the records before were read
    };
    Status status = Status::Done;
    qint64 records = 0;    // whole records read, of every database
    qint64 damagedAt = -1; // file offset of the record (or name table) that runs past the end
    QString path;          // the file concerned, when known; for a folder the first file with a problem

    bool complete() const { return status == Status::Done; }
    // One line for the user, e.g. "x.ipd: damaged at byte 4711 (the file ends inside a record); 12 records
    // read"; empty when the read was complete.
    QString describe() const;
    // Merges the outcome of one file of a database folder into the folder's.
    void add(const ReadOutcome& file);
};

class IpdReader {
  public:
    // Whole IPD file from a path. False, with nothing handed to the receiver, when the file cannot be
    // opened; otherwise every node and progress value, then finished(). When the file's storage fails
    // during the read, the read stops there: fileUnreadable(path), finished(), and false.
    bool scanBackupFile(const QString& path, BackupRecordReceiver& receiver);
    // How the last read (by path or from memory) went; a folder read sums its files.
    const ReadOutcome& outcome() const { return m_outcome; }
    // One single-database file from a path. False when it cannot be opened or its storage fails during
    // the read (the receiver hears fileUnreadable(path), after any nodes read before). Never calls
    // finished(): a folder read ends once after its last file.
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
    // How much of the contacts' photos is kept (a reader after the numbers alone leaves them, and one for
    // an export keeps their bytes undecoded: decoding is the costliest part of a contact).
    void setContactPhotos(ContactPhotos photos) { m_contactPhotos = photos; }

  private:
    // Decodes one record of a known database and hands on its node and progress value.
    void decodeRecord(BackupDatabase database, const ByteCursor& file, qint64 fieldBytes, bool wholeFile,
                      BackupRecordReceiver& receiver);
    void released();
    // False, with the outcome set, when the file does not start with the backup header.
    bool checkHeader(const ByteCursor& file);
    // Reads the records from m_position to the end; wholeFile picks the database by the record's id.
    void readRecords(const ByteCursor& file, BackupDatabase single, bool wholeFile,
                     BackupRecordReceiver& receiver);

    QList<PRBBDatabaseEntry> m_databaseTable;
    QVector<BackupDatabase> m_databaseKinds;
    qint64 m_position = 0;
    qint64 m_releasedAt = 0;
    ReadOutcome m_outcome;
    std::function<void(qint64)> m_releaseHook;
    ContactPhotos m_contactPhotos = ContactPhotos::Picture;
};

} // namespace Backup
