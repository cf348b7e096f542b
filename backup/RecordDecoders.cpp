#include "backup/RecordDecoders.h"

#include "backup/BackupLayout.h"
#include "backup/FieldDecoding.h"
#include "backup/FieldTypes.h"
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>

#include <memory>

namespace Backup {

namespace {

using namespace Layout;

// One field as the walk finds it: its type, where its data starts and how long it claims to be.
struct Field {
    const ByteCursor& file;
    quint8 type;
    qint64 offset;
    qint64 length;

    // The field text rule. Bytes past the end of the file read as zero bytes, and a zero byte ends a
    // text, so only the part inside the file needs decoding.
    QString text(qint64 skip = 0) const {
        const qint64 n = length - skip;
        const qint64 inside = file.available(offset + skip, n);
        if (inside <= 0)
            return QString("");
        return readFieldText(reinterpret_cast<const char*>(file.at(offset + skip, inside)), inside);
    }
    // The raw bytes, those past the end of the file as zero bytes.
    QByteArray raw() const { return file.bytes(offset, length); }
    // UTF-8 bytes of the data decoded as text up to its first NUL byte (no markup removed).
    QByteArray textBytes() const {
        const qint64 inside = file.available(offset, length);
        if (inside <= 0)
            return QByteArray();
        return decodeText(reinterpret_cast<const char*>(file.at(offset, inside)), inside).toUtf8();
    }
    // The first chunk of an MMS content part. A text part is stored as valid UTF-8 closed by zero bytes and
    // gives its text bytes; any other part (a picture, a sound) keeps every byte, since decoding it as text
    // would cut it at its first zero byte and mangle what is left.
    QByteArray partBytes() const {
        const QByteArray bytes = raw();
        const int nul = bytes.indexOf('\0');
        const bool onlyZerosAfterText =
            nul < 0 || std::all_of(bytes.cbegin() + nul, bytes.cend(), [](char c) { return c == '\0'; });
        if (onlyZerosAfterText && isValidUtf8(bytes.constData(), nul < 0 ? bytes.size() : nul))
            return textBytes();
        return bytes;
    }
    quint8 firstByte() const { return length > 0 ? file.u8(offset) : 0; }
    // The type as one database's field numbers; numbers the database does not name fall to default.
    template <typename Kind> Kind is() const { return Kind(type); }
};

// The common field walk. apply(field) returns how many extra bytes to skip after the field's data.
template <typename Apply>
void walkFields(const ByteCursor& file, qint64 start, qint64 fieldBytes, Apply apply) {
    // Past the end of the file every field would read as an empty field of type 0, which no decoder acts
    // on; stopping at the end of the file gives the same node and bounds the walk by the file, whatever
    // length the record claims.
    const qint64 end = qMin(fieldBytes, file.size() - start);
    qint64 o = 0;
    while (o < end) {
        const qint64 length = file.u16le(start + o);
        o += FieldLengthWidth;
        const quint8 type = file.u8(start + o);
        o += 1;
        const qint64 extra = apply(Field{file, type, start + o, length});
        o += length + extra;
    }
}

// Puts a later value in front of what a field holds, with a separator, so that separate values stay
// separate ("222, 111" rather than "222111"). An empty value adds nothing.
void prepend(QString& target, const QString& value, const QString& separator) {
    if (value.isEmpty())
        return;
    target = target.isEmpty() ? value : value + separator + target;
}

// Appends a data chunk unless the bytes would outgrow what one byte array can hold (files past 2 GiB).
void appendChunk(QByteArray& data, const Field& f) {
    if (f.length > qint64(MaxNodeBytes) - data.size())
        return;
    data.append(f.raw());
}

// A contact picture is a few hundred pixels a side. An image header that claims far more would make the
// decoder allocate the whole picture up front, gigabytes from a field of at most 64 KB, so it is not decoded.
QImage decodePhoto(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPhotoPixels)
        return QImage();
    return reader.read();
}

const QString listSeparator = QStringLiteral(", ");
const QString nameSeparator = QStringLiteral(" ");

} // namespace

PRBlackBerryCallNode* decodeCallLogRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryCallNode>();
    walkFields(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        switch (f.is<CallLogField>()) {
        case CallLogField::Number:
            node->phoneNumber = f.text();
            break;
        case CallLogField::Name:
        case CallLogField::NameAlt:
            node->name = node->name + QLatin1Char(' ') + f.text();
            break;
        case CallLogField::Duration:
            // The duration is a little-endian count of seconds; reading only its first byte would turn
            // 300 seconds into 44.
            node->duration = formatDuration(readUIntLE(file, f.offset, int(qMin<qint64>(f.length, 4))));
            break;
        case CallLogField::CallType: {
            const quint8 b = f.firstByte();
            if (f.length > 0 && b == 0)
                node->callType = QStringLiteral("Ingoing");
            else if (f.length > 0 && b == 1)
                node->callType = QStringLiteral("Outgoing");
            else if (f.length > 0 && b == 3)
                node->callType = QStringLiteral("Cancel");
            else
                node->callType = QStringLiteral("UnKnown");
            break;
        }
        default:
            break;
        }
        return 0;
    });
    return node.release();
}

PRBlackBerryContactNode* decodeContactRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryContactNode>();
    walkFields(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        switch (f.is<ContactField>()) {
        case ContactField::Photo:
            node->photoData = f.raw();
            node->photo = decodePhoto(node->photoData);
            break;
        case ContactField::Name:
            prepend(node->name, f.text(), nameSeparator);
            break;
        case ContactField::Company:
            node->company = f.text();
            break;
        case ContactField::Title:
            node->title = f.text();
            break;
        case ContactField::Email:
            node->email = f.text();
            break;
        case ContactField::WorkPhone:
        case ContactField::WorkPhone2:
            prepend(node->workPhone, f.text(), listSeparator);
            node->phoneNumber = node->workPhone;
            break;
        case ContactField::HomePhone:
        case ContactField::HomePhone2:
            prepend(node->homePhone, f.text(), listSeparator);
            node->phoneNumber = node->homePhone;
            break;
        case ContactField::MobilePhone:
            prepend(node->mobilePhone, f.text(), listSeparator);
            node->phoneNumber = node->mobilePhone;
            break;
        case ContactField::Pin:
            node->pinNumber = f.text();
            break;
        case ContactField::Address:
        case ContactField::Address1b:
            prepend(node->address, f.text(), listSeparator);
            break;
        case ContactField::Address2:
            node->address2 = f.text();
            break;
        case ContactField::Address3:
            node->address3 = f.text();
            break;
        case ContactField::Address4:
            node->address4 = f.text();
            break;
        case ContactField::Address5:
            node->address5 = f.text();
            break;
        case ContactField::Birthday:
            node->birthday = f.text();
            break;
        case ContactField::HomePage:
            node->homePage = f.text();
            break;
        case ContactField::Note:
            node->note = f.text();
            break;
        case ContactField::HeaderEnd:
            // The last header field; the walk steps over the wrapper field's header into its field list.
            return ContactSkipAfterType5;
        default:
            break;
        }
        return 0;
    });
    return node.release();
}

PRBlackBerrySMSMessageNode* decodeSmsRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerrySMSMessageNode>();
    quint8 coding = 0;
    bool haveBody = false;
    qint64 bodyOffset = 0;
    qint64 bodyLength = 0;
    walkFields(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        switch (f.is<SmsField>()) {
        case SmsField::Address:
            // A field shorter than its 4-byte prefix holds no number.
            node->phoneNumber = f.length > SmsAddressPrefix ? f.text(SmsAddressPrefix) : QString("");
            break;
        case SmsField::Header:
            // The direction is the first byte of the message header itself: 1 received, 0 sent or draft.
            if (f.length > SmsDirectionOffset) {
                const quint8 direction = file.u8(f.offset + SmsDirectionOffset);
                if (direction == 1)
                    node->messageType = QStringLiteral("Incoming");
                else if (direction == 0)
                    node->messageType = QStringLiteral("outgoing");
            }
            if (f.length > SmsCodingOffset)
                coding = file.u8(f.offset + SmsCodingOffset);
            break;
        case SmsField::Body:
            // Decoded after the walk: the coding may come from a header field that follows the body.
            haveBody = true;
            bodyOffset = f.offset;
            bodyLength = f.length;
            break;
        default:
            break;
        }
        return 0;
    });
    if (haveBody) {
        const qint64 inside = file.available(bodyOffset, bodyLength);
        const char* data = reinterpret_cast<const char*>(file.at(bodyOffset, inside));
        if (inside <= 0)
            node->content = QString("");
        else if (coding == SmsCodingUcs2)
            node->content = stripHtml(decodeUtf16BE(data, inside));
        else
            node->content = readFieldText(data, inside);
    }
    return node.release();
}

PRBlackBerryMMSMessageNode* decodeMmsRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryMMSMessageNode>();
    walkFields(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        switch (f.is<MmsField>()) {
        case MmsField::Address:
        case MmsField::FurtherAddress:
            prepend(node->number, f.text(), listSeparator);
            break;
        case MmsField::PartName:
            node->contentDataName = f.text();
            break;
        case MmsField::PartText:
            node->contentData = f.partBytes();
            break;
        case MmsField::PartChunk:
            if (node->contentData.size() > 1)
                appendChunk(node->contentData, f);
            else if (f.length > SizeChunkLength)
                node->contentData = f.partBytes();
            break;
        default:
            break;
        }
        return 0;
    });
    return node.release();
}

PRBlackBerryNoteNode* decodeMemoRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryNoteNode>();
    walkFields(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        if (f.is<MemoField>() == MemoField::Title)
            node->title = f.text();
        else if (f.is<MemoField>() == MemoField::Body)
            node->content = f.text();
        return 0;
    });
    return node.release();
}

PRBlackBerryCalenderNode* decodeCalendarRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryCalenderNode>();
    walkFields(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        switch (f.is<CalendarField>()) {
        case CalendarField::Subject:
            node->subject = node->subject + f.text();
            break;
        case CalendarField::Information:
            node->information = node->information + f.text();
            break;
        case CalendarField::HeaderEnd:
            // The last header field; the walk steps over the wrapper's header and its 4 leading bytes.
            return CalendarSkipAfterType5;
        default:
            break;
        }
        return 0;
    });
    return node.release();
}

PRBlackBerryContentNode* decodeContentStoreRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    if (fieldBytes < 1)
        return nullptr;
    auto node = std::make_unique<PRBlackBerryContentNode>();
    bool dataSeen = false;
    walkFields(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        if (f.is<ContentStoreField>() == ContentStoreField::FileName) {
            node->fileName = f.text();
        } else if (f.is<ContentStoreField>() == ContentStoreField::Data) {
            dataSeen = true;
            if (node->data.size() > 1)
                appendChunk(node->data, f);
            else if (f.length > SizeChunkLength)
                node->data = f.raw();
        }
        return 0;
    });
    if (!dataSeen || node->data.isEmpty())
        return nullptr;
    node->fileSize = node->data.size();
    node->fileSizeText = formatSize(quint64(node->fileSize));
    return node.release();
}

} // namespace Backup
