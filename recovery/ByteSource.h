// Random access to untrusted bytes: a disk, a partition window, a file being carved or checked.
// Reads past the end yield fewer bytes (never an error the caller can miss), so every parser built
// on it stays inside what exists.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recovery {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Number of bytes that exist.
    virtual uint64_t size() const = 0;
    // Copies up to length bytes at offset into buffer and returns how many were copied; fewer than
    // asked only at the end or on a read error.
    virtual size_t readAt(uint64_t offset, void* buffer, size_t length) const = 0;
};

} // namespace recovery
