// Bytes held in memory as a byte source: fixtures, fuzzing, and anything already read.
#pragma once

#include "recovery/ByteSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace recovery {

// Holds its own copy of the bytes in a vector, moved in or copied from a pointer and size; readAt
// copies up to length bytes from offset, fewer near the end, and returns 0 at or past the end.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    MemorySource(const void* data, size_t size)
        : m_bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

    uint64_t size() const override { return m_bytes.size(); }
    size_t readAt(uint64_t offset, void* buffer, size_t length) const override {
        if (offset >= m_bytes.size())
            return 0;
        const size_t n = std::min<size_t>(length, size_t(m_bytes.size() - offset));
        std::memcpy(buffer, m_bytes.data() + offset, n);
        return n;
    }

  private:
    std::vector<uint8_t> m_bytes;
};

} // namespace recovery
