#include "tools/ipdwriter/IpdWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringList>

namespace {

const QByteArray signature("Inter@ctive Pager Backup/Restore File");
constexpr int MaxChunk = 0xFFFE;

} // namespace

IpdWriter::IpdWriter(QIODevice* out, const QList<QByteArray>& databaseNames, quint8 version) : m_out(out) {
    QByteArray header = signature.left(37).leftJustified(37, ' ');
    header.append('\x0a');
    header.append(char(version));
    header.append(char((databaseNames.size() >> 8) & 0xFF));
    header.append(char(databaseNames.size() & 0xFF));
    header.append('\0');
    for (const QByteArray& name : databaseNames) {
        const QByteArray stored = name + '\0';
        header.append(IpdFields::le(quint64(stored.size()), 2));
        header.append(stored);
    }
    put(header);
}

void IpdWriter::put(const QByteArray& bytes) {
    if (!m_out || m_out->write(bytes) != bytes.size())
        m_ok = false;
    m_written += bytes.size();
}

void IpdWriter::writeRecord(const IpdRecord& record) {
    const QByteArray fields = serializeFields(record.fields);
    const qint64 length = record.lengthOverride >= 0 ? record.lengthOverride : 7 + fields.size();
    QByteArray header;
    header.reserve(13);
    header.append(IpdFields::le(record.databaseId, 2));
    header.append(IpdFields::le(quint64(length), 4));
    header.append(char(record.version));
    header.append(IpdFields::le(record.handle, 2));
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
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    IpdWriter writer(&buffer, databaseNames, version);
    for (const IpdRecord& record : records)
        writer.writeRecord(record);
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray serializeFields(const QVector<IpdField>& fields) {
    QByteArray out;
    for (const IpdField& field : fields) {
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

QVector<IpdField> smsFields(bool received, const QString& number, const QString& body, quint64 milliseconds,
                            SmsCoding coding) {
    QByteArray header(46, '\0');
    header[0] = received ? 1 : 0;
    header.replace(13, 8, le(milliseconds, 8));
    header.replace(21, 8, le(milliseconds, 8)); // sent time beside the received one
    header[29] = char(coding);
    QByteArray address = le(0, 4) + number.toUtf8() + '\0';
    QByteArray bodyBytes;
    if (coding == SmsCoding::Ucs2) {
        for (const QChar c : body) {
            bodyBytes.append(char(c.unicode() >> 8));
            bodyBytes.append(char(c.unicode() & 0xFF));
        }
    } else {
        bodyBytes = body.toUtf8();
    }
    return {{1, header}, {2, address}, {4, bodyBytes}};
}

QVector<IpdField> callLogFields(const QString& name, const QString& number, quint8 callType,
                                quint32 seconds) {
    QVector<IpdField> fields{integer(2, callType, 1), integer(3, seconds, 4), text(12, number)};
    if (!name.isEmpty())
        fields.append(text(31, name));
    return fields;
}

namespace {

QVector<IpdField> wrapped(const QByteArray& listPrefix, const QVector<IpdField>& ordinary) {
    // The header values start with a zero byte, so as text they read empty.
    return {{0x02, le(0, 4)},
            {0x03, le(0, 4)},
            {0x05, QByteArray("\x00\x01", 2)},
            {0x0A, listPrefix + serializeFields(ordinary)}};
}

} // namespace

QVector<IpdField> contactFields(const QVector<IpdField>& ordinary) {
    return wrapped(QByteArray(), ordinary);
}

QVector<IpdField> calendarFields(const QVector<IpdField>& ordinary) {
    return wrapped(le(0, 4), ordinary);
}

QVector<IpdField> calendarFields(const QString& subject, const QString& information) {
    QVector<IpdField> ordinary{text(2, subject)};
    if (!information.isEmpty())
        ordinary.append(text(3, information));
    return calendarFields(ordinary);
}

QVector<IpdField> memoFields(const QString& title, const QString& body) {
    return {text(1, title), text(2, body)};
}

QVector<IpdField> contentStoreFields(const QString& fileName, const QByteArray& data) {
    QVector<IpdField> fields{text(1, fileName), integer(7, quint64(data.size()), 8)};
    for (int at = 0; at < data.size(); at += MaxChunk)
        fields.append({7, data.mid(at, MaxChunk)});
    return fields;
}

QVector<IpdField> mmsFields(const QStringList& addresses, const QString& partName, const QByteArray& part) {
    QVector<IpdField> fields;
    for (int i = 0; i < addresses.size(); ++i)
        fields.append(text(i == 0 ? 111 : 114, addresses.at(i)));
    fields.append(text(103, partName));
    fields.append(integer(105, quint64(part.size()), 8));
    for (int at = 0; at < part.size(); at += MaxChunk)
        fields.append({105, part.mid(at, MaxChunk)});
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

} // namespace IpdFields
