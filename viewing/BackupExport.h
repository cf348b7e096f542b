// Export of the seven record lists into a folder tree: UTF-8 text listings, vCards (one per contact and one
// with all of them), a CSV file per category, an iCalendar file, the Android SMS restore file and raw files.
// What each category writes is the list of export formats in its row (BackupCategories.cpp); every file goes
// through one ExportWriter. Plain functions, so that the window's save button, the command-line tool and the
// tests share them.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include "viewing/BackupCategories.h"
#include "viewing/BackupRecords.h"
#include "viewing/ContentLines.h"
#include "viewing/ExportOptions.h"
#include "viewing/ExportTally.h"
#include "viewing/ExportWriter.h"

namespace BackupExport {

// The export folder for the folder the user chose: chosen + "/Quorvane".
QString exportFolderFor(const QString& chosenFolder);

// The part of a content-store path after its last separator ("/" or "\").
QString lastPathComponent(const QString& path);

// One contact as a vCard 3.0 text in UTF-8.
QByteArray vCardText(const PRBlackBerryContactNode& contact);

// The iCalendar file and the SMS restore file as they are written.
QByteArray calendarIcs(const QList<PRBlackBerryCalenderNode*>& list, const QDateTime& stamp);
QByteArray messagesXml(const QList<PRBlackBerrySMSMessageNode*>& list);

// The text of one member of a record's JSON object as a CSV cell: strings as they are, numbers and
// true/false as written, bytes as "<n> bytes sha256:<hex>", a picture as "<width>x<height>", null empty.
QString csvCell(const QJsonValue& value);

// A category's CSV file: one column per member of its row's JSON object, headed by the member's key, so a
// member added to the row is a column too.
template <typename Node> QByteArray csvText(const QList<Node*>& list);

// A category's listing as it is written, in UTF-8: the items of its row, per record in list order.
template <typename Node> QByteArray listingText(const QList<Node*>& list) {
    const auto& items = BackupCategories::category<Node>().listing;
    QString text;
    for (const Node* node : list) {
        for (const auto& item : items) {
            text += QLatin1String(item.caption);
            text += item.text(*node);
            text += QLatin1String("  ");
        }
        text += QLatin1String("\n\n");
    }
    return text.toUtf8();
}

// The export formats the category rows name. Each writes into the category's folder through writer.
template <typename Node>
void writeListing(const QList<Node*>& list, ExportWriter& writer, const QString& folder, const char*,
                  const ExportOptions&) {
    writer.write(folder, QLatin1String(BackupCategories::category<Node>().listingFile), listingText(list));
}
template <typename Node>
void writeCsv(const QList<Node*>& list, ExportWriter& writer, const QString& folder, const char* fileName,
              const ExportOptions&) {
    writer.write(folder, QLatin1String(fileName), csvText(list));
}
void writeContentStoreFileSet(const QList<PRBlackBerryContentNode*>& list, ExportWriter& writer,
                              const QString& folder, const char* fileName, const ExportOptions& options);
void writeContactCardSet(const QList<PRBlackBerryContactNode*>& list, ExportWriter& writer,
                         const QString& folder, const char* fileName, const ExportOptions& options);
void writeAllContactCards(const QList<PRBlackBerryContactNode*>& list, ExportWriter& writer,
                          const QString& folder, const char* fileName, const ExportOptions& options);
void writeMmsPartSet(const QList<PRBlackBerryMMSMessageNode*>& list, ExportWriter& writer,
                     const QString& folder, const char* fileName, const ExportOptions& options);
void writeMessagesXml(const QList<PRBlackBerrySMSMessageNode*>& list, ExportWriter& writer,
                      const QString& folder, const char* fileName, const ExportOptions& options);
void writeCalendarIcs(const QList<PRBlackBerryCalenderNode*>& list, ExportWriter& writer,
                      const QString& folder, const char* fileName, const ExportOptions& options);

// Makes the category's folder and runs the export formats of its row that options ask for; does nothing
// when the writer has no export folder.
template <typename Node>
void writeCategory(const QList<Node*>& list, ExportWriter& writer, const ExportOptions& options) {
    if (writer.exportFolder().isEmpty())
        return;
    const BackupCategories::Category<Node>& row = BackupCategories::category<Node>();
    const QString folder = QLatin1String(row.exportFolder);
    writer.makeFolder(folder);
    for (const auto& format : row.formats)
        if (options.wants(format.format))
            format.write(list, writer, folder, format.fileName, options);
}

// The listings as they are written, in UTF-8.
QByteArray messageListing(const QList<PRBlackBerrySMSMessageNode*>& list);
QByteArray noteListing(const QList<PRBlackBerryNoteNode*>& list);
QByteArray callListing(const QList<PRBlackBerryCallNode*>& list);
QByteArray calendarListing(const QList<PRBlackBerryCalenderNode*>& list);
QByteArray mmsListing(const QList<PRBlackBerryMMSMessageNode*>& list);

// The seven writers (writeCategory for one list), each into its own category folder through writer.
void writeContentStoreFiles(const QList<PRBlackBerryContentNode*>& list, ExportWriter& writer,
                            const ExportOptions& options = {});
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

// Makes the export folder and writes every category, in the order of their rows' export ranks; what was
// written and what failed is in writer.
void exportAll(const BackupRecords& records, ExportWriter& writer, const ExportOptions& options = {});

// The same into exportFolder, counted.
WriteTally exportAll(const BackupRecords& records, const QString& exportFolder,
                     const ExportOptions& options = {});

} // namespace BackupExport
