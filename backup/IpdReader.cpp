#include "backup/IpdReader.h"

#include "backup/BackupLayout.h"
#include "backup/FieldDecoding.h"
#include "backup/MappedFile.h"
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"
#include "backup/PimDecoders.h"
#include "backup/RecordDecoders.h"

#include <QDir>

#include <algorithm>
#include <cstring>

namespace Backup {

using namespace Layout;

namespace {

// How far the read moves on before it lets the pages behind it go.
constexpr qint64 ReleaseStep = 8 * 1024 * 1024;

struct Progress {
    int wholeFile;
    int databaseFile;
};

Progress progressFor(BackupDatabase database) {
    switch (database) {
    case BackupDatabase::CallLog:
        return {40, 95};
    case BackupDatabase::Contact:
        return {70, 20};
    case BackupDatabase::Sms:
        return {60, 40};
    case BackupDatabase::Mms:
        return {80, 80};
    case BackupDatabase::Memo:
        return {90, 90};
    case BackupDatabase::Calendar:
        return {60, 60};
    case BackupDatabase::ContentStore:
        return {20, 70};
    case BackupDatabase::Message:
    case BackupDatabase::PinMessage:
    case BackupDatabase::SavedMessage:
        return {50, 50};
    case BackupDatabase::Task:
        return {85, 85};
    case BackupDatabase::Bookmark:
        return {30, 30};
    case BackupDatabase::Unknown:
        break;
    }
    return {0, 0};
}

template <typename Node>
void handOver(Node* node, void (BackupRecordReceiver::*deliver)(Node*), BackupRecordReceiver& receiver) {
    if (node)
        (receiver.*deliver)(node);
}

QString readName(const ByteCursor& file, qint64 offset, qint64 length) {
    const qint64 inside = file.available(offset, length);
    if (inside <= 0)
        return QString("");
    return readFieldText(reinterpret_cast<const char*>(file.at(offset, inside)), inside);
}

} // namespace

BackupDatabase backupDatabaseForName(const QString& name) {
    if (name == QLatin1String("Phone Call Logs"))
        return BackupDatabase::CallLog;
    if (name == QLatin1String("Address Book - All"))
        return BackupDatabase::Contact;
    if (name == QLatin1String("SMS Messages"))
        return BackupDatabase::Sms;
    if (name == QLatin1String("MMS Messages"))
        return BackupDatabase::Mms;
    if (name == QLatin1String("Memos"))
        return BackupDatabase::Memo;
    if (name == QLatin1String("Calendar - All"))
        return BackupDatabase::Calendar;
    if (name == QLatin1String("Content Store"))
        return BackupDatabase::ContentStore;
    if (name == QLatin1String("Messages"))
        return BackupDatabase::Message;
    if (name == QLatin1String("PIN Messages"))
        return BackupDatabase::PinMessage;
    if (name == QLatin1String("Saved Email Messages"))
        return BackupDatabase::SavedMessage;
    if (name == QLatin1String("Tasks"))
        return BackupDatabase::Task;
    if (name == QLatin1String("Browser Bookmarks"))
        return BackupDatabase::Bookmark;
    return BackupDatabase::Unknown;
}

QString IpdReader::databaseNameForId(int id) const {
    for (const PRBBDatabaseEntry& entry : m_databaseTable) {
        if (entry.id == id)
            return entry.name;
    }
    return QString("");
}

void IpdReader::released() {
    if (m_releaseHook && m_position - m_releasedAt >= ReleaseStep) {
        m_releasedAt = m_position;
        m_releaseHook(m_position);
    }
}

void IpdReader::decodeRecord(BackupDatabase database, const ByteCursor& file, qint64 fieldBytes,
                             bool wholeFile, BackupRecordReceiver& receiver) {
    const qint64 start = m_position;
    // A record without any field holds nothing and gives no node (a zero-filled file would otherwise
    // turn every 6 bytes into an empty entry); its progress is reported all the same.
    switch (database) {
    case BackupDatabase::CallLog:
        handOver(decodeCallLogRecord(file, start, fieldBytes), &BackupRecordReceiver::callLogNode, receiver);
        break;
    case BackupDatabase::Contact:
        handOver(decodeContactRecord(file, start, fieldBytes, m_contactPhotos),
                 &BackupRecordReceiver::contactNode, receiver);
        break;
    case BackupDatabase::Sms:
        handOver(decodeSmsRecord(file, start, fieldBytes), &BackupRecordReceiver::smsNode, receiver);
        break;
    case BackupDatabase::Mms:
        handOver(decodeMmsRecord(file, start, fieldBytes), &BackupRecordReceiver::mmsNode, receiver);
        break;
    case BackupDatabase::Memo:
        handOver(decodeMemoRecord(file, start, fieldBytes), &BackupRecordReceiver::memoNode, receiver);
        break;
    case BackupDatabase::Calendar:
        handOver(decodeCalendarRecord(file, start, fieldBytes), &BackupRecordReceiver::calendarNode,
                 receiver);
        break;
    case BackupDatabase::ContentStore:
        handOver(decodeContentStoreRecord(file, start, fieldBytes), &BackupRecordReceiver::contentNode,
                 receiver);
        break;
    case BackupDatabase::Message:
        receiver.mailNode(decodeMessageRecord(file, start, fieldBytes, MessageKind::Email));
        break;
    case BackupDatabase::PinMessage:
        receiver.mailNode(decodeMessageRecord(file, start, fieldBytes, MessageKind::Pin));
        break;
    case BackupDatabase::SavedMessage:
        receiver.mailNode(decodeMessageRecord(file, start, fieldBytes, MessageKind::SavedEmail));
        break;
    case BackupDatabase::Task:
        receiver.taskNode(decodeTaskRecord(file, start, fieldBytes));
        break;
    case BackupDatabase::Bookmark:
        receiver.bookmarkNode(decodeBookmarkRecord(file, start, fieldBytes));
        break;
    case BackupDatabase::Unknown:
        return;
    }
    const Progress progress = progressFor(database);
    receiver.progress(wholeFile ? progress.wholeFile : progress.databaseFile);
}

bool IpdReader::checkHeader(const ByteCursor& file) {
    m_outcome = ReadOutcome();
    const qint64 length = qint64(Signature.size());
    if (file.available(0, length) == length &&
        std::memcmp(file.at(0, length), Signature.data(), Signature.size()) == 0)
        return true;
    m_outcome.status = ReadOutcome::Status::NotABackup;
    return false;
}

void IpdReader::readRecords(const ByteCursor& file, BackupDatabase single, bool wholeFile,
                            BackupRecordReceiver& receiver) {
    while (m_position < file.size()) {
        const qint64 recordStart = m_position;
        const quint16 id = file.u16le(m_position);
        // The end marker is in no name table; the bytes after it are no record length. In a single-database
        // file every record belongs to its one database, whatever id it names, except the end marker.
        if (id == EndMarkerId)
            break;
        // Unsigned and at most 2^32 - 1: a length of 2^31 or more cannot move the read backwards, and the
        // next record always starts at least 6 bytes further on, so the loop ends at the end of the file.
        const qint64 length = file.u32le(m_position + RecordLengthOffset);
        // A header cut off by the end of the file holds no length to trust: nothing of it is handed on.
        if (file.available(m_position, RecordHeaderSize) < RecordHeaderSize) {
            m_outcome.status = ReadOutcome::Status::Damaged;
            m_outcome.damagedAt = recordStart;
            break;
        }
        m_position += RecordHeaderSize;
        const qint64 fieldBytes = length - RecordLengthCountedHeader;
        // Ids are the entries' numbers in file order, so the table's row id is the entry with that id.
        const BackupDatabase database = !wholeFile                    ? single
                                        : id < m_databaseKinds.size() ? m_databaseKinds.at(id)
                                                                      : BackupDatabase::Unknown;
        decodeRecord(database, file, fieldBytes, wholeFile, receiver);
        m_position += fieldBytes;
        // A record whose header or fields run past the end of the file was cut off: what the file held of
        // it has been handed on (missing bytes read as zero bytes), but the file stops making sense here.
        if (m_position > file.size() || file.ranOut()) {
            m_outcome.status = ReadOutcome::Status::Damaged;
            m_outcome.damagedAt = recordStart;
            break;
        }
        ++m_outcome.records;
        released();
    }
}

void IpdReader::readWholeFile(const ByteCursor& file, BackupRecordReceiver& receiver) {
    m_databaseTable.clear();
    m_databaseKinds.clear();
    m_releasedAt = 0;
    if (!checkHeader(file))
        return;
    m_position = NameTableOffset;
    // At most 0xFFFF entries of at least 2 bytes each; names past the end of the file read as empty.
    const int count = file.u16be(DatabaseCountOffset);
    bool refusedAny = false;
    for (int i = 0; i < count; ++i) {
        // Past the end of the file every further entry is an empty name of length 0, which names none of
        // the seven databases, and no record can follow; a hostile count then costs no 65535 entries.
        if (m_position >= file.size()) {
            m_position += qint64(count - i) * NameLengthWidth;
            break;
        }
        const qint64 length = file.u16le(m_position);
        m_position += NameLengthWidth;
        PRBBDatabaseEntry entry;
        entry.id = i;
        entry.name = readName(file, m_position, length);
        m_position += length;
        const BackupDatabase kind = backupDatabaseForName(entry.name);
        const bool wanted = receiver.wantsDatabase(kind);
        refusedAny = refusedAny || (kind != BackupDatabase::Unknown && !wanted);
        m_databaseKinds.append(wanted ? kind : BackupDatabase::Unknown);
        m_databaseTable.append(entry);
    }
    if (m_position > file.size() || file.ranOut()) {
        m_outcome.status = ReadOutcome::Status::Damaged;
        m_outcome.damagedAt = NameTableOffset;
        return;
    }
    // A receiver that turned down every database the file holds (the dump's address-book pass over a
    // file without one) has nothing to gain from a walk past every record.
    if (refusedAny && std::all_of(m_databaseKinds.begin(), m_databaseKinds.end(),
                                  [](BackupDatabase kind) { return kind == BackupDatabase::Unknown; }))
        return;
    readRecords(file, BackupDatabase::Unknown, true, receiver);
}

void IpdReader::readDatabaseFile(const ByteCursor& file, BackupRecordReceiver& receiver) {
    m_releasedAt = 0;
    if (!checkHeader(file))
        return;
    const qint64 length = file.u16le(NameTableOffset);
    m_position = NameTableOffset + NameLengthWidth;
    const QString name = readName(file, m_position, length);
    m_position += length;
    if (m_position > file.size() || file.ranOut()) {
        m_outcome.status = ReadOutcome::Status::Damaged;
        m_outcome.damagedAt = NameTableOffset;
        return;
    }
    const BackupDatabase database = backupDatabaseForName(name);
    if (database == BackupDatabase::Unknown || !receiver.wantsDatabase(database))
        return;
    readRecords(file, database, false, receiver);
}

bool IpdReader::scanBackupFile(const QString& path, BackupRecordReceiver& receiver) {
    MappedFile mapped;
    if (!mapped.open(path)) {
        m_outcome = ReadOutcome();
        m_outcome.status = ReadOutcome::Status::Unreadable;
        m_outcome.path = path;
        receiver.readEnded(m_outcome);
        return false;
    }
    setReleaseHook([&mapped](qint64 offset) { mapped.releaseBefore(offset); });
    const bool read = mapped.readGuarded([&](const ByteCursor& file) { readWholeFile(file, receiver); });
    setReleaseHook(nullptr);
    m_outcome.path = path;
    if (!read) {
        m_outcome.status = ReadOutcome::Status::StorageFailed;
        receiver.fileUnreadable(path);
    }
    receiver.readEnded(m_outcome);
    receiver.finished();
    return read;
}

bool IpdReader::scanDatabaseFile(const QString& path, BackupRecordReceiver& receiver) {
    MappedFile mapped;
    if (!mapped.open(path)) {
        m_outcome = ReadOutcome();
        m_outcome.status = ReadOutcome::Status::Unreadable;
        m_outcome.path = path;
        receiver.fileUnreadable(path);
        return false;
    }
    setReleaseHook([&mapped](qint64 offset) { mapped.releaseBefore(offset); });
    const bool read = mapped.readGuarded([&](const ByteCursor& file) { readDatabaseFile(file, receiver); });
    setReleaseHook(nullptr);
    m_outcome.path = path;
    if (!read) {
        m_outcome.status = ReadOutcome::Status::StorageFailed;
        receiver.fileUnreadable(path);
    }
    return read;
}

void IpdReader::scanDatabaseFolder(const QString& path, BackupRecordReceiver& receiver) {
    const QDir folder(path);
    const QStringList names = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    ReadOutcome total;
    total.path = path;
    // A folder that holds no database file at all is no backup.
    if (!folder.exists() || names.isEmpty())
        total.status = ReadOutcome::Status::NotABackup;
    for (int i = 0; i < names.size(); ++i) {
        scanDatabaseFile(folder.filePath(names.at(i)), receiver);
        if (i == 0)
            total = m_outcome;
        else
            total.add(m_outcome);
    }
    m_outcome = total;
    receiver.readEnded(m_outcome);
    receiver.finished();
}

void ReadOutcome::add(const ReadOutcome& file) {
    const bool firstProblem = complete() && !file.complete();
    records += file.records;
    if (file.complete())
        return;
    if (firstProblem) {
        path = file.path;
        damagedAt = file.damagedAt;
    }
    // Some files read and some not: the folder was read in part, unless nothing at all was read.
    if (status != file.status)
        status = records > 0 || status == Status::Damaged || file.status == Status::Damaged ||
                         file.status == Status::StorageFailed
                     ? Status::Damaged
                     : Status::NotABackup;
}

QString ReadOutcome::describe() const {
    switch (status) {
    case Status::Done:
        return QString();
    case Status::Unreadable:
        return QStringLiteral("cannot open %1").arg(path);
    case Status::NotABackup:
        return QStringLiteral("%1: not a backup (no BlackBerry backup header)").arg(path);
    case Status::StorageFailed:
        return QStringLiteral("%1: the storage failed during the read; %2 records read")
            .arg(path)
            .arg(records);
    case Status::Damaged:
        break;
    }
    if (damagedAt < 0)
        return QStringLiteral("%1: not every database file could be read; %2 records read")
            .arg(path)
            .arg(records);
    return QStringLiteral("%1: damaged at byte %2, where the file ends inside a record; %3 records read")
        .arg(path)
        .arg(damagedAt)
        .arg(records);
}

} // namespace Backup
