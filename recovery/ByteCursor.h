// Bounds-checked little- and big-endian reads from a byte view. Past the end a read yields zero
// bytes and marks the cursor as overrun, so a decoder can check once at the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recovery {

class ByteCursor {
  public:
    ByteCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t size() const { return m_size; }
    bool overrun() const { return m_overrun; }
    bool has(size_t offset, size_t length) const { return offset <= m_size && length <= m_size - offset; }

    uint8_t u8(size_t offset) {
        if (offset >= m_size) {
            m_overrun = true;
            return 0;
        }
        return m_data[offset];
    }
    uint16_t le16(size_t offset) { return uint16_t(u8(offset) | u8(offset + 1) << 8); }
    uint32_t le32(size_t offset) { return uint32_t(le16(offset)) | uint32_t(le16(offset + 2)) << 16; }
    uint64_t le64(size_t offset) { return uint64_t(le32(offset)) | uint64_t(le32(offset + 4)) << 32; }
    uint16_t be16(size_t offset) { return uint16_t(u8(offset) << 8 | u8(offset + 1)); }
    uint32_t be32(size_t offset) { return uint32_t(be16(offset)) << 16 | be16(offset + 2); }
    uint64_t be64(size_t offset) { return uint64_t(be32(offset)) << 32 | be32(offset + 4); }
    // True when the bytes at offset equal text (length bytes); false past the end.
    bool matches(size_t offset, const void* text, size_t length) const;

  private:
    const uint8_t* m_data;
    size_t m_size;
    bool m_overrun = false;
};

inline bool ByteCursor::matches(size_t offset, const void* text, size_t length) const {
    if (!has(offset, length))
        return false;
    const auto* t = static_cast<const uint8_t*>(text);
    for (size_t i = 0; i < length; ++i)
        if (m_data[offset + i] != t[i])
            return false;
    return true;
}

} // namespace recovery
