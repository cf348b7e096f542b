/*
 * Builds mail, task and bookmark records for fixtures on top of the IpdWriter field helpers. A
 * mail message becomes address, subject, body and attachment fields, and messageRecord optionally
 * places a fixed part in the record's leading bytes. That fixed part holds dates and times packed
 * into 16 bits by packedMessageDate and packedMessageTime and stored little-endian by putU16.
 * Bookmark properties mix little-endian ids with big-endian 16-bit lengths built by bigEndian16.
 */
#include "tools/ipdwriter/PimFields.h"

#include "backup/BackupLayout.h"
#include "backup/FieldTypes.h"
#include "backup/PimLayout.h"

namespace IpdFields {

using namespace Backup;
using namespace Backup::Layout;

namespace {

// Low byte first at offset, high byte at offset + 1. The caller must keep offset + 1 inside the
// buffer.
void putU16(QByteArray& bytes, qint64 offset, quint16 value) {
    bytes[int(offset)] = char(value & 0xFF);
    bytes[int(offset + 1)] = char(value >> 8);
}

// High byte first, unlike le(). Only the low 16 bits of value are kept.
QByteArray bigEndian16(int value) {
    QByteArray out;
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
    return out;
}

} // namespace

MessageSample lunchMessage() {
    MessageSample m;
    m.from = {{"Ann Lee", "ann@example.com"}};
    m.to = {{"Bob Stone", "bob@example.com"}, {"", "carol@example.com"}};
    m.cc = {{"Dan", "dan@example.com"}};
    m.subject = QStringLiteral("Lunch on Friday");
    m.body = QStringLiteral("Shall we meet at noon?\nAnn");
    m.sent = QDateTime(QDate(2011, 5, 4), QTime(13, 37, 10), Qt::UTC);
    m.received = m.sent.addSecs(64);
    return m;
}

quint16 packedMessageDate(const QDate& date) {
    if (!date.isValid())
        return 0;
    // Year offset, month and day are packed as bit fields. An invalid date packs to 0, which is
    // how an invalid QDateTime writes a zero date.
    return quint16(((date.year() - MessageYearBase) << 9) | (date.month() << 5) | date.day());
}

quint16 packedMessageTime(const QTime& time) {
    if (!time.isValid())
        return 0;
    // Seconds are halved, so odd seconds lose one: 13:37:10 and 13:37:11 both pack to 26624 + 1184
    // + 5 = 27813.
    return quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
}

QByteArray messageFixedPart(const QDateTime& sent, const QDateTime& received) {
    // The buffer starts all zero, so every byte not set below stays 0.
    QByteArray part(int(MessageFixedPartSize), '\0');
    part[0] = char(MessageFixedPartFirst);
    part[int(MessageFixedPartMarkOffset)] = char(MessageFixedPartMark);
    putU16(part, MessageDateReceivedOffset, packedMessageDate(received.date()));
    putU16(part, MessageTimeReceivedOffset, packedMessageTime(received.time()));
    // The duplicate pair between them repeats the received time on real handsets.
    putU16(part, MessageTimeReceivedOffset + 2, packedMessageDate(received.date()));
    putU16(part, MessageTimeReceivedOffset + 4, packedMessageTime(received.time()));
    putU16(part, MessageDateSentOffset, packedMessageDate(sent.date()));
    putU16(part, MessageTimeSentOffset, packedMessageTime(sent.time()));
    return part;
}

IpdField messageAddress(quint8 type, const MailAddress& address) {
    QByteArray data(int(MessageAddressPrefix), '\0');
    data.append(address.name.toUtf8()).append('\0');
    data.append(address.address.toUtf8()).append('\0');
    return bytes(type, data);
}

QVector<IpdField> messageFields(const MessageSample& message) {
    QVector<IpdField> fields;
    for (const MailAddress& a : message.to)
        fields.append(messageAddress(fieldType(MessageField::To), a));
    for (const MailAddress& a : message.cc)
        fields.append(messageAddress(fieldType(MessageField::Cc), a));
    for (const MailAddress& a : message.from)
        fields.append(messageAddress(fieldType(MessageField::From), a));
    // The subject is always written, even when empty, while the plain and HTML bodies are written
    // only when non-empty. The HTML body has MessageHtmlPrefix bytes of 0x01 in front and a NUL at
    // the end.
    fields.append(text(MessageField::Subject, message.subject));
    if (!message.body.isEmpty())
        fields.append(text(MessageField::Body, message.body));
    if (!message.htmlBody.isEmpty())
        fields.append(bytes(MessageField::HtmlBody,
                            QByteArray(int(MessageHtmlPrefix), '\x01') + message.htmlBody.toUtf8() + '\0'));
    for (const QString& name : message.attachments)
        fields.append(text(MessageField::Attachment, name));
    return fields;
}

IpdRecord messageRecord(quint16 databaseId, const MessageSample& message) {
    IpdRecord record;
    record.databaseId = databaseId;
    record.fields = messageFields(message);
    // The leading bytes are counted in the record length by writeRecord. With fixedPart false the
    // record is only the field list, and a uniqueId of 0 lets the writer assign the id.
    if (message.fixedPart)
        record.leading = messageFixedPart(message.sent, message.received);
    return record;
}

QVector<IpdField> taskFields(const QString& title, const QString& notes, const QDateTime& due, quint8 status,
                             quint8 priority, const QString& categories) {
    // The due flag is always present and is 0 when due is invalid. The due minutes themselves are
    // added only when due is valid.
    QVector<IpdField> fields{bytes(TaskField::Type, QByteArray("t")), integer(TaskField::Status, status, 1),
                             integer(TaskField::Priority, priority, 1),
                             integer(TaskField::DueFlag, due.isValid() ? 1 : 0, 1)};
    if (due.isValid())
        fields.append(integer(TaskField::Due, quint64(due.toSecsSinceEpoch() / 60 + Minutes1900To1970), 4));
    fields.append(text(TaskField::Title, title));
    if (!notes.isEmpty())
        fields.append(text(TaskField::Notes, notes));
    if (!categories.isEmpty())
        fields.append(text(TaskField::Categories, categories));
    return fields;
}

QVector<IpdField> bookmarkFields(const QString& name, const QString& url, quint32 id) {
    const QByteArray nameBytes = name.toUtf8();
    QByteArray properties;
    // The id is little-endian, whereas the name and URL lengths below are big-endian.
    properties.append(char(0x87)).append(le(id, 4)).append('\0');
    properties.append(char(BookmarkNameSection)).append('\x01').append(bigEndian16(nameBytes.size()));
    properties.append(nameBytes);
    properties.append(char(BookmarkFoldersSection)).append(QByteArray::fromHex("b9fcf8f6c2e3a4d50801"));
    properties.append(char(BookmarkIconSection)).append(QByteArray::fromHex("000000"));
    properties.append(QByteArray::fromHex("000001"));
    const QByteArray urlBytes = url.toUtf8();
    // The URL field is a big-endian length, the URL's UTF-8 bytes, then fixed trailing bytes.
    QByteArray urlField = bigEndian16(urlBytes.size()) + urlBytes;
    urlField.append(QByteArray::fromHex("01c22100000000"));
    return {bytes(BookmarkField::Type, QByteArray("D")), bytes(BookmarkField::Properties, properties),
            bytes(BookmarkField::Url, urlField)};
}

} // namespace IpdFields
