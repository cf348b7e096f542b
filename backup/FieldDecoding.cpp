/*
 * Converts raw backup field bytes into numbers and display strings. The hex helpers rebuild an
 * older integer rule step by step (bytes to hex digits, pair reversal, digit conversion), while
 * readUIntLE reads the same value directly from the cursor. Text passes through decodeText or
 * readUtf8FieldText and then stripHtml, and decodeGsm7 and decodeUtf16BE cover the SMS codings.
 * Codecs are looked up once and cached in function statics; nothing else is kept between calls.
 */
#include "backup/FieldDecoding.h"

#include "backup/GsmAlphabet.h"

#include <QTextCodec>
#include <QtEndian>

#include <cstring>

namespace Backup {

// Each byte becomes two lowercase digits, high nibble first: bytes 1A 02 give "1a02". Bytes past
// the end read as zero through u8, giving "00".
QString readBytesAsHex(const ByteCursor& bytes, qint64 offset, int n) {
    static const char digits[] = "0123456789abcdef";
    QString out;
    out.reserve(2 * qMax(n, 0));
    for (int i = 0; i < n; ++i) {
        const quint8 b = bytes.u8(offset + i);
        out.append(QLatin1Char(digits[b >> 4]));
        out.append(QLatin1Char(digits[b & 15]));
    }
    return out;
}

// Reverses the two-digit groups among the first digits characters: "1a02" with 4 gives "021a".
// With an odd count the leading character comes last: "abc" with 3 gives "bca".
QString reverseBytePairs(const QString& hex, int digits) {
    const int used = qMin(digits, int(hex.size()));
    QString out;
    out.reserve(used);
    for (int i = used - 2; i >= 0; i -= 2)
        out.append(hex.mid(i, 2));
    if (used % 2)
        out.append(hex.at(0));
    return out;
}

// Fewer characters than digits gives 0, and characters outside 0-9 and a-f count as digit 0. For
// example, "021a" builds up as 0, 2, 33 and then 538.
quint32 hexToUInt(const QString& hex, int digits) {
    if (hex.size() < digits)
        return 0;
    if (hex == QLatin1String("00") || hex == QLatin1String("0000") || hex == QLatin1String("000000") ||
        hex == QLatin1String("00000000"))
        return 0;
    quint32 value = 0;
    for (int i = 0; i < digits; ++i) {
        const ushort c = hex.at(i).unicode();
        quint32 digit = 0;
        if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= '0' && c <= '9')
            digit = c - '0';
        // Wraps like the unsigned 32-bit arithmetic of the rule when more than 8 digits are given.
        value = value * 16 + digit;
    }
    return value;
}

quint32 readUIntLE(const ByteCursor& bytes, qint64 offset, int n) {
    // n is clamped to 0 to 4 so the value fits 32 bits. Bytes 1A 02 with n 2 give 0x021A = 538,
    // the same as the hex path.
    return quint32(bytes.uintLE(offset, qBound(0, n, 4)));
}

namespace {

QTextCodec* utf8Codec() {
    static QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    return codec;
}

QTextCodec* windows1252Codec() {
    static QTextCodec* codec = QTextCodec::codecForName("windows-1252");
    return codec;
}

bool isAscii(const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<uchar>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

// Decodes as UTF-8; ok tells whether the bytes were well-formed.
QString fromUtf8Checked(const char* data, qsizetype size, bool* ok) {
    // remainingChars catches a sequence cut off at the end, and invalidChars catches a malformed
    // one; both must be zero.
    QTextCodec::ConverterState state;
    QString text = utf8Codec()->toUnicode(data, int(size), &state);
    *ok = state.invalidChars == 0 && state.remainingChars == 0;
    return text;
}

} // namespace

bool isValidUtf8(const char* data, qsizetype size) {
    // Null, empty and pure-ASCII input are accepted without running the codec.
    if (!data || size <= 0 || isAscii(data, size))
        return true;
    bool ok = false;
    fromUtf8Checked(data, size, &ok);
    return ok;
}

QString decodeText(const char* data, qsizetype size) {
    if (!data || size <= 0)
        return QString("");
    // Only the bytes before the first NUL count, so "ab\0cd" decodes as "ab".
    const void* nul = std::memchr(data, 0, size_t(size));
    if (nul)
        size = static_cast<const char*>(nul) - data;
    if (isAscii(data, size))
        return QString::fromLatin1(data, int(size));
    bool ok = false;
    QString text = fromUtf8Checked(data, size, &ok);
    if (ok)
        return text;
    // Windows-1252 maps every byte to a character, so this fallback never yields replacement
    // characters. Latin-1 is used only when that codec is unavailable.
    if (QTextCodec* cp1252 = windows1252Codec())
        return cp1252->toUnicode(data, int(size));
    return QString::fromLatin1(data, int(size));
}

QString decodeUtf16BE(const char* data, qsizetype size) {
    QString out("");
    if (!data || size < 2)
        return out;
    const qsizetype units = size / 2;
    out.reserve(int(units));
    // Units past the end read as 0, so a high surrogate in the last unit finds no partner and
    // becomes U+FFFD. Bytes 00 41 00 00 00 42 give "A".
    const auto unitAt = [&](qsizetype i) { return i < units ? qFromBigEndian<quint16>(data + 2 * i) : 0; };
    for (qsizetype i = 0; i < units; ++i) {
        const ushort unit = unitAt(i);
        if (unit == 0)
            break;
        // A valid pair is appended whole, and i skips past its low half.
        if (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(unitAt(i + 1))) {
            out.append(QChar(unit));
            out.append(QChar(unitAt(++i)));
        } else if (QChar::isSurrogate(unit)) {
            out.append(QChar(QChar::ReplacementCharacter));
        } else {
            out.append(QChar(unit));
        }
    }
    return out;
}

bool isGsmSeptets(const char* data, qsizetype size) {
    return isAscii(data, size);
}

QString decodeGsm7(const char* data, qsizetype size) {
    QString out("");
    if (!data || size <= 0 || !isGsmSeptets(data, size))
        return out;
    // Only trailing zeros are trimmed; a zero byte inside the text still decodes through the basic
    // table.
    while (size > 0 && data[size - 1] == '\0')
        --size;
    out.reserve(int(size));
    for (qsizetype i = 0; i < size; ++i) {
        const quint8 septet = quint8(data[i]);
        if (septet != Gsm::Escape) {
            out.append(QChar(Gsm::Basic[septet]));
            continue;
        }
        // An escape at the very end leads nowhere and shows nothing.
        if (++i >= size)
            break;
        const quint8 next = quint8(data[i]);
        char16_t character = Gsm::Basic[next];
        // A septet with no extension entry keeps its basic-table character; when several entries
        // match, the last one wins.
        for (const Gsm::Extension& extension : Gsm::Extended) {
            if (extension.septet == next)
                character = extension.character;
        }
        out.append(QChar(character));
    }
    return out;
}

QString readUtf8FieldText(const char* data, qsizetype size) {
    if (!data || size <= 0)
        return QString("");
    // At most one leading NUL is skipped. Bytes 00 'H' 'i' 00 'x' give "Hi".
    if (data[0] == '\0') {
        ++data;
        --size;
    }
    const void* nul = std::memchr(data, 0, size_t(size));
    if (nul)
        size = static_cast<const char*>(nul) - data;
    if (size <= 0)
        return QString("");
    // fromUtf8 turns invalid sequences into U+FFFD.
    return stripHtml(QString::fromUtf8(data, int(size)));
}

QString readFieldText(const char* data, qsizetype size) {
    return stripHtml(decodeText(data, size));
}

QString stripHtml(const QString& text) {
    // Each pattern is removed in its own pass, in this order, so that a removal can form an occurrence of a
    // later pattern (which then goes too) but never of an earlier one. A pass can only find something when
    // the text holds the pattern's first character, which in most texts it does not.
    bool tag = false;
    bool entity = false;
    bool carriageReturn = false;
    // A single scan decides which removal passes run at all.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        tag |= u == '<';
        entity |= u == '&';
        carriageReturn |= u == '\r';
    }
    if (!tag && !entity && !carriageReturn)
        return text;
    QString out = text;
    if (tag) {
        // "<div>a</div><br>b" becomes "ab".
        out.remove(QLatin1String("<div>"), Qt::CaseSensitive);
        // Twice: removing one closing tag can join the text around it into another one.
        out.remove(QLatin1String("</div>"), Qt::CaseSensitive);
        out.remove(QLatin1String("</div>"), Qt::CaseSensitive);
        out.remove(QLatin1String("</br>"), Qt::CaseSensitive);
        out.remove(QLatin1String("<br>"), Qt::CaseSensitive);
    }
    if (entity)
        out.remove(QLatin1String("&nbsp;"), Qt::CaseSensitive);
    // Only carriage returns go, so "\r\n" becomes "\n".
    if (carriageReturn)
        out.remove(QChar(13));
    return out;
}

QString formatSize(quint64 bytes) {
    // Single precision throughout, so the texts round exactly as the program always printed them.
    float f = float(bytes);
    // Below 1024 the count is printed with up to six significant digits: 512 gives "512 byte", and
    // 1536 goes on to give "1.50 KB".
    QString text = QString::number(double(f), 'g', 6) + QStringLiteral(" byte");
    const float step = 1.0f / 1024.0f;
    if (f >= 1024.0f) {
        f = f * step;
        text = QString::asprintf("%.*f KB", 2, double(f));
        if (f >= 1024.0f) {
            f = f * step;
            text = QString::asprintf("%.*f MB", 2, double(f));
            // GB is used only above 1024 MB, so exactly 1024 MB stays "1024.00 MB".
            if (f > 1024.0f)
                text = QString::asprintf("%.*f GB", 2, double(f * step));
        }
    }
    // A size of zero is shown as "0 KB".
    if (text == QLatin1String("0 byte"))
        text = QStringLiteral("0 KB");
    return text;
}

// Only the largest non-zero unit is shown, truncated and without a space: 3700 gives "1hours", 125
// gives "2minutes", and 0 gives "0seconds".
QString formatDuration(quint32 seconds) {
    const quint32 hours = seconds / 3600;
    const quint32 minutes = (seconds % 3600) / 60;
    const quint32 rest = seconds % 60;
    if (hours >= 1)
        return QString::number(hours) + QStringLiteral("hours");
    if (minutes >= 1)
        return QString::number(minutes) + QStringLiteral("minutes");
    return QString::number(rest) + QStringLiteral("seconds");
}

} // namespace Backup
