// Export of the seven record lists into a folder tree: UTF-8 text listings, vCards (one per contact and one
// with all of them), CSV files, an iCalendar file, the Android SMS restore file and raw files.
// Plain functions, so that the window's save button, the command-line tool and the tests share them.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFlags>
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

// The kinds of file an export writes besides the raw content-store files and MMS parts (always written).
enum class ExportFormat {
    Text = 0x01,      // the listings: Message.txt, Note.txt, ...
    VCard = 0x02,     // a vCard per contact and "All contacts.vcf"
    Csv = 0x04,       // one CSV file per category
    ICalendar = 0x08, // Calendar.ics
    Xml = 0x10,       // Messages.xml for Android's SMS restore
};
Q_DECLARE_FLAGS(ExportFormats, ExportFormat)
constexpr ExportFormats allExportFormats() {
    return ExportFormats(0x1f);
}

struct ExportOptions {
    ExportFormats formats = allExportFormats();
    QDateTime stamp = QDateTime::currentDateTimeUtc(); // when the export was made (DTSTAMP)
};

// "csv,ics,vcf,xml,txt" (any of them, in any order) as formats; false with the unknown word in unknown.
bool parseExportFormats(const QString& list, ExportFormats& formats, QString& unknown);

// The export folder for the folder the user chose: chosen + "/Quorvane".
QString exportFolderFor(const QString& chosenFolder);

// The part of a content-store path after its last separator ("/" or "\").
QString lastPathComponent(const QString& path);

// One contact as a vCard 3.0 text in UTF-8.
QByteArray vCardText(const PRBlackBerryContactNode& contact);

// The CSV files, the iCalendar file and the SMS restore file as they are written.
QByteArray contactsCsv(const QList<PRBlackBerryContactNode*>& list);
QByteArray messagesCsv(const QList<PRBlackBerrySMSMessageNode*>& list);
QByteArray notesCsv(const QList<PRBlackBerryNoteNode*>& list);
QByteArray callsCsv(const QList<PRBlackBerryCallNode*>& list);
QByteArray calendarCsv(const QList<PRBlackBerryCalenderNode*>& list);
QByteArray calendarIcs(const QList<PRBlackBerryCalenderNode*>& list, const QDateTime& stamp);
QByteArray messagesXml(const QList<PRBlackBerrySMSMessageNode*>& list);

// The listings as they are written, in UTF-8.
QByteArray messageListing(const QList<PRBlackBerrySMSMessageNode*>& list);
QByteArray noteListing(const QList<PRBlackBerryNoteNode*>& list);
QByteArray callListing(const QList<PRBlackBerryCallNode*>& list);
QByteArray calendarListing(const QList<PRBlackBerryCalenderNode*>& list);
QByteArray mmsListing(const QList<PRBlackBerryMMSMessageNode*>& list);

// The seven writers, each into its own category folder through writer, each with the files of the formats
// asked for; each does nothing when the writer has no export folder. The files a category holds:
//   Contact: a vCard per contact, "All contacts.vcf", "Contacts.csv"
//   Message: "Message.txt", "Messages.csv", "Messages.xml"
//   Note: "Note.txt", "Notes.csv"          Call History: "Call Histroy.txt", "Calls.csv"
//   Calendar: "Calendar.txt", "Calendar.csv", "Calendar.ics"
//   MMS Message: the content parts, "MMS Message.txt", "MMS.csv"          Content Store: the files
void writeContentStoreFiles(const QList<PRBlackBerryContentNode*>& list, ExportWriter& writer);
void writeContactCards(const QList<PRBlackBerryContactNode*>& list, ExportWriter& writer,
                       const ExportOptions& options = {});
void writeMessageListing(const QList<PRBlackBerrySMSMessageNode*>& list, ExportWriter& writer,
                         const ExportOptions& options = {});
void writeNoteListing(const QList<PRBlackBerryNoteNode*>& list, ExportWriter& writer,
                      const ExportOptions& options = {});
void writeCallListing(const QList<PRBlackBerryCallNode*>& list, ExportWriter& writer,
                      const ExportOptions& options = {});
void writeCalendarListing(const QList<PRBlackBerryCalenderNode*>& list, ExportWriter& writer,
                          const ExportOptions& options = {});
void writeMmsListing(const QList<PRBlackBerryMMSMessageNode*>& list, ExportWriter& writer,
                     const ExportOptions& options = {});

// Runs the seven writers in their fixed order; what was written and what failed is in writer.
void exportAll(const BackupRecords& records, ExportWriter& writer, const ExportOptions& options = {});

// The same into exportFolder, counted.
WriteTally exportAll(const BackupRecords& records, const QString& exportFolder,
                     const ExportOptions& options = {});

} // namespace BackupExport

Q_DECLARE_OPERATORS_FOR_FLAGS(BackupExport::ExportFormats)
