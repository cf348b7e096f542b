// Reads a byte source through a window buffer, for parsers that hop through a file's structure
// with many small reads. Past the end every read yields zeros and marks the reader as overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace recovery {

class ByteSource;

class BufferedReader {
  public:
    static constexpr uint64_t npos = UINT64_MAX;

    // Looks at source from base on, at most limit bytes.
    BufferedReader(const ByteSource& source, uint64_t base, uint64_t limit);

    uint64_t size() const { return m_limit; }
    // Asked before each read from the source; false makes every further read fail, so that a
    // long search (a false signature on a slow card) ends soon after a stop request.
    void setKeepGoing(std::function<bool()> keepGoing) { m_keepGoing = std::move(keepGoing); }
    bool overrun() const { return m_overrun; }
    void clearOverrun() { m_overrun = false; }
    // Copies n bytes at offset; false (and zeros) when they do not all exist.
    bool read(uint64_t offset, void* buffer, size_t n);
    uint8_t u8(uint64_t offset);
    uint16_t le16(uint64_t offset);
    uint32_t le32(uint64_t offset);
    uint64_t le64(uint64_t offset);
    uint16_t be16(uint64_t offset);
    uint32_t be32(uint64_t offset);
    uint64_t be64(uint64_t offset);
    bool matches(uint64_t offset, const void* text, size_t n);
    // Points *data at up to n of the bytes from offset on, inside the window, without copying;
    // returns how many (0 at the end or when they cannot be read). Valid until the next call.
    size_t span(uint64_t offset, size_t n, const uint8_t** data);
    // First offset in [from, to) where pattern starts, or npos.
    uint64_t find(const void* pattern, size_t n, uint64_t from, uint64_t to);

  private:
    const uint8_t* window(uint64_t offset, size_t n);

    const ByteSource& m_source;
    uint64_t m_base;
    uint64_t m_limit;
    std::vector<uint8_t> m_buffer;
    uint64_t m_bufferStart = 0;
    size_t m_bufferLength = 0;
    bool m_overrun = false;
    bool m_cancelled = false;
    std::function<bool()> m_keepGoing;
};

} // namespace recovery
