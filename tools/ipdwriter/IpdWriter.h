// Writes backup containers (whole .ipd files and single-database files) for tests, the benchmark, the
// demo backup and the fuzz seeds. Not part of the shipped program.
//
// In memory, for small fixtures:
//     using namespace IpdFields;
//     QVector<IpdRecord> records;
//     records.append({0, memoFields("Shopping", "milk")});             // database 0 = "Memos"
//     records.append({1, smsFields(true, "+15551234", "hello", ms)});  // database 1 = "SMS Messages"
//     QByteArray ipd = buildIpdFile({"Memos", "SMS Messages"}, records);
//     QByteArray single = buildDatabaseFile("Memos", {{0, memoFields("a", "b")}});
//     writeBytes("/tmp/x.ipd", ipd);
//
// Streaming, for large files: IpdWriter writer(&file, names); writer.writeRecord(id, fields); ...
//
// Names are written with their trailing NUL (the stored length counts it), the header carries the usual
// signature, 0x0A and the version byte. An IpdRecord can lie about its length (lengthOverride) and
// writeRaw appends anything, e.g. endMarker(), to build damaged or quirky files.
#pragma once

#include "backup/FieldTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <type_traits>

struct IpdField {
    quint8 type = 0;
    QByteArray data;
};

struct IpdRecord {
    quint16 databaseId = 0;
    QVector<IpdField> fields;
    // When 0 or more, written as the record length instead of the true one.
    qint64 lengthOverride = -1;
    quint8 version = 0;
    quint16 handle = 0;
    quint32 uniqueId = 0;
    // Bytes written before the fields (a message record's fixed part); counted in the record length.
    QByteArray leading = QByteArray();
};

class IpdWriter {
  public:
    // Writes the 42-byte header and the name table at once. For a single-database file pass one name.
    IpdWriter(QIODevice* out, const QList<QByteArray>& databaseNames, quint8 version = 2);

    void writeRecord(const IpdRecord& record);
    void writeRecord(quint16 databaseId, const QVector<IpdField>& fields);
    void writeRaw(const QByteArray& bytes);

    qint64 bytesWritten() const { return m_written; }
    // False once any write failed.
    bool ok() const { return m_ok; }

  private:
    void put(const QByteArray& bytes);

    QIODevice* m_out;
    qint64 m_written = 0;
    bool m_ok = true;
    quint32 m_nextUniqueId = 1;
};

QByteArray buildIpdFile(const QList<QByteArray>& databaseNames, const QVector<IpdRecord>& records,
                        const QByteArray& trailer = QByteArray(), quint8 version = 2);
// One database file as a .bbb archive's "Databases" folder holds them; the records' ids are written
// as they are (the reader ignores them).
QByteArray buildDatabaseFile(const QByteArray& databaseName, const QVector<IpdRecord>& records,
                             const QByteArray& trailer = QByteArray());
bool writeBytes(const QString& path, const QByteArray& bytes);

// The bytes of a field list, as they stand inside a record (or inside a wrapper field).
QByteArray serializeFields(const QVector<IpdField>& fields);
// The 2 bytes 0xFFFF that end some files.
QByteArray endMarker();

// Realistic field layouts per database.
namespace IpdFields {

QByteArray le(quint64 value, int width);
IpdField text(quint8 type, const QString& value); // UTF-8 with a trailing NUL
IpdField bytes(quint8 type, const QByteArray& value);
IpdField integer(quint8 type, quint64 value, int width); // little-endian
// The high-bit form of a text type: type + 0x80, one NUL byte, then the UTF-8 bytes.
IpdField utf8Text(quint8 type, const QString& value);
// A text as a handset stores it: Windows-1252 with a trailing NUL when every character has a place there,
// otherwise the high-bit UTF-8 form.
IpdField handsetText(quint8 type, const QString& value);

// The same with a database's named field type (Backup::ContactField::Name and so on).
template <typename Kind, typename = std::enable_if_t<std::is_enum<Kind>::value>>
IpdField text(Kind type, const QString& value) {
    return text(Backup::fieldType(type), value);
}
template <typename Kind, typename = std::enable_if_t<std::is_enum<Kind>::value>>
IpdField bytes(Kind type, const QByteArray& value) {
    return bytes(Backup::fieldType(type), value);
}
template <typename Kind, typename = std::enable_if_t<std::is_enum<Kind>::value>>
IpdField integer(Kind type, quint64 value, int width) {
    return integer(Backup::fieldType(type), value, width);
}
template <typename Kind, typename = std::enable_if_t<std::is_enum<Kind>::value>>
IpdField utf8Text(Kind type, const QString& value) {
    return utf8Text(Backup::fieldType(type), value);
}
template <typename Kind, typename = std::enable_if_t<std::is_enum<Kind>::value>>
IpdField handsetText(Kind type, const QString& value) {
    return handsetText(Backup::fieldType(type), value);
}

// GSM 03.38 septets, one per byte, escapes included; a character outside the alphabet is written as '?'.
QByteArray gsmSeptets(const QString& text);
bool fitsGsmAlphabet(const QString& text);

// Automatic picks what a handset picks: the GSM alphabet when the body fits it, UCS-2 otherwise.
enum class SmsCoding : quint8 { Default = 0, EightBit = 1, Ucs2 = 2, Automatic = 0xFF };
// A message as a handset stores it: field 1 (64 bytes: direction at 0, status at 5, the handset's time
// at 13, the service centre's at 21, coding at 29), field 2 (4 bytes, then the number), field 4 (the
// body: GSM septets, UTF-8 for 8-bit, or UCS-2 big-endian).
struct SmsMessage {
    bool received = true;
    QString number;
    QString body;
    quint64 milliseconds = 0;              // logged by the handset
    quint64 serviceCentreMilliseconds = 0; // 0: the same as milliseconds
    quint32 status = 0;                    // 0: received or sent, by direction
    SmsCoding coding = SmsCoding::Automatic;
};
QVector<IpdField> smsFields(const SmsMessage& message);
QVector<IpdField> smsFields(bool received, const QString& number, const QString& body, quint64 milliseconds,
                            SmsCoding coding = SmsCoding::Automatic);
// The coding a handset picks for a body: the GSM alphabet when it fits, UCS-2 otherwise.
SmsCoding smsCodingFor(const QString& body);
// Types 2 (call type byte), 3 (seconds, 4 bytes), 4 (u64 milliseconds, when not 0), 12 (number), 31 (name,
// when not empty).
QVector<IpdField> callLogFields(const QString& name, const QString& number, quint8 callType, quint32 seconds,
                                quint64 milliseconds = 0);
// The "- All" header as handsets write it (0x02: 8 bytes 0xFF, 0x03: "Default", 0x05: a 4-byte unique id),
// then one 0x0A field holding the ordinary fields.
QVector<IpdField> contactFields(const QVector<IpdField>& ordinary, quint32 uniqueId = 1);
// The same header, then one 0x0A field holding the appointment type field (type 1, 'a': 4 bytes) and the
// ordinary fields.
QVector<IpdField> calendarFields(const QVector<IpdField>& ordinary, quint32 uniqueId = 1);
QVector<IpdField> calendarFields(const QString& subject, const QString& information);
// A whole appointment in the order handsets write it: all-day flag (0xFF), subject (2), notes (3),
// location (4), reminder (5, minutes since 1900), start (6) and end (7), times in minutes since 1900 UTC.
struct CalendarEntry {
    QString subject;
    QString information;
    QString location;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    int reminderMinutesBefore = 15; // negative: no reminder
};
QVector<IpdField> calendarFields(const CalendarEntry& entry, quint32 uniqueId = 1);
quint32 minutesSince1900(const QDateTime& time);
QVector<IpdField> memoFields(const QString& title, const QString& body);
// Type 1 (name), type 7 (8-byte size), then type 7 chunks of at most 0xFFFE bytes.
QVector<IpdField> contentStoreFields(const QString& fileName, const QByteArray& data);
// Types 111 (first address), 114 (further addresses), 103 (part name), 105 (8-byte size, then chunks).
QVector<IpdField> mmsFields(const QStringList& addresses, const QString& partName, const QByteArray& part);
// A small PNG picture for a contact's type 77 field.
QByteArray pngPicture(int width, int height);
// A blank one-bit PNG: a few kilobytes, however many pixels it claims (for the photo limits).
QByteArray blankPngPicture(int width, int height);

} // namespace IpdFields
