#include "viewing/JsonLineWriter.h"

#include <QCryptographicHash>

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The ASCII characters a JSON string holds as they are: printable, and neither quote nor backslash.
constexpr auto PlainAscii = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x7f; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

// Copies the plain ASCII characters at the start of units[0 .. size) as bytes to out and returns how many.
// SSE2 is part of every x86-64 processor: eight characters are checked and narrowed at once, which is what
// a dump of text messages spends most of its writing on.
int copyPlainAscii(const ushort* units, int size, char* out) {
    int i = 0;
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i plainSpan = _mm_set1_epi16(0x7e - 0x20);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        // Outside 0x20..0x7e: the unsigned distance above 0x20 exceeds the span (saturating subtraction).
        const __m128i outside = _mm_subs_epu16(_mm_sub_epi16(chunk, space), plainSpan);
        const __m128i escaped =
            _mm_or_si128(_mm_cmpeq_epi16(chunk, quote), _mm_cmpeq_epi16(chunk, backslash));
        const __m128i plain = _mm_andnot_si128(escaped, _mm_cmpeq_epi16(outside, _mm_setzero_si128()));
        if (_mm_movemask_epi8(plain) != 0xffff)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(chunk, chunk));
    }
#endif
    while (i < size && units[i] < 0x80 && PlainAscii[units[i]]) {
        out[i] = char(units[i]);
        ++i;
    }
    return i;
}

} // namespace

void JsonLineWriter::escapedString(const QString& text) {
    put('"');
    // Slices bound the room made below however long a text a hostile backup joins together; a slice never
    // ends between the two halves of a surrogate pair.
    constexpr int Slice = 1 << 20;
    for (int begin = 0; begin < text.size();) {
        int end = qMin(text.size(), begin + Slice);
        if (end < text.size() && text.at(end - 1).isHighSurrogate())
            ++end;
        appendEscaped(text.constData() + begin, end - begin);
        begin = end;
    }
    put('"');
}

void JsonLineWriter::appendEscaped(const QChar* chars, int size) {
    static const char hex[] = "0123456789abcdef";
    // Room for the worst case (every character a six-byte escape) is made once, the bytes are written
    // straight into it, and the buffer is cut to what was written: no temporary per text.
    char* const start = room(6 * size);
    char* out = start;
    const ushort* const units = reinterpret_cast<const ushort*>(chars);
    for (int i = 0; i < size; ++i) {
        // Most texts are plain ASCII: those characters go out in a tight loop.
        const int plain = copyPlainAscii(units + i, size - i, out);
        i += plain;
        out += plain;
        if (i == size)
            break;
        const char16_t u = units[i];
        if (u < 0x80) {
            *out++ = '\\';
            switch (u) {
            case '"':
            case '\\':
                *out++ = char(u);
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hex[u >> 4];
                *out++ = hex[u & 15];
            }
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(u, chars[++i].unicode());
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            // A lone surrogate is no character; Qt's own encoder makes it a question mark, and so do we.
            *out++ = '?';
        } else {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    m_used += int(out - start);
}

void JsonLineWriter::bytes(const QByteArray& value) {
    put("{\"size\": ");
    put(QByteArray::number(value.size()));
    put(", \"sha256\": \"");
    put(QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex());
    put("\"}");
}

void JsonLineWriter::picture(const QSize& value) {
    if (!value.isValid()) {
        put("null");
        return;
    }
    put("{\"width\": ");
    put(QByteArray::number(value.width()));
    put(", \"height\": ");
    put(QByteArray::number(value.height()));
    put('}');
}

bool JsonLineWriter::flush() {
    if (m_used > 0) {
        if (!m_out || m_out->write(m_buffer.constData(), m_used) != m_used)
            m_ok = false;
        m_used = 0;
    }
    return m_ok;
}
