/*
 * Recovers the creation date a file records inside its own bytes: EXIF in JPEG, the movie header
 * in MP4/QuickTime, and the CreationDate entry in PDF, chosen by extension in creationTime. Each
 * reader pulls only bounded windows through ByteSource::readAt, parses them with ByteCursor, and
 * hands the date, time and optional zone text to toSeconds, which gives seconds since 1970. A
 * false return means no usable date was found, though movieHeaderDate may already have written
 * secs.
 */
#include "recovery/ContentDates.h"

#include "recovery/ByteCursor.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cstring>
#include <vector>

namespace recovery {

namespace {

// Seconds from 1904-01-01 (the QuickTime epoch) to 1970-01-01.
constexpr int64_t kQuickTimeEpoch = 2082844800;

// The request is clamped to the bytes left after offset, and the vector shrinks to what readAt
// actually returned, so callers must check the size they get back.
std::vector<uint8_t> readBytes(const ByteSource& content, uint64_t offset, size_t length) {
    if (offset >= content.size())
        return {};
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(length, content.size() - offset)));
    bytes.resize(content.readAt(offset, bytes.data(), bytes.size()));
    return bytes;
}

// "+02:00", "-0530", "Z" or "" to seconds east of UTC; false when it is none of these.
bool zoneOffset(const QString& text, int* seconds) {
    // An empty zone is reported as false, so toSeconds treats the time as local time.
    if (text.isEmpty())
        return false;
    if (text == QLatin1String("Z")) {
        *seconds = 0;
        return true;
    }
    // Example: "-05:30" leaves "0530", giving value 530, hours 5, minutes 30 and -19800 seconds;
    // "+02" is rejected because it leaves only two digits.
    QString digits = text.mid(1);
    digits.remove(QLatin1Char(':')).remove(QLatin1Char('\''));
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok || digits.size() != 4 || (text[0] != QLatin1Char('+') && text[0] != QLatin1Char('-')))
        return false;
    const int hours = value / 100;
    const int minutes = value % 100;
    if (hours > 14 || minutes > 59)
        return false;
    *seconds = (hours * 3600 + minutes * 60) * (text[0] == QLatin1Char('-') ? -1 : 1);
    return true;
}

bool toSeconds(const QDate& date, const QTime& time, const QString& zone, int64_t* secs) {
    if (!date.isValid() || !time.isValid())
        return false;
    int offset = 0;
    // Without a recognised zone the date is read in the machine's local time zone.
    const QDateTime when = zoneOffset(zone, &offset) ? QDateTime(date, time, Qt::OffsetFromUTC, offset)
                                                     : QDateTime(date, time, Qt::LocalTime);
    if (!when.isValid())
        return false;
    *secs = when.toSecsSinceEpoch();
    return true;
}

// One IFD of a TIFF structure inside the EXIF segment.
struct Tiff {
    // Offsets are relative to the TIFF header, the byte after "Exif\0\0", and bigEndian follows
    // the header's "MM" or "II" mark.
    ByteCursor cursor;
    bool bigEndian;
    uint16_t u16(size_t at) { return bigEndian ? cursor.be16(at) : cursor.le16(at); }
    uint32_t u32(size_t at) { return bigEndian ? cursor.be32(at) : cursor.le32(at); }
    // The value of tag in the IFD at ifd as the offset of its data (or the inline value's place
    // for data of four bytes or fewer); 0 when the tag is missing.
    size_t find(size_t ifd, uint16_t tag, uint32_t* count) {
        // An IFD is a 16-bit entry count followed by 12-byte entries: tag, type, 32-bit count and
        // a 4-byte value or offset. The scan stops at the first entry that does not fit in the
        // cursor.
        const uint16_t entries = u16(ifd);
        for (uint32_t i = 0; i < entries && cursor.has(ifd + 2 + i * 12, 12); ++i) {
            const size_t entry = ifd + 2 + i * 12;
            if (u16(entry) != tag)
                continue;
            *count = u32(entry + 4);
            return *count <= 4 ? entry + 8 : u32(entry + 8);
        }
        return 0;
    }
    QString ascii(size_t ifd, uint16_t tag) {
        uint32_t count = 0;
        const size_t at = find(ifd, tag, &count);
        // Text longer than 64 bytes, or text that runs past the segment, gives an empty string;
        // reading also stops at the first NUL.
        if (at == 0 || count == 0 || !cursor.has(at, count) || count > 64)
            return QString();
        QByteArray text;
        for (uint32_t i = 0; i < count && cursor.u8(at + i) != 0; ++i)
            text.append(char(cursor.u8(at + i)));
        return QString::fromLatin1(text).trimmed();
    }
};

} // namespace

bool ContentDates::exifDate(const ByteSource& content, int64_t* secs) {
    uint8_t head[4] = {};
    // A JPEG must begin with the FF D8 start-of-image marker.
    if (content.readAt(0, head, 4) != 4 || head[0] != 0xFF || head[1] != 0xD8)
        return false;
    // The EXIF segment comes among the first markers, before the picture data.
    uint64_t at = 2;
    for (int markers = 0; markers < 64 && at + 4 <= content.size(); ++markers) {
        uint8_t marker[4] = {};
        if (content.readAt(at, marker, 4) != 4 || marker[0] != 0xFF)
            return false;
        if (marker[1] == 0xDA || marker[1] == 0xD9) // start of scan, end of image
            return false;
        // The big-endian length counts its own two bytes, so a length of 16 moves at forward by
        // 18, past the marker and its payload.
        const uint16_t length = uint16_t(marker[2] << 8 | marker[3]);
        if (length < 2)
            return false;
        if (marker[1] == 0xE1) {
            const std::vector<uint8_t> segment = readBytes(content, at + 4, length - 2);
            if (segment.size() >= 14 && std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
                Tiff tiff{ByteCursor(segment.data() + 6, segment.size() - 6), segment[6] == 'M'};
                if (!tiff.cursor.matches(0, "MM\0*", 4) && !tiff.cursor.matches(0, "II*\0", 4))
                    return false;
                // The offset of IFD0 is stored at byte 4 of the TIFF header.
                const size_t ifd0 = tiff.u32(4);
                uint32_t count = 0;
                // Tag 0x8769 holds the offset of the Exif sub-IFD, which is read from the entry's
                // value place.
                const size_t exifIfd =
                    tiff.find(ifd0, 0x8769, &count) ? tiff.u32(tiff.find(ifd0, 0x8769, &count)) : 0;
                QString text = exifIfd ? tiff.ascii(exifIfd, 0x9003) : QString();       // DateTimeOriginal
                const QString zone = exifIfd ? tiff.ascii(exifIfd, 0x9011) : QString(); // OffsetTimeOriginal
                if (text.isEmpty())
                    text = tiff.ascii(ifd0, 0x0132); // DateTime: when the picture was last changed
                const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
                // A zone found in OffsetTimeOriginal is applied even when the text came from the
                // IFD0 DateTime fallback.
                return toSeconds(parsed.date(), parsed.time(), zone, secs);
            }
        }
        at += 2 + uint64_t(length);
    }
    return false;
}

bool ContentDates::movieHeaderDate(const ByteSource& content, int64_t* secs) {
    // Boxes: 32-bit size and type; size 1 means a 64-bit size follows, 0 that the box runs to the end.
    auto findBox = [&](uint64_t from, uint64_t end, const char* type, uint64_t* body, uint64_t* bodyEnd) {
        uint64_t at = from;
        for (int boxes = 0; boxes < 10000 && at + 8 <= end; ++boxes) {
            uint8_t head[16] = {};
            if (content.readAt(at, head, 16) < 8)
                return false;
            ByteCursor cursor(head, sizeof head);
            uint64_t size = cursor.be32(0);
            uint64_t header = 8;
            if (size == 1) {
                size = cursor.be64(8);
                header = 16;
            } else if (size == 0) {
                size = end - at;
            }
            // Rejecting a size smaller than the header makes sure every step moves forward, and
            // the upper bound keeps a child box inside its parent.
            if (size < header || size > end - at)
                return false;
            if (std::memcmp(head + 4, type, 4) == 0) {
                *body = at + header;
                *bodyEnd = at + size;
                return true;
            }
            at += size;
        }
        return false;
    };
    uint64_t moov = 0, moovEnd = 0, mvhd = 0, mvhdEnd = 0;
    if (!findBox(0, content.size(), "moov", &moov, &moovEnd) ||
        !findBox(moov, moovEnd, "mvhd", &mvhd, &mvhdEnd))
        return false;
    const std::vector<uint8_t> body =
        readBytes(content, mvhd, size_t(std::min<uint64_t>(mvhdEnd - mvhd, 32)));
    ByteCursor cursor(body.data(), body.size());
    const uint8_t version = cursor.u8(0);
    const uint64_t created = version == 1 ? cursor.be64(4) : cursor.be32(4);
    // Zero is what a camera without a clock writes; it is no date.
    if (cursor.overrun() || version > 1 || created == 0 || created > uint64_t(INT64_MAX / 2))
        return false;
    *secs = int64_t(created) - kQuickTimeEpoch;
    // Example: a stored time of 2082844800 + 86400 gives 86400. Times at or before 1970 are
    // reported as false, even though secs has already been written.
    return *secs > 0;
}

bool ContentDates::pdfCreationDate(const ByteSource& content, int64_t* secs) {
    // The document information dictionary sits near the start or, after an update, near the end.
    constexpr size_t kWindow = 65536;
    const uint64_t size = content.size();
    // Scans the first 64 KiB and the last 64 KiB. A file no larger than the window is scanned
    // twice from offset 0.
    for (uint64_t from : {uint64_t(0), size > kWindow ? size - kWindow : uint64_t(0)}) {
        const std::vector<uint8_t> bytes = readBytes(content, from, kWindow);
        const QByteArray text =
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
        // Every occurrence is tried in turn until one of them parses.
        for (int key = text.indexOf("/CreationDate"); key >= 0;
             key = text.indexOf("/CreationDate", key + 1)) {
            // 13 is the length of "/CreationDate".
            int at = key + 13;
            while (at < text.size() &&
                   (text[at] == ' ' || text[at] == '\r' || text[at] == '\n' || text[at] == '\t'))
                ++at;
            if (at >= text.size() || text[at] != '(')
                continue;
            const int close = text.indexOf(')', at);
            // Only a literal string of at most 40 characters is accepted; hex strings and indirect
            // references are skipped.
            if (close < 0 || close - at > 40)
                continue;
            QString date = QString::fromLatin1(text.mid(at + 1, close - at - 1));
            if (date.startsWith(QLatin1String("D:")))
                date = date.mid(2);
            // D:YYYYMMDDHHmmSSOHH'mm', every part after the year optional.
            int digits = 0;
            while (digits < date.size() && digits < 14 && date[digits].isDigit())
                ++digits;
            // The year is required, and later parts come in pairs. Ten digits give year, month,
            // day and hour; the minutes and seconds then fall back to 0, and a missing month or
            // day falls back to 1.
            if (digits < 4 || digits % 2 != 0)
                continue;
            auto part = [&](int from, int length, int fallback) {
                return from + length <= digits ? date.mid(from, length).toInt() : fallback;
            };
            const QDate day(part(0, 4, 0), part(4, 2, 1), part(6, 2, 1));
            const QTime time(part(8, 2, 0), part(10, 2, 0), part(12, 2, 0));
            // The rest is the zone, for example "+05'30'". Dropping the final quote leaves
            // "+05'30", which zoneOffset turns into "0530".
            QString zone = date.mid(digits);
            if (zone.endsWith(QLatin1Char('\'')))
                zone.chop(1);
            if (toSeconds(day, time, zone, secs))
                return true;
        }
    }
    return false;
}

bool ContentDates::creationTime(const ByteSource& content, const std::string& extension, int64_t* secs) {
    // The extension is compared as given, so it is expected in lower case, as CarveMatch provides.
    // Every other extension gives false.
    if (extension == "jpg" || extension == "jpeg")
        return exifDate(content, secs);
    if (extension == "mp4" || extension == "mov" || extension == "m4v" || extension == "m4a" ||
        extension == "3gp" || extension == "3g2")
        return movieHeaderDate(content, secs);
    if (extension == "pdf")
        return pdfCreationDate(content, secs);
    return false;
}

} // namespace recovery
