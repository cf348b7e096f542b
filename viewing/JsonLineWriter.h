// Writes JSON objects, one per line, straight into a buffer that goes to a device in large pieces, so a
// dump of hundreds of thousands of records builds no temporary text per field or per record.
//
//     JsonLineWriter json(&out);
//     json.beginObject();
//     json.key("name");
//     json.string(node.name);
//     json.endObject(); // "}\n"
//     json.flush();     // false when a write to the device failed
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>

#include <cstring>

class JsonLineWriter {
  public:
    explicit JsonLineWriter(QIODevice* out)
        : m_out(out), m_buffer(FlushAt + 4096, Qt::Uninitialized), m_data(m_buffer.data()),
          m_capacity(m_buffer.size()) {}
    ~JsonLineWriter() { flush(); }
    JsonLineWriter(const JsonLineWriter&) = delete;
    JsonLineWriter& operator=(const JsonLineWriter&) = delete;

    void beginObject() {
        put('{');
        m_first = true;
    }
    // Closes the object and its line.
    void endObject() {
        put("}\n", 2);
        if (m_used >= FlushAt)
            flush();
    }
    // The key of the next member, with the separator before it when needed.
    void key(const char* name) {
        if (!m_first)
            put(", ", 2);
        m_first = false;
        put('"');
        put(name);
        put("\": ", 3);
    }
    // A string literal in UTF-8 with quotes, backslashes and control characters escaped. Short plain
    // ASCII texts (numbers, types, states: most of a message's fields) are copied here, inline.
    void string(const QString& text) {
        const int size = text.size();
        if (size <= ShortText) {
            const ushort* units = reinterpret_cast<const ushort*>(text.constData());
            char* const out = room(size + 2);
            int i = 0;
            for (; i < size; ++i) {
                const ushort u = units[i];
                if (u < 0x20 || u > 0x7e || u == '"' || u == '\\')
                    break;
                out[i + 1] = char(u);
            }
            if (i == size) {
                out[0] = '"';
                out[size + 1] = '"';
                m_used += size + 2;
                return;
            }
        }
        escapedString(text);
    }
    // A string literal of a plain ASCII text of our own (a key, a category name): nothing to escape.
    void asciiString(const char* text) { asciiString(text, int(std::strlen(text))); }
    void asciiString(const char* text, int length) {
        char* out = room(length + 2);
        *out = '"';
        std::memcpy(out + 1, text, size_t(length));
        out[length + 1] = '"';
        m_used += length + 2;
    }
    void number(qint64 value) { put(QByteArray::number(value)); }
    void boolean(bool value) { put(value ? "true" : "false"); }
    // {"size": N, "sha256": "..."}: the bytes are identified, not copied into the dump.
    void bytes(const QByteArray& value);
    // {"width": W, "height": H}, or null for a null picture.
    void picture(const QSize& value);
    // Text that is already JSON.
    void raw(const char* json) { put(json); }
    void raw(const QByteArray& json) { put(json); }

    // Hands the buffer to the device; false once any write failed.
    bool flush();

  private:
    // Makes room for n more bytes and returns where they go. The buffer's address and size are kept
    // beside it: a dump puts a few dozen pieces per record, each of which would otherwise ask the array.
    char* room(int n) {
        if (m_capacity - m_used < n) {
            m_buffer.resize(qMax(m_capacity * 2, m_used + n));
            m_data = m_buffer.data();
            m_capacity = m_buffer.size();
        }
        return m_data + m_used;
    }
    void put(char c) { *room(1) = c, ++m_used; }
    void put(const char* text, int n) {
        std::memcpy(room(n), text, size_t(n));
        m_used += n;
    }
    void put(const char* text) { put(text, int(std::strlen(text))); }
    void put(const QByteArray& bytes) { put(bytes.constData(), bytes.size()); }
    // The UTF-8 of size characters with JSON's escapes, without quotes.
    void appendEscaped(const QChar* chars, int size);
    void escapedString(const QString& text);
    static constexpr int ShortText = 24;

    static constexpr int FlushAt = 1 << 16;

    QIODevice* m_out;
    // Bytes 0 .. m_used - 1 are waiting for the device; the rest is room.
    QByteArray m_buffer;
    char* m_data;
    int m_capacity;
    int m_used = 0;
    bool m_first = true;
    bool m_ok = true;
};
