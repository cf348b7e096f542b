// Export of the seven record lists into a folder tree: vCards, UTF-8 text listings and raw files.
// Plain functions, so that the window's save button, the command-line tool and the tests share them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "viewing/BackupRecords.h"
#include "viewing/ContentLines.h"
#include "viewing/ExportWriter.h"

namespace BackupExport {

// Files an export wrote, and files (or folders) it could not write.
struct WriteTally {
    int written = 0;
    int failed = 0;
};

// The export folder for the folder the user chose: chosen + "/Quorvane".
QString exportFolderFor(const QString& chosenFolder);

// The part of a content-store path after its last separator ("/" or "\").
QString lastPathComponent(const QString& path);

// One contact as a vCard 3.0 text in UTF-8.
QByteArray vCardText(const PRBlackBerryContactNode& contact);

// The listings as they are written, in UTF-8.
QByteArray messageListing(const QList<PRBlackBerrySMSMessageNode*>& list);
QByteArray noteListing(const QList<PRBlackBerryNoteNode*>& list);
QByteArray callListing(const QList<PRBlackBerryCallNode*>& list);
QByteArray calendarListing(const QList<PRBlackBerryCalenderNode*>& list);
QByteArray mmsListing(const QList<PRBlackBerryMMSMessageNode*>& list);

// The seven writers, each into its own category folder through writer; each does nothing when the
// writer has no export folder.
void writeContentStoreFiles(const QList<PRBlackBerryContentNode*>& list, ExportWriter& writer);
void writeContactCards(const QList<PRBlackBerryContactNode*>& list, ExportWriter& writer);
void writeMessageListing(const QList<PRBlackBerrySMSMessageNode*>& list, ExportWriter& writer);
void writeNoteListing(const QList<PRBlackBerryNoteNode*>& list, ExportWriter& writer);
void writeCallListing(const QList<PRBlackBerryCallNode*>& list, ExportWriter& writer);
void writeCalendarListing(const QList<PRBlackBerryCalenderNode*>& list, ExportWriter& writer);
void writeMmsListing(const QList<PRBlackBerryMMSMessageNode*>& list, ExportWriter& writer);

// Runs the seven writers in their fixed order; what was written and what failed is in writer.
void exportAll(const BackupRecords& records, ExportWriter& writer);

// The same into exportFolder, counted.
WriteTally exportAll(const BackupRecords& records, const QString& exportFolder);

} // namespace BackupExport
