#include "viewing/JsonLineWriter.h"

#include <QCryptographicHash>
#include <QStringView>

void JsonLineWriter::string(const QString& text) {
    static const char hex[] = "0123456789abcdef";
    m_buffer += '"';
    const QChar* chars = text.constData();
    const int size = text.size();
    int i = 0;
    while (i < size) {
        const ushort u = chars[i].unicode();
        if (u >= 0x80) {
            // Non-ASCII runs go through Qt's encoder, which also settles lone surrogates.
            const int start = i;
            while (i < size && chars[i].unicode() >= 0x80)
                ++i;
            m_buffer += QStringView(chars + start, i - start).toUtf8();
            continue;
        }
        ++i;
        if (u == '"' || u == '\\') {
            m_buffer += '\\';
            m_buffer += char(u);
        } else if (u == '\n') {
            m_buffer += "\\n";
        } else if (u == '\r') {
            m_buffer += "\\r";
        } else if (u == '\t') {
            m_buffer += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            m_buffer += "\\u00";
            m_buffer += hex[u >> 4];
            m_buffer += hex[u & 15];
        } else {
            m_buffer += char(u);
        }
    }
    m_buffer += '"';
}

void JsonLineWriter::bytes(const QByteArray& value) {
    m_buffer += "{\"size\": ";
    m_buffer += QByteArray::number(value.size());
    m_buffer += ", \"sha256\": \"";
    m_buffer += QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex();
    m_buffer += "\"}";
}

void JsonLineWriter::picture(const QImage& value) {
    if (value.isNull()) {
        m_buffer += "null";
        return;
    }
    m_buffer += "{\"width\": ";
    m_buffer += QByteArray::number(value.width());
    m_buffer += ", \"height\": ";
    m_buffer += QByteArray::number(value.height());
    m_buffer += '}';
}

bool JsonLineWriter::flush() {
    if (!m_buffer.isEmpty()) {
        if (!m_out || m_out->write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.resize(0); // keeps the reserved capacity
    }
    return m_ok;
}
