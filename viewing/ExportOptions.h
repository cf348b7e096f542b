// What an export writes: the kinds of file to write besides the raw files, and the export's time.
#pragma once

#include <QDateTime>
#include <QFlags>
#include <QString>

namespace BackupExport {

// The kinds of file an export writes. Raw files (content-store files, MMS parts) are always written.
enum class FileFormat {
    Raw = 0x00,
    Text = 0x01,      // the listings: Message.txt, Note.txt, ...
    VCard = 0x02,     // a vCard per contact and "All contacts.vcf"
    Csv = 0x04,       // one CSV file per category
    ICalendar = 0x08, // Calendar.ics
    Xml = 0x10,       // Messages.xml for Android's SMS restore
};
Q_DECLARE_FLAGS(FileFormats, FileFormat)

struct ExportOptions {
    FileFormats formats = FileFormats(0x1f);
    QDateTime stamp = QDateTime::currentDateTimeUtc(); // when the export was made (an event's DTSTAMP)

    bool wants(FileFormat format) const { return format == FileFormat::Raw || formats.testFlag(format); }
};

// "csv,ics,vcf,xml,txt" (any of them, in any order and case) as formats; false with the unknown word in
// unknown.
bool parseFileFormats(const QString& list, FileFormats& formats, QString& unknown);

} // namespace BackupExport

Q_DECLARE_OPERATORS_FOR_FLAGS(BackupExport::FileFormats)
