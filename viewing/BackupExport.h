// Export of the seven record lists into a folder tree: vCards, UTF-8 text listings and raw files.
// Plain functions, so that the window's save button, the command-line tool and the tests share them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include "viewing/BackupRecords.h"

namespace BackupExport {

// Files one writer wrote, and files (or its folder) it could not write.
struct WriteTally {
    int written = 0;
    int failed = 0;
    WriteTally& operator+=(const WriteTally& other) {
        written += other.written;
        failed += other.failed;
        return *this;
    }
};

// The export folder for the folder the user chose: chosen + "/Quorvane".
QString exportFolderFor(const QString& chosenFolder);

// A name from a backup reduced to one file name that stays inside its folder: separators, characters
// that common file systems refuse and control characters become "_", trailing dots and blanks go,
// over-long names are shortened, and an empty result becomes "Unkown".
QString safeFileName(const QString& name);

// The part of a content-store path after its last separator ("/" or "\").
QString lastPathComponent(const QString& path);

// name, or name with "_1", "_2", ... before its extension, whichever is not yet in taken (compared
// without regard to case, as some file systems do); the result is added to taken.
QString uniqueFileName(const QString& name, QSet<QString>& taken);

// A vCard 3.0 value with backslash, comma, semicolon and line breaks escaped.
QString escapeVCardValue(const QString& value);

// One contact as a vCard 3.0 text in UTF-8.
QByteArray vCardText(const PRBlackBerryContactNode& contact);

// The listings as they are written, in UTF-8.
QByteArray messageListing(const QList<PRBlackBerrySMSMessageNode*>& list);
QByteArray noteListing(const QList<PRBlackBerryNoteNode*>& list);
QByteArray callListing(const QList<PRBlackBerryCallNode*>& list);
QByteArray calendarListing(const QList<PRBlackBerryCalenderNode*>& list);
QByteArray mmsListing(const QList<PRBlackBerryMMSMessageNode*>& list);

// The seven writers. Each returns at once for an empty export folder, else creates its subfolder.
WriteTally writeContentStoreFiles(const QList<PRBlackBerryContentNode*>& list, const QString& exportFolder);
WriteTally writeContactCards(const QList<PRBlackBerryContactNode*>& list, const QString& exportFolder);
WriteTally writeMessageListing(const QList<PRBlackBerrySMSMessageNode*>& list, const QString& exportFolder);
WriteTally writeNoteListing(const QList<PRBlackBerryNoteNode*>& list, const QString& exportFolder);
WriteTally writeCallListing(const QList<PRBlackBerryCallNode*>& list, const QString& exportFolder);
WriteTally writeCalendarListing(const QList<PRBlackBerryCalenderNode*>& list, const QString& exportFolder);
WriteTally writeMmsListing(const QList<PRBlackBerryMMSMessageNode*>& list, const QString& exportFolder);

// Creates exportFolder and runs the seven writers in their fixed order.
WriteTally exportAll(const BackupRecords& records, const QString& exportFolder);

// Writes bytes to path (created or truncated); false when the file cannot be opened or a write,
// including the final flush, fails.
bool writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace BackupExport
