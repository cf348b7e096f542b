#include "viewing/JsonLineWriter.h"

#include <QCryptographicHash>

#include <array>

namespace {

// The ASCII characters a JSON string holds as they are: printable, and neither quote nor backslash.
constexpr auto PlainAscii = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x7f; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

} // namespace

void JsonLineWriter::string(const QString& text) {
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
        while (i < size && units[i] < 0x80 && PlainAscii[units[i]])
            *out++ = char(units[i++]);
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
