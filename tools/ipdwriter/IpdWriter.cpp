/*
 * Builds backup container bytes for fixtures: a header with the signature, version and name table,
 * then records, each a 13-byte record header followed by a serialized field list, then an optional
 * raw trailer. IpdWriter streams all of this to a QIODevice through one put() that tracks failures
 * and the byte count, and buildIpdFile wraps it around an in-memory buffer. The constructor must
 * run first because it writes the header, and records then follow in call order. The IpdFields
 * helpers build field lists shaped per database, which writeRecord serializes or which wrapped()
 * nests inside one wrapper field.
 */
#include "tools/ipdwriter/IpdWriter.h"

#include "backup/BackupLayout.h"
#include "backup/GsmAlphabet.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>

namespace {

const QByteArray signature("Inter@ctive Pager Backup/Restore File");
constexpr int MaxChunk = 0xFFFE;

} // namespace

IpdWriter::IpdWriter(QIODevice* out, const QList<QByteArray>& databaseNames, quint8 version) : m_out(out) {
    // The signature is cut or padded with spaces to exactly 37 bytes, so together with 0x0A, the
    // version, the 2-byte count and the NUL the fixed header is always 42 bytes.
    QByteArray header = signature.left(37).leftJustified(37, ' ');
    header.append('\x0a');
    header.append(char(version));
    // The database count is written high byte first, unlike the little-endian name lengths that
    // follow, so two names give the bytes 00 02.
    header.append(char((databaseNames.size() >> 8) & 0xFF));
    header.append(char(databaseNames.size() & 0xFF));
    header.append('\0');
    for (const QByteArray& name : databaseNames) {
        // The stored length counts the trailing NUL: "Memos" is written as 06 00, then "Memos\0".
        const QByteArray stored = name + '\0';
        header.append(IpdFields::le(quint64(stored.size()), 2));
        header.append(stored);
    }
    put(header);
}

// Every header, record and trailer byte goes through here. m_ok stays false after the first short
// or failed write, or when there is no device at all. m_written still adds the full intended size,
// so bytesWritten() counts what was asked for, not what arrived.
void IpdWriter::put(const QByteArray& bytes) {
    if (!m_out || m_out->write(bytes) != bytes.size())
        m_ok = false;
    m_written += bytes.size();
}

void IpdWriter::writeRecord(const IpdRecord& record) {
    const QByteArray fields = record.leading + serializeFields(record.fields);
    // Seven is the version byte, the 2-byte handle and the 4-byte unique id that follow the length
    // field. For example, memoFields("a", "b") serializes to two 5-byte fields, giving a length of
    // 17. An override is written unchecked and does not change the bytes that follow.
    const qint64 length = record.lengthOverride >= 0 ? record.lengthOverride : 7 + fields.size();
    QByteArray header;
    header.reserve(13);
    header.append(IpdFields::le(record.databaseId, 2));
    header.append(IpdFields::le(quint64(length), 4));
    header.append(char(record.version));
    header.append(IpdFields::le(record.handle, 2));
    // A unique id of 0 takes the writer's counter, which starts at 1 and advances only here.
    // Records that bring their own id therefore leave the sequence unchanged.
    header.append(IpdFields::le(record.uniqueId ? record.uniqueId : m_nextUniqueId++, 4));
    put(header);
    put(fields);
}

void IpdWriter::writeRecord(quint16 databaseId, const QVector<IpdField>& fields) {
    IpdRecord record;
    record.databaseId = databaseId;
    record.fields = fields;
    writeRecord(record);
}

void IpdWriter::writeRaw(const QByteArray& bytes) {
    put(bytes);
}

QByteArray buildIpdFile(const QList<QByteArray>& databaseNames, const QVector<IpdRecord>& records,
                        const QByteArray& trailer, quint8 version) {
    // The writer's ok() flag is not consulted, so a failed buffer write would show only as missing
    // bytes in the result.
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    IpdWriter writer(&buffer, databaseNames, version);
    for (const IpdRecord& record : records)
        writer.writeRecord(record);
    // An empty trailer writes nothing. endMarker() or arbitrary bytes passed here end up after the
    // last record.
    writer.writeRaw(trailer);
    buffer.close();
    return out;
}

QByteArray buildDatabaseFile(const QByteArray& databaseName, const QVector<IpdRecord>& records,
                             const QByteArray& trailer) {
    return buildIpdFile({databaseName}, records, trailer);
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate replaces any existing file. A short write reports false, but the partial file
    // remains.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray serializeFields(const QVector<IpdField>& fields) {
    QByteArray out;
    for (const IpdField& field : fields) {
        // Each field is a 2-byte little-endian length, one type byte, then the data. Only the low
        // 16 bits of the size are kept, which is why large payloads are split into MaxChunk
        // pieces.
        out.append(IpdFields::le(quint64(field.data.size()), 2));
        out.append(char(field.type));
        out.append(field.data);
    }
    return out;
}

QByteArray endMarker() {
    return QByteArray("\xff\xff", 2);
}

namespace IpdFields {

// Least significant byte first, for width bytes. For example, le(0x1234, 4) gives 34 12 00 00, and
// a width of 2 drops anything above 0xFFFF.
QByteArray le(quint64 value, int width) {
    QByteArray out;
    for (int i = 0; i < width; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

IpdField text(quint8 type, const QString& value) {
    return {type, value.toUtf8() + '\0'};
}
IpdField bytes(quint8 type, const QByteArray& value) {
    return {type, value};
}
IpdField integer(quint8 type, quint64 value, int width) {
    return {type, le(value, width)};
}

IpdField utf8Text(quint8 type, const QString& value) {
    // The flag is ORed into the type. The single NUL comes before the text rather than after it,
    // and there is no trailing terminator.
    return {quint8(type | Backup::Utf8TextTypeFlag), QByteArray(1, '\0') + value.toUtf8()};
}

IpdField handsetText(quint8 type, const QString& value) {
    // The fallback covers both a missing codec and a text that does not fit. For example, "café"
    // becomes five Windows-1252 bytes, while any character outside that code page switches the
    // whole field to the UTF-8 form.
    QTextCodec* cp1252 = QTextCodec::codecForName("windows-1252");
    if (cp1252 && cp1252->canEncode(value))
        return {type, cp1252->fromUnicode(value) + '\0'};
    return utf8Text(type, value);
}

namespace {

// The septets of one character (one, or the escape and one), or nothing when the alphabet lacks it.
QByteArray septetsOf(QChar c) {
    for (int septet = 0; septet < 128; ++septet) {
        // The escape index is skipped so that no character can map to the bare escape septet. The
        // first matching septet wins.
        if (septet != Backup::Gsm::Escape && Backup::Gsm::Basic[septet] == c.unicode())
            return QByteArray(1, char(septet));
    }
    for (const Backup::Gsm::Extension& extension : Backup::Gsm::Extended) {
        // Extension characters take two bytes: the escape septet, then the table's septet.
        if (extension.character == c.unicode())
            return QByteArray(1, char(Backup::Gsm::Escape)) + char(extension.septet);
    }
    return QByteArray();
}

} // namespace

QByteArray gsmSeptets(const QString& text) {
    QByteArray out;
    // Iteration is over UTF-16 units, so a character outside the Basic Multilingual Plane is two
    // surrogates, and each unit becomes its own '?'.
    for (const QChar c : text) {
        const QByteArray septets = septetsOf(c);
        out += septets.isEmpty() ? QByteArray("?") : septets;
    }
    return out;
}

bool fitsGsmAlphabet(const QString& text) {
    // An empty text fits, because all_of holds on an empty range, so an empty body gets the GSM
    // coding.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return !septetsOf(c).isEmpty(); });
}

SmsCoding smsCodingFor(const QString& body) {
    return fitsGsmAlphabet(body) ? SmsCoding::Default : SmsCoding::Ucs2;
}

QVector<IpdField> smsFields(const SmsMessage& message) {
    using namespace Backup::Layout;
    QByteArray header(64, '\0');
    header[int(SmsDirectionOffset)] = message.received ? 1 : 0;
    // A nonzero explicit status wins. Otherwise the direction picks the received or sent constant.
    const quint32 status = message.status     ? message.status
                           : message.received ? SmsStatusReceived
                                              : SmsStatusSent;
    header.replace(SmsStatusOffset, 4, le(status, 4));
    header.replace(SmsTimestampOffset, 8, le(message.milliseconds, 8));
    header.replace(
        SmsServiceCentreTimeOffset, 8,
        le(message.serviceCentreMilliseconds ? message.serviceCentreMilliseconds : message.milliseconds, 8));
    // Automatic is resolved before it is stored, so 0xFF never reaches the header's coding byte,
    // and the body below is encoded the same way.
    const SmsCoding coding =
        message.coding == SmsCoding::Automatic ? smsCodingFor(message.body) : message.coding;
    header[int(SmsCodingOffset)] = char(coding);
    // le(0, n) yields n zero bytes, which provide the prefix before the number and its NUL.
    QByteArray address = le(0, SmsAddressPrefix) + message.number.toUtf8() + '\0';
    QByteArray bodyBytes;
    if (coding == SmsCoding::Ucs2) {
        // Big-endian per UTF-16 unit: "hé" becomes 00 68 00 E9.
        for (const QChar c : message.body) {
            bodyBytes.append(char(c.unicode() >> 8));
            bodyBytes.append(char(c.unicode() & 0xFF));
        }
    } else if (coding == SmsCoding::Default) {
        bodyBytes = gsmSeptets(message.body);
    } else {
        bodyBytes = message.body.toUtf8();
    }
    using Backup::SmsField;
    return {bytes(SmsField::Header, header), bytes(SmsField::Address, address),
            bytes(SmsField::Body, bodyBytes)};
}

QVector<IpdField> smsFields(bool received, const QString& number, const QString& body, quint64 milliseconds,
                            SmsCoding coding) {
    SmsMessage message;
    message.received = received;
    message.number = number;
    message.body = body;
    message.milliseconds = milliseconds;
    message.coding = coding;
    return smsFields(message);
}

QVector<IpdField> callLogFields(const QString& name, const QString& number, quint8 callType, quint32 seconds,
                                quint64 milliseconds) {
    using Backup::CallLogField;
    QVector<IpdField> fields{integer(CallLogField::CallType, callType, 1),
                             integer(CallLogField::Duration, seconds, 4)};
    // A zero timestamp leaves its field out. The name is omitted when empty, and otherwise uses
    // the handset encoding rather than plain UTF-8.
    if (milliseconds)
        fields.append(integer(CallLogField::Timestamp, milliseconds, 8));
    fields.append(text(CallLogField::Number, number));
    if (!name.isEmpty())
        fields.append(handsetText(CallLogField::Name, name));
    return fields;
}

namespace {

QVector<IpdField> wrapped(const QByteArray& listPrefix, const QVector<IpdField>& ordinary, quint32 uniqueId) {
    using Backup::WrappedHeaderField;
    // The first three fields form the fixed header. The fourth holds a whole serialized field
    // list, so the ordinary fields appear nested inside one field's data.
    return {bytes(WrappedHeaderField::First, QByteArray(8, '\xff')),
            text(WrappedHeaderField::Second, QStringLiteral("Default")),
            integer(WrappedHeaderField::End, uniqueId, 4),
            bytes(WrappedHeaderField::Wrapper, listPrefix + serializeFields(ordinary))};
}

} // namespace

QVector<IpdField> contactFields(const QVector<IpdField>& ordinary, quint32 uniqueId) {
    return wrapped(QByteArray(), ordinary, uniqueId);
}

QVector<IpdField> calendarFields(const QVector<IpdField>& ordinary, quint32 uniqueId) {
    // The prefix is one serialized field: a 2-byte length, the type byte and "a", four bytes in
    // all, placed before the ordinary fields.
    return wrapped(serializeFields({bytes(Backup::CalendarField::AppointmentType, "a")}), ordinary, uniqueId);
}

QVector<IpdField> calendarFields(const QString& subject, const QString& information) {
    using Backup::CalendarField;
    // These texts use plain UTF-8 and the default unique id of 1, unlike the CalendarEntry
    // overload, which uses handsetText.
    QVector<IpdField> ordinary{text(CalendarField::Subject, subject)};
    if (!information.isEmpty())
        ordinary.append(text(CalendarField::Information, information));
    return calendarFields(ordinary);
}

quint32 minutesSince1900(const QDateTime& time) {
    // Integer division truncates to whole minutes before the 1900 offset is added. For example,
    // 1970-01-01 00:01:30 UTC gives 1 plus Minutes1900To1970.
    return quint32(time.toMSecsSinceEpoch() / 60000 + Backup::Layout::Minutes1900To1970);
}

QVector<IpdField> calendarFields(const CalendarEntry& entry, quint32 uniqueId) {
    using Backup::CalendarField;
    QVector<IpdField> ordinary;
    if (entry.allDay)
        ordinary.append(integer(CalendarField::AllDay, 1, 1));
    ordinary.append(handsetText(CalendarField::Subject, entry.subject));
    if (!entry.information.isEmpty())
        ordinary.append(handsetText(CalendarField::Information, entry.information));
    if (!entry.location.isEmpty())
        ordinary.append(handsetText(CalendarField::Location, entry.location));
    // A reminder needs a valid start because it is counted back from it. A start at minute M with
    // the default 15 stores M − 15.
    if (entry.reminderMinutesBefore >= 0 && entry.start.isValid())
        ordinary.append(integer(CalendarField::Reminder,
                                minutesSince1900(entry.start) - quint32(entry.reminderMinutesBefore), 4));
    if (entry.start.isValid())
        ordinary.append(integer(CalendarField::Start, minutesSince1900(entry.start), 4));
    if (entry.end.isValid())
        ordinary.append(integer(CalendarField::End, minutesSince1900(entry.end), 4));
    return calendarFields(ordinary, uniqueId);
}

QVector<IpdField> memoFields(const QString& title, const QString& body) {
    return {text(Backup::MemoField::Title, title), text(Backup::MemoField::Body, body)};
}

QVector<IpdField> contentStoreFields(const QString& fileName, const QByteArray& data) {
    using Backup::ContentStoreField;
    QVector<IpdField> fields{
        text(ContentStoreField::FileName, fileName),
        integer(ContentStoreField::Data, quint64(data.size()), Backup::Layout::SizeChunkLength)};
    // An empty payload gets only the size field, which holds 0. A payload of 131072 bytes gets
    // chunks of 65534, 65534 and 4 bytes after its size field.
    for (int at = 0; at < data.size(); at += MaxChunk)
        fields.append(bytes(ContentStoreField::Data, data.mid(at, MaxChunk)));
    return fields;
}

QVector<IpdField> mmsFields(const QStringList& addresses, const QString& partName, const QByteArray& part) {
    using Backup::MmsField;
    QVector<IpdField> fields;
    for (int i = 0; i < addresses.size(); ++i)
        fields.append(text(i == 0 ? MmsField::Address : MmsField::FurtherAddress, addresses.at(i)));
    fields.append(text(MmsField::PartName, partName));
    fields.append(integer(MmsField::PartChunk, quint64(part.size()), Backup::Layout::SizeChunkLength));
    for (int at = 0; at < part.size(); at += MaxChunk)
        fields.append(bytes(MmsField::PartChunk, part.mid(at, MaxChunk)));
    return fields;
}

QByteArray pngPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 255) / qMax(width, 1), (y * 255) / qMax(height, 1), 128));
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QByteArray blankPngPicture(int width, int height) {
    QImage image(width, height, QImage::Format_Mono);
    // An all-zero one-bit image compresses to very little regardless of its dimensions.
    image.fill(0);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

} // namespace IpdFields
