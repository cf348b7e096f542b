// Turning backup bytes into integers, texts, sizes and durations.
#pragma once

#include "backup/ByteCursor.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Backup {

// The historic integer rule: bytes printed as lowercase hex digits, groups reversed for little-endian,
// then converted digit by digit. The reader decodes integers directly (readUIntLE), which gives the same
// value for every byte string; these stay as the reference the tests hold the direct decoding against.
QString readBytesAsHex(const ByteCursor& bytes, qint64 offset, int n);
QString reverseBytePairs(const QString& hex, int digits);
quint32 hexToUInt(const QString& hex, int digits);

// Unsigned little-endian value of n (1 to 4) bytes at offset; bytes past the end read as zero.
quint32 readUIntLE(const ByteCursor& bytes, qint64 offset, int n);

// Decodes text bytes up to the first NUL byte: UTF-8 when they are valid UTF-8, otherwise Windows-1252
// (older handsets stored that), so no replacement characters appear.
QString decodeText(const char* data, qsizetype size);
inline QString decodeText(const QByteArray& data) {
    return decodeText(data.constData(), data.size());
}

// Whether size bytes are well-formed UTF-8 (plain ASCII is).
bool isValidUtf8(const char* data, qsizetype size);

// UTF-16 big-endian text up to the first NUL character (an odd last byte is dropped). A surrogate that
// is not half of a pair becomes U+FFFD, so the text stays valid UTF-16 and encodes without loss.
QString decodeUtf16BE(const char* data, qsizetype size);

// GSM 03.38 default-alphabet text, one septet per byte, escapes to the extension table included. Trailing
// zero bytes are padding, not '@'. Empty when a byte is 0x80 or more (the bytes are no septets).
bool isGsmSeptets(const char* data, qsizetype size);
QString decodeGsm7(const char* data, qsizetype size);

// The text of a high-bit text field (type t + 0x80): one NUL byte, then UTF-8 up to the next NUL byte,
// then stripHtml. Invalid UTF-8 gives U+FFFD; the Windows-1252 fallback of plain fields does not apply.
QString readUtf8FieldText(const char* data, qsizetype size);

// The field text rule: decodeText, then stripHtml. A field of length 0 gives the empty string.
QString readFieldText(const char* data, qsizetype size);
inline QString readFieldText(const QByteArray& data) {
    return readFieldText(data.constData(), data.size());
}

QString stripHtml(const QString& text);
QString formatSize(quint64 bytes);
QString formatDuration(quint32 seconds);

} // namespace Backup
