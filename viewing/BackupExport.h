// Export of the seven record lists into a folder tree: vCards, UTF-8 text listings and raw files.
// Plain functions, so that the window's save button, the command-line tool and the tests share them.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "viewing/BackupCategories.h"
#include "viewing/BackupRecords.h"
#include "viewing/ExportTally.h"

namespace BackupExport {

// The export folder for the folder the user chose: chosen + "/Quorvane".
QString exportFolderFor(const QString& chosenFolder);

// A name from a backup reduced to one file name that stays inside its folder: separators, characters
// that common file systems refuse and control characters become "_", trailing dots and blanks go,
// over-long names are shortened, and an empty result becomes "Unkown".
QString safeFileName(const QString& name);

// The part of a content-store path after its last separator ("/" or "\").
QString lastPathComponent(const QString& path);

// The file names handed out in one folder (compared without regard to case, as some file systems do),
// and per name the next number to try, so that thousands of records of one name cost one step each
// rather than one step per sibling already numbered.
struct TakenNames {
    QSet<QString> names;
    QHash<QString, int> nextNumber;
};

// name, or name with "_1", "_2", ... before its extension, whichever is not yet taken; the result is
// added to taken.
QString uniqueFileName(const QString& name, TakenNames& taken);

// A vCard 3.0 value with backslash, comma, semicolon and line breaks escaped.
QString escapeVCardValue(const QString& value);

// One contact as a vCard 3.0 text in UTF-8.
QByteArray vCardText(const PRBlackBerryContactNode& contact);

// exportFolder + "/" + name, created with its parents; empty when it cannot be made.
QString makeCategoryFolder(const QString& exportFolder, const char* name);

// The export formats the category rows name. Each writes into the category's folder, already made.
WriteTally writeListingFile(const QByteArray& bytes, const QString& folder, const char* fileName);
WriteTally writeContentStoreFileSet(const QList<PRBlackBerryContentNode*>& list, const QString& folder);
WriteTally writeContactCardSet(const QList<PRBlackBerryContactNode*>& list, const QString& folder);
WriteTally writeMmsPartSet(const QList<PRBlackBerryMMSMessageNode*>& list, const QString& folder);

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
// The listing format of the category rows: listingText into the row's listing file.
template <typename Node> WriteTally writeListing(const QList<Node*>& list, const QString& folder) {
    return writeListingFile(listingText(list), folder, BackupCategories::category<Node>().listingFile);
}

// Creates the category's folder under exportFolder and runs the export formats of its row; returns at
// once for an empty export folder.
template <typename Node> WriteTally writeCategory(const QList<Node*>& list, const QString& exportFolder) {
    WriteTally tally;
    if (exportFolder.isEmpty())
        return tally;
    const BackupCategories::Category<Node>& row = BackupCategories::category<Node>();
    const QString folder = makeCategoryFolder(exportFolder, row.exportFolder);
    for (const auto& format : row.formats) {
        if (folder.isEmpty())
            tally.failed += format.filePerRecord ? list.size() : 1;
        else
            tally += format.write(list, folder);
    }
    if (folder.isEmpty())
        tally.failed = qMax(tally.failed, 1);
    return tally;
}

// The listings as they are written, in UTF-8.
QByteArray messageListing(const QList<PRBlackBerrySMSMessageNode*>& list);
QByteArray noteListing(const QList<PRBlackBerryNoteNode*>& list);
QByteArray callListing(const QList<PRBlackBerryCallNode*>& list);
QByteArray calendarListing(const QList<PRBlackBerryCalenderNode*>& list);
QByteArray mmsListing(const QList<PRBlackBerryMMSMessageNode*>& list);

// The seven writers (writeCategory for one list). Each returns at once for an empty export folder, else
// creates its subfolder.
WriteTally writeContentStoreFiles(const QList<PRBlackBerryContentNode*>& list, const QString& exportFolder);
WriteTally writeContactCards(const QList<PRBlackBerryContactNode*>& list, const QString& exportFolder);
WriteTally writeMessageListing(const QList<PRBlackBerrySMSMessageNode*>& list, const QString& exportFolder);
WriteTally writeNoteListing(const QList<PRBlackBerryNoteNode*>& list, const QString& exportFolder);
WriteTally writeCallListing(const QList<PRBlackBerryCallNode*>& list, const QString& exportFolder);
WriteTally writeCalendarListing(const QList<PRBlackBerryCalenderNode*>& list, const QString& exportFolder);
WriteTally writeMmsListing(const QList<PRBlackBerryMMSMessageNode*>& list, const QString& exportFolder);

// Creates exportFolder and writes every category, in the order of their rows' export ranks.
WriteTally exportAll(const BackupRecords& records, const QString& exportFolder);

// Writes bytes to path (created or truncated); false when the file cannot be opened or a write,
// including the final flush, fails.
bool writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace BackupExport
