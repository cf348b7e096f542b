#include "backup/RecordDecoders.h"

#include "backup/BackupLayout.h"
#include "backup/FieldDecoding.h"
#include "backup/FieldTypes.h"
#include "backup/PRBlackBerryBookmarkNode.h"
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryMailNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"
#include "backup/PRBlackBerryTaskNode.h"
#include "backup/PimDecoders.h"
#include "backup/PimLayout.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <memory>

namespace Backup {

namespace {

using namespace Layout;

// One field as the walk finds it: its type, where its data starts and how many of its bytes lie inside its
// record.
struct Field {
    const ByteCursor& file;
    quint8 type;
    qint64 offset;
    qint64 length;
    // A high-bit text type (t + 0x80) seen as t: its data is a NUL byte and UTF-8.
    bool utf8 = false;

    // The field text rule (or the high-bit one). Bytes past the end of the file read as zero bytes, and a
    // zero byte ends a text, so only the part inside the file needs decoding.
    QString text(qint64 skip = 0) const {
        const qint64 n = length - skip;
        const qint64 inside = file.available(offset + skip, n);
        if (inside <= 0)
            return QString("");
        const char* data = reinterpret_cast<const char*>(file.at(offset + skip, inside));
        return utf8 ? readUtf8FieldText(data, inside) : readFieldText(data, inside);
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
    // Unsigned little-endian value of the first n bytes; 0 when the field is shorter.
    quint64 number(int n) const { return length >= n ? file.uintLE(offset, n) : 0; }
    // The type as one database's field numbers; numbers the database does not name fall to default.
    template <typename Kind> Kind is() const { return Kind(type); }
};

// The field types of each database that hold text, which are the ones that also come with the high bit set.
bool holdsText(CallLogField type) {
    return type == CallLogField::Number || type == CallLogField::Name || type == CallLogField::NameAlt;
}
bool holdsText(ContactField type) {
    switch (type) {
    case ContactField::Email:
    case ContactField::Fax:
    case ContactField::WorkPhone:
    case ContactField::HomePhone:
    case ContactField::MobilePhone:
    case ContactField::Pager:
    case ContactField::Pin:
    case ContactField::WorkPhone2:
    case ContactField::HomePhone2:
    case ContactField::OtherPhone:
    case ContactField::MobilePhone2:
    case ContactField::HomeFax:
    case ContactField::Name:
    case ContactField::Company:
    case ContactField::Address:
    case ContactField::Address1b:
    case ContactField::Address2:
    case ContactField::Address3:
    case ContactField::Address5:
    case ContactField::Address4:
    case ContactField::HomePage:
    case ContactField::Title:
    case ContactField::Categories:
    case ContactField::HomeAddress1:
    case ContactField::HomeAddress2:
    case ContactField::HomeAddress3:
    case ContactField::Note:
    case ContactField::HomeCity:
    case ContactField::HomeProvince:
    case ContactField::HomePostalCode:
    case ContactField::HomeCountry:
    case ContactField::Birthday:
    case ContactField::Anniversary:
    case ContactField::Nickname:
        return true;
    case ContactField::HeaderEnd:
    case ContactField::Photo:
        break;
    }
    return false;
}
bool holdsText(SmsField type) {
    return type == SmsField::Address || type == SmsField::Body;
}
bool holdsText(MmsField type) {
    return type == MmsField::PartName || type == MmsField::Address || type == MmsField::FurtherAddress;
}
bool holdsText(MemoField type) {
    return type == MemoField::Title || type == MemoField::Body;
}
bool holdsText(CalendarField type) {
    return type == CalendarField::Subject || type == CalendarField::Information ||
           type == CalendarField::Location;
}
bool holdsText(ContentStoreField type) {
    return type == ContentStoreField::FileName;
}
bool holdsText(MessageField type) {
    return type == MessageField::Subject || type == MessageField::Body || type == MessageField::Attachment;
}
bool holdsText(TaskField type) {
    return type == TaskField::Title || type == TaskField::Notes || type == TaskField::Categories;
}
// The properties and address fields are structures, not texts.
bool holdsText(BookmarkField) {
    return false;
}

// Where the first field of the given type starts inside the field area, or -1.
qint64 firstFieldOfType(const ByteCursor& file, qint64 start, qint64 fieldBytes, quint8 wanted) {
    const qint64 end = qMin(fieldBytes, file.size() - start);
    for (qint64 o = 0; o < end;) {
        const qint64 length = file.u16le(start + o);
        if (file.u8(start + o + FieldLengthWidth) == wanted)
            return o;
        o += FieldHeaderSize + length;
    }
    return -1;
}

// The common field walk; returns how many fields the record holds. apply(field) returns how many extra
// bytes to skip after the field's data.
//
// headerSkip > 0 marks the wrapped records of the "- All" databases: their fields up to the first type 5
// describe the list, not the entry, and feed nothing; after that type 5 the walk steps headerSkip bytes
// further, into the wrapper. A record without a type 5 is walked as it stands.
template <typename Kind, typename Apply>
int walkFields(const ByteCursor& file, qint64 start, qint64 fieldBytes, Apply apply, qint64 headerSkip = 0) {
    // Past the end of the file every field would read as an empty field of type 0, which no decoder acts
    // on; stopping at the end of the file gives the same node and bounds the walk by the file, whatever
    // length the record claims.
    const qint64 end = qMin(fieldBytes, file.size() - start);
    const qint64 headerEnd =
        headerSkip > 0 ? firstFieldOfType(file, start, fieldBytes, quint8(WrappedHeaderField::End)) : -1;
    int fields = 0;
    qint64 o = 0;
    while (o < end) {
        const qint64 fieldStart = o;
        const qint64 length = file.u16le(start + o);
        o += FieldLengthWidth;
        const quint8 type = file.u8(start + o);
        o += 1;
        ++fields;
        if (fieldStart < headerEnd) {
            o += length;
            continue;
        }
        if (fieldStart == headerEnd) {
            o += length + headerSkip;
            continue;
        }
        // A field cannot hold more than its record: a length that claims more would read on into the
        // records that follow (and copy them once for every such field).
        const qint64 inside = qMin(length, qMax<qint64>(fieldBytes - o, 0));
        Field field{file, type, start + o, inside};
        if ((type & Utf8TextTypeFlag) && holdsText(Kind(type & ~Utf8TextTypeFlag))) {
            field.type = quint8(type & ~Utf8TextTypeFlag);
            field.utf8 = true;
        }
        o += length + apply(field);
    }
    return fields;
}

// Parts of a repeated field, joined once when the record is done: joining as they come would copy the
// whole text again for every further part.
class Parts {
  public:
    void add(const QString& value) { m_parts.append(value); }
    void addNonEmpty(const QString& value) {
        if (!value.isEmpty())
            m_parts.append(value);
    }
    bool isEmpty() const { return m_parts.isEmpty(); }
    // One part, the usual case, is handed on without building a new text.
    QString inFileOrder(const QString& separator) const {
        if (m_parts.size() <= 1)
            return m_parts.isEmpty() ? QString("") : m_parts.first();
        return m_parts.join(separator);
    }
    // Later values in front, so that "222, 111" shows the number stored last first.
    QString laterFirst(const QString& separator) const {
        if (m_parts.size() <= 1)
            return inFileOrder(separator);
        QStringList reversed;
        reversed.reserve(m_parts.size());
        std::copy(m_parts.crbegin(), m_parts.crend(), std::back_inserter(reversed));
        return reversed.join(separator);
    }

  private:
    QStringList m_parts;
};

// Appends a data chunk unless the bytes would outgrow what one byte array can hold (files past 2 GiB).
void appendChunk(QByteArray& data, const Field& f) {
    if (f.length > qint64(MaxNodeBytes) - data.size())
        return;
    data.append(f.raw());
}

// A contact picture is a few hundred pixels a side. An image header that claims far more would make the
// decoder allocate the whole picture up front, gigabytes from a field of at most 64 KB, so it is not decoded.
// Only formats whose header states the size the decoder will allocate are read: an icon file, for one,
// states the size of its directory entry while the PNG inside it may be of any size.
// Returns the size of the picture shown for these bytes (at most MaxPhotoSide a side), or an invalid size.
QSize shownPhotoSize(QImageReader& reader) {
    static const QByteArray sizedFormats[] = {"png", "jpeg", "jpg", "bmp", "gif"};
    if (std::find(std::begin(sizedFormats), std::end(sizedFormats), reader.format()) ==
        std::end(sizedFormats))
        return QSize();
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > MaxPhotoPixels)
        return QSize();
    if (size.width() <= MaxPhotoSide && size.height() <= MaxPhotoSide)
        return size;
    return size.scaled(MaxPhotoSide, MaxPhotoSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The node keeps the picture's bytes (for the export) and, when asked, a picture small enough to show,
// not the whole decoded image. A picture costs about as much to decode as its pixels, whatever its bytes:
// a 1 MB backup of small, flat PNGs holds a second of decoding, which the export and the dump do not need.
void keepContactPhoto(PRBlackBerryContactNode& node, const QByteArray& bytes, ContactPhotos photos) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize shown = shownPhotoSize(reader);
    if (!shown.isValid())
        return;
    if (photos == ContactPhotos::Picture) {
        QImage image = reader.read();
        if (image.isNull())
            return;
        // Nearest-pixel scaling: a smooth one of a 4096-pixel picture costs twenty times its decoding.
        if (image.size() != shown)
            image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        node.photo = image;
    }
    node.photoSize = shown;
    node.photoData = bytes;
}

} // namespace

QImage contactPicture(const QByteArray& bytes) {
    PRBlackBerryContactNode node;
    keepContactPhoto(node, bytes, ContactPhotos::Picture);
    return node.photo;
}

namespace {

// A time in milliseconds since 1970-01-01 UTC; invalid for 0 (not stored) and for times past the year 9999.
QDateTime utcTime(qint64 milliseconds) {
    if (milliseconds == 0 || milliseconds > LastMillisecond || milliseconds < -Minutes1900To1970 * 60000)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

QDateTime utcTimeFromMilliseconds(quint64 milliseconds) {
    return milliseconds > quint64(LastMillisecond) ? QDateTime() : utcTime(qint64(milliseconds));
}

// Minutes since 1900-01-01 00:00 UTC; 0 means no time.
QDateTime utcTimeFromMinutes1900(quint32 minutes) {
    if (minutes == 0)
        return QDateTime();
    return utcTime((qint64(minutes) - Minutes1900To1970) * 60000);
}

QString smsStatus(quint32 status) {
    switch (status) {
    case SmsStatusReceived:
        return QStringLiteral("received");
    case SmsStatusSendError:
        return QStringLiteral("failed");
    case SmsStatusDelivered:
    case SmsStatusSent:
    case SmsStatusWaiting:
        return QStringLiteral("sent");
    case SmsStatusDraft:
        return QStringLiteral("draft");
    default:
        return QString("");
    }
}

const QString listSeparator = QStringLiteral(", ");
const QString nameSeparator = QStringLiteral(" ");

} // namespace

PRBlackBerryCallNode* decodeCallLogRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryCallNode>();
    Parts name;
    const int fields = walkFields<CallLogField>(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        switch (f.is<CallLogField>()) {
        case CallLogField::Number:
            node->phoneNumber = f.text();
            break;
        case CallLogField::Name:
        case CallLogField::NameAlt:
            name.add(f.text());
            break;
        case CallLogField::Duration:
            // The duration is a little-endian count of seconds; reading only its first byte would turn
            // 300 seconds into 44.
            node->durationSeconds = readUIntLE(file, f.offset, int(qMin<qint64>(f.length, 4)));
            node->duration = formatDuration(node->durationSeconds);
            break;
        case CallLogField::Timestamp:
            node->dateTime = utcTimeFromMilliseconds(f.number(8));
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
    if (fields == 0)
        return nullptr;
    // Each part stands behind one blank, so a filled name begins with a blank.
    if (!name.isEmpty())
        node->name = nameSeparator + name.inFileOrder(nameSeparator);
    return node.release();
}

PRBlackBerryContactNode* decodeContactRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes,
                                             ContactPhotos photos) {
    auto node = std::make_unique<PRBlackBerryContactNode>();
    Parts name, work, home, mobile, address, mobile2, other, pager, fax, homeFax;
    const Parts* mainNumber = nullptr;
    int nameFields = 0;
    const auto number = [&](Parts& group, const Field& f, bool isMain) {
        const QString value = f.text();
        group.addNonEmpty(value);
        if (!value.isEmpty())
            node->phoneNumbers.append(value);
        if (isMain)
            mainNumber = &group;
    };
    const auto apply = [&](const Field& f) -> qint64 {
        switch (f.is<ContactField>()) {
        case ContactField::Photo: {
            if (photos != ContactPhotos::Left)
                keepContactPhoto(*node, f.raw(), photos);
            break;
        }
        case ContactField::Name: {
            const QString part = f.text();
            name.addNonEmpty(part);
            if (nameFields == 0)
                node->firstName = part;
            else if (nameFields == 1)
                node->lastName = part;
            ++nameFields;
            break;
        }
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
            number(work, f, true);
            break;
        case ContactField::HomePhone:
        case ContactField::HomePhone2:
            number(home, f, true);
            break;
        case ContactField::MobilePhone:
            number(mobile, f, true);
            break;
        case ContactField::MobilePhone2:
            number(mobile2, f, false);
            break;
        case ContactField::OtherPhone:
            number(other, f, false);
            break;
        case ContactField::Pager:
            number(pager, f, false);
            break;
        case ContactField::Fax:
            fax.addNonEmpty(f.text());
            break;
        case ContactField::HomeFax:
            homeFax.addNonEmpty(f.text());
            break;
        case ContactField::Pin:
            node->pinNumber = f.text();
            break;
        case ContactField::Address:
        case ContactField::Address1b:
            address.addNonEmpty(f.text());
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
        case ContactField::HomeAddress1:
            node->homeAddress1 = f.text();
            break;
        case ContactField::HomeAddress2:
            node->homeAddress2 = f.text();
            break;
        case ContactField::HomeAddress3:
            node->homeAddress3 = f.text();
            break;
        case ContactField::HomeCity:
            node->homeCity = f.text();
            break;
        case ContactField::HomeProvince:
            node->homeProvince = f.text();
            break;
        case ContactField::HomePostalCode:
            node->homePostalCode = f.text();
            break;
        case ContactField::HomeCountry:
            node->homeCountry = f.text();
            break;
        case ContactField::Birthday:
            node->birthday = f.text();
            break;
        case ContactField::Anniversary:
            node->anniversary = f.text();
            break;
        case ContactField::Nickname:
            node->nickname = f.text();
            break;
        case ContactField::Categories:
            node->categories = f.text();
            break;
        case ContactField::HomePage:
            node->homePage = f.text();
            break;
        case ContactField::Note:
            node->note = f.text();
            break;
        case ContactField::HeaderEnd:
            break;
        }
        return 0;
    };
    // After the header's type 5 the walk steps over the wrapper field's header into its field list.
    if (walkFields<ContactField>(file, start, fieldBytes, apply, ContactSkipAfterType5) == 0)
        return nullptr;
    node->name = name.laterFirst(nameSeparator);
    node->workPhone = work.laterFirst(listSeparator);
    node->homePhone = home.laterFirst(listSeparator);
    node->mobilePhone = mobile.laterFirst(listSeparator);
    // The main number is the group that a number field extended last.
    if (mainNumber)
        node->phoneNumber = mainNumber->laterFirst(listSeparator);
    node->address = address.laterFirst(listSeparator);
    node->mobilePhone2 = mobile2.laterFirst(listSeparator);
    node->otherPhone = other.laterFirst(listSeparator);
    node->pager = pager.laterFirst(listSeparator);
    node->fax = fax.laterFirst(listSeparator);
    node->homeFax = homeFax.laterFirst(listSeparator);
    return node.release();
}

PRBlackBerryContactNode* decodeContactRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    return decodeContactRecord(file, start, fieldBytes, ContactPhotos::Picture);
}

PRBlackBerrySMSMessageNode* decodeSmsRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerrySMSMessageNode>();
    int headerCoding = -1;
    int optionsCoding = -1;
    bool haveBody = false;
    bool bodyUtf8 = false;
    qint64 bodyOffset = 0;
    qint64 bodyLength = 0;
    const int fields = walkFields<SmsField>(file, start, fieldBytes, [&](const Field& f) -> qint64 {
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
            if (f.length >= SmsStatusOffset + 4)
                node->status = smsStatus(file.u32le(f.offset + SmsStatusOffset));
            if (f.length >= SmsTimestampOffset + 8)
                node->dateTime = utcTimeFromMilliseconds(file.u64le(f.offset + SmsTimestampOffset));
            if (f.length >= SmsServiceCentreTimeOffset + 8)
                node->serviceCentreDateTime =
                    utcTimeFromMilliseconds(file.u64le(f.offset + SmsServiceCentreTimeOffset));
            if (f.length > SmsCodingOffset)
                headerCoding = file.u8(f.offset + SmsCodingOffset);
            break;
        case SmsField::SendOptions:
            if (f.length > 0)
                optionsCoding = f.firstByte();
            break;
        case SmsField::Body:
            // Decoded after the walk: the coding may come from a field that follows the body.
            haveBody = true;
            bodyUtf8 = f.utf8;
            bodyOffset = f.offset;
            bodyLength = f.length;
            break;
        default:
            break;
        }
        return 0;
    });
    if (fields == 0)
        return nullptr;
    if (haveBody) {
        const qint64 inside = file.available(bodyOffset, bodyLength);
        const char* data = reinterpret_cast<const char*>(file.at(bodyOffset, inside));
        // The header's coding wins; a header too short to hold it leaves the send options' copy.
        const int coding = headerCoding >= 0 ? headerCoding : optionsCoding;
        if (inside <= 0)
            node->content = QString("");
        else if (bodyUtf8)
            node->content = readUtf8FieldText(data, inside);
        else if (coding == SmsCodingUcs2)
            node->content = stripHtml(decodeUtf16BE(data, inside));
        else if (coding == SmsCodingGsm && isGsmSeptets(data, inside))
            node->content = stripHtml(decodeGsm7(data, inside));
        else
            node->content = readFieldText(data, inside);
    }
    return node.release();
}

PRBlackBerryMMSMessageNode* decodeMmsRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryMMSMessageNode>();
    Parts addresses;
    const int fields = walkFields<MmsField>(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        switch (f.is<MmsField>()) {
        case MmsField::Address:
        case MmsField::FurtherAddress:
            addresses.addNonEmpty(f.text());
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
    if (fields == 0)
        return nullptr;
    node->number = addresses.laterFirst(listSeparator);
    return node.release();
}

PRBlackBerryNoteNode* decodeMemoRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryNoteNode>();
    const int fields = walkFields<MemoField>(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        if (f.is<MemoField>() == MemoField::Title)
            node->title = f.text();
        else if (f.is<MemoField>() == MemoField::Body)
            node->content = f.text();
        return 0;
    });
    if (fields == 0)
        return nullptr;
    return node.release();
}

PRBlackBerryCalenderNode* decodeCalendarRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryCalenderNode>();
    Parts subject, information;
    const auto apply = [&](const Field& f) -> qint64 {
        switch (f.is<CalendarField>()) {
        case CalendarField::Subject:
            subject.add(f.text());
            break;
        case CalendarField::Information:
            information.add(f.text());
            break;
        case CalendarField::Location:
            node->location = f.text();
            break;
        case CalendarField::Start:
            node->start = utcTimeFromMinutes1900(quint32(f.number(4)));
            break;
        case CalendarField::End:
            node->end = utcTimeFromMinutes1900(quint32(f.number(4)));
            break;
        case CalendarField::AllDay:
            node->allDay = f.firstByte() != 0;
            break;
        default:
            break;
        }
        return 0;
    };
    // After the header's type 5 the walk steps over the wrapper's header and the 4-byte appointment type
    // field that opens its list.
    if (walkFields<CalendarField>(file, start, fieldBytes, apply, CalendarSkipAfterType5) == 0)
        return nullptr;
    node->subject = subject.inFileOrder(QString());
    node->information = information.inFileOrder(QString());
    return node.release();
}

PRBlackBerryContentNode* decodeContentStoreRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    if (fieldBytes < 1)
        return nullptr;
    auto node = std::make_unique<PRBlackBerryContentNode>();
    bool dataSeen = false;
    walkFields<ContentStoreField>(file, start, fieldBytes, [&](const Field& f) -> qint64 {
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

namespace {

// Text up to the first NUL without the markup rule: HTML parts and addresses keep every character.
QString plainText(const ByteCursor& file, qint64 offset, qint64 length) {
    const qint64 inside = file.available(offset, length);
    if (inside <= 0)
        return QString("");
    return decodeText(reinterpret_cast<const char*>(file.at(offset, inside)), inside);
}

// A message text keeps its markup (the HTML part is shown as text, a subject may hold "<"); a high-bit
// type's leading NUL is stepped over.
QString messageText(const Field& f) {
    const qint64 skip = f.utf8 && f.length > 0 ? 1 : 0;
    return plainText(f.file, f.offset + skip, f.length - skip);
}

// "Name <address>", or whichever of the two the field holds.
QString messageAddress(const Field& f) {
    if (f.length <= MessageAddressPrefix)
        return QString("");
    const qint64 start = f.offset + MessageAddressPrefix;
    const qint64 length = f.length - MessageAddressPrefix;
    // The address follows the name's closing NUL; a name that fills the field leaves no address.
    qint64 nul = 0;
    while (nul < length && f.file.u8(start + nul) != 0)
        ++nul;
    const QString name = plainText(f.file, start, nul).trimmed();
    const QString address =
        nul + 1 < length ? plainText(f.file, start + nul + 1, length - nul - 1).trimmed() : QString("");
    if (name.isEmpty())
        return address;
    if (address.isEmpty() || address == name)
        return name;
    return name + QStringLiteral(" <") + address + QLatin1Char('>');
}

void appendListed(QStringList& target, const QString& value) {
    if (!value.isEmpty())
        target.append(value);
}

// A packed message date and time; invalid when either part names no real day or time.
QDateTime messageDateTime(const ByteCursor& file, qint64 dateOffset, qint64 timeOffset) {
    const quint16 date = file.u16le(dateOffset);
    const quint16 time = file.u16le(timeOffset);
    const QDate day(MessageYearBase + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    const QTime clock((time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    if (date == 0 || !day.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(day, clock, Qt::UTC);
}

bool hasMessageFixedPart(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    return fieldBytes >= MessageFixedPartSize &&
           file.available(start, MessageFixedPartSize) == MessageFixedPartSize &&
           file.u8(start) == MessageFixedPartFirst &&
           file.u8(start + MessageFixedPartMarkOffset) == MessageFixedPartMark;
}

QString dateTimeText(const QDateTime& when) {
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString("");
}

const char* const taskStatusNames[] = {"Not Started", "In Progress", "Completed", "Waiting", "Deferred"};
const char* const taskPriorityNames[] = {"High", "Normal", "Low"};

// The bookmark's name from its properties field; empty when the sections do not lead to one.
QString bookmarkName(const Field& f) {
    qint64 o = BookmarkIdSectionSize;
    while (o < f.length) {
        const quint8 code = f.file.u8(f.offset + o);
        if (code == BookmarkFoldersSection) {
            o += 1 + BookmarkFoldersSize;
            continue;
        }
        if (code != BookmarkNameSection && code != BookmarkIconSection)
            break;
        const qint64 data = o + 1 + BookmarkStringHeader;
        if (data > f.length)
            break;
        const bool present = f.file.u8(f.offset + o + 1) == 1;
        const qint64 size = f.file.u16be(f.offset + o + 2);
        if (present && code == BookmarkNameSection)
            return plainText(f.file, f.offset + data, qMin(size, f.length - data)).trimmed();
        // An absent string still claims a size; only a present one has its bytes here.
        o = data + (present ? size : 0);
    }
    return QString("");
}

} // namespace

QString messageKindText(MessageKind kind) {
    switch (kind) {
    case MessageKind::Email:
        return QStringLiteral("E-mail");
    case MessageKind::Pin:
        return QStringLiteral("PIN");
    case MessageKind::SavedEmail:
        return QStringLiteral("Saved E-mail");
    }
    return QString("");
}

PRBlackBerryMailNode* decodeMessageRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes,
                                          MessageKind kind) {
    auto node = std::make_unique<PRBlackBerryMailNode>();
    node->kind = messageKindText(kind);
    if (hasMessageFixedPart(file, start, fieldBytes)) {
        node->received =
            messageDateTime(file, start + MessageDateReceivedOffset, start + MessageTimeReceivedOffset);
        node->sent = messageDateTime(file, start + MessageDateSentOffset, start + MessageTimeSentOffset);
        start += MessageFixedPartSize;
        fieldBytes -= MessageFixedPartSize;
    }
    node->dateText = dateTimeText(node->sent.isValid() ? node->sent : node->received);
    walkFields<MessageField>(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        switch (f.is<MessageField>()) {
        case MessageField::To:
            appendListed(node->to, messageAddress(f));
            break;
        case MessageField::Cc:
            appendListed(node->cc, messageAddress(f));
            break;
        case MessageField::Bcc:
            appendListed(node->bcc, messageAddress(f));
            break;
        case MessageField::Sender:
            appendListed(node->sender, messageAddress(f));
            break;
        case MessageField::From:
            appendListed(node->from, messageAddress(f));
            break;
        case MessageField::ReplyTo:
            appendListed(node->replyTo, messageAddress(f));
            break;
        case MessageField::Subject:
            node->subject = messageText(f);
            break;
        case MessageField::Body:
            node->body = messageText(f);
            break;
        case MessageField::HtmlBody:
            if (f.length > MessageHtmlPrefix)
                node->htmlBody = plainText(file, f.offset + MessageHtmlPrefix, f.length - MessageHtmlPrefix);
            break;
        case MessageField::Attachment: {
            const QString name = messageText(f).trimmed();
            if (!name.isEmpty())
                node->attachments.append(name);
            break;
        }
        default:
            break;
        }
        return 0;
    });
    return node.release();
}

PRBlackBerryTaskNode* decodeTaskRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryTaskNode>();
    bool dueFlagOff = false;
    walkFields<TaskField>(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        switch (f.is<TaskField>()) {
        case TaskField::Title:
            node->title = f.text();
            break;
        case TaskField::Notes:
            node->notes = f.text();
            break;
        case TaskField::Categories:
            node->categories = f.text();
            break;
        case TaskField::Due:
            // Only a 4-byte value is a minute count; 0xFFFFFFFF (none) lies past the year 9999.
            node->due = f.length == 4 ? utcTimeFromMinutes1900(readUIntLE(file, f.offset, 4)) : QDateTime();
            break;
        case TaskField::DueFlag:
            dueFlagOff = f.length > 0 && f.firstByte() == 0;
            break;
        case TaskField::Status:
            if (f.length > 0 && f.firstByte() < std::size(taskStatusNames))
                node->status = QLatin1String(taskStatusNames[f.firstByte()]);
            break;
        case TaskField::Priority:
            if (f.length > 0 && f.firstByte() < std::size(taskPriorityNames))
                node->priority = QLatin1String(taskPriorityNames[f.firstByte()]);
            break;
        default:
            break;
        }
        return 0;
    });
    // A due time kept while the due flag is off is a left-over the handset does not show.
    if (dueFlagOff)
        node->due = QDateTime();
    node->dueText =
        node->due.isValid() ? node->due.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString("");
    return node.release();
}

PRBlackBerryBookmarkNode* decodeBookmarkRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes) {
    auto node = std::make_unique<PRBlackBerryBookmarkNode>();
    walkFields<BookmarkField>(file, start, fieldBytes, [&](const Field& f) -> qint64 {
        if (f.is<BookmarkField>() == BookmarkField::Properties) {
            node->name = bookmarkName(f);
        } else if (f.is<BookmarkField>() == BookmarkField::Url && f.length > BookmarkUrlLengthWidth) {
            const qint64 size = file.u16be(f.offset);
            node->url = plainText(file, f.offset + BookmarkUrlLengthWidth,
                                  qMin(size, f.length - BookmarkUrlLengthWidth))
                            .trimmed();
        }
        return 0;
    });
    return node.release();
}

} // namespace Backup
