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
#include <QImage>
#include <QString>

class JsonLineWriter {
  public:
    explicit JsonLineWriter(QIODevice* out) : m_out(out) { m_buffer.reserve(FlushAt + 4096); }
    ~JsonLineWriter() { flush(); }
    JsonLineWriter(const JsonLineWriter&) = delete;
    JsonLineWriter& operator=(const JsonLineWriter&) = delete;

    void beginObject() {
        m_buffer += '{';
        m_first = true;
    }
    // Closes the object and its line.
    void endObject() {
        m_buffer += "}\n";
        if (m_buffer.size() >= FlushAt)
            flush();
    }
    // The key of the next member, with the separator before it when needed.
    void key(const char* name) {
        if (!m_first)
            m_buffer += ", ";
        m_first = false;
        m_buffer += '"';
        m_buffer += name;
        m_buffer += "\": ";
    }
    // A string literal in UTF-8 with quotes, backslashes and control characters escaped.
    void string(const QString& text);
    // A string literal of a plain ASCII text of our own (a key, a category name): nothing to escape.
    void asciiString(const char* text) {
        m_buffer += '"';
        m_buffer += text;
        m_buffer += '"';
    }
    void number(qint64 value) { m_buffer += QByteArray::number(value); }
    // {"size": N, "sha256": "..."}: the bytes are identified, not copied into the dump.
    void bytes(const QByteArray& value);
    // {"width": W, "height": H}, or null for a null picture.
    void picture(const QImage& value);
    // Text that is already JSON.
    void raw(const char* json) { m_buffer += json; }

    // Hands the buffer to the device; false once any write failed.
    bool flush();

  private:
    static constexpr int FlushAt = 1 << 16;

    QIODevice* m_out;
    QByteArray m_buffer;
    bool m_first = true;
    bool m_ok = true;
};
