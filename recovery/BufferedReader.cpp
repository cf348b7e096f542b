/*
 * Implements the windowed reader. Every small read goes through window(), which serves bytes from
 * one buffer when they lie wholly inside it and otherwise refills the buffer from the requested
 * offset. The buffer starts at 16 KiB and grows fourfold with each refill up to kWindow. Offsets
 * are relative to base and bounded by the clamped limit. Overrun stays set until clearOverrun;
 * cancellation stays set for good once keepGoing returns false.
 */
#include "recovery/BufferedReader.h"

#include "recovery/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace recovery {

namespace {
constexpr size_t kWindow = 1 << 20;
constexpr size_t kFirstWindow = 16 << 10;
} // namespace

// The limit is clamped to what the source holds past base: size 1000, base 900 and limit 500 give
// 100. A base at or past the end gives 0, so every read overruns.
BufferedReader::BufferedReader(const ByteSource& source, uint64_t base, uint64_t limit)
    : m_source(source), m_base(base), m_limit(0) {
    const uint64_t size = source.size();
    if (base < size)
        m_limit = std::min(limit, size - base);
}

const uint8_t* BufferedReader::window(uint64_t offset, size_t n) {
    // Written as n > m_limit - offset so that offset + n cannot overflow; requests larger than
    // kWindow are refused here, and read() takes them on its own path.
    if (offset > m_limit || n > m_limit - offset || n > kWindow) {
        m_overrun = true;
        return nullptr;
    }
    if (offset < m_bufferStart || offset + n > m_bufferStart + m_bufferLength) {
        // keepGoing is asked only when the source must be read, so bytes already buffered are
        // still served after a stop.
        if (m_cancelled || (m_keepGoing && !m_keepGoing())) {
            m_cancelled = true;
            m_overrun = true;
            return nullptr;
        }
        // Start small: most candidates are rejected after a few header bytes.
        const size_t grow = m_buffer.empty() ? kFirstWindow : std::min(kWindow, m_buffer.size() * 4);
        // Sizes run 16 KiB, 64 KiB, 256 KiB, then 1 MiB for good, never below n.
        m_buffer.resize(std::max(grow, n));
        // The fill never passes m_limit, so a short source read (end or error) shows as fewer
        // bytes than n below.
        const size_t want = size_t(std::min<uint64_t>(m_buffer.size(), m_limit - offset));
        m_bufferStart = offset;
        m_bufferLength = m_source.readAt(m_base + offset, m_buffer.data(), want);
        if (n > m_bufferLength) {
            m_overrun = true;
            return nullptr;
        }
    }
    return m_buffer.data() + (offset - m_bufferStart);
}

bool BufferedReader::read(uint64_t offset, void* buffer, size_t n) {
    if (n <= kWindow) {
        const uint8_t* p = window(offset, n);
        if (!p) {
            std::memset(buffer, 0, n);
            return false;
        }
        std::memcpy(buffer, p, n);
        return true;
    }
    // Larger reads bypass the buffer; on this path a short source read gives false without setting
    // the overrun flag.
    if (offset > m_limit || n > m_limit - offset) {
        m_overrun = true;
        std::memset(buffer, 0, n);
        return false;
    }
    if (m_cancelled || (m_keepGoing && !m_keepGoing())) {
        m_cancelled = true;
        m_overrun = true;
        std::memset(buffer, 0, n);
        return false;
    }
    return m_source.readAt(m_base + offset, buffer, n) == n;
}

size_t BufferedReader::span(uint64_t offset, size_t n, const uint8_t** data) {
    if (offset >= m_limit)
        return 0;
    // Example: with [0, 16384) buffered, span(16000, 1000) gives the 384 buffered bytes and reads
    // nothing.
    n = size_t(std::min<uint64_t>({uint64_t(n), m_limit - offset, uint64_t(kWindow)}));
    // Bytes already in the window are given as they are, however few: no read again.
    if (offset >= m_bufferStart && offset < m_bufferStart + m_bufferLength) {
        *data = m_buffer.data() + (offset - m_bufferStart);
        return std::min(n, size_t(m_bufferStart + m_bufferLength - offset));
    }
    const uint8_t* p = window(offset, n);
    if (!p)
        return 0;
    *data = p;
    return n;
}

uint8_t BufferedReader::u8(uint64_t offset) {
    const uint8_t* p = window(offset, 1);
    return p ? p[0] : 0;
}
uint16_t BufferedReader::le16(uint64_t offset) {
    const uint8_t* p = window(offset, 2);
    return p ? uint16_t(p[0] | p[1] << 8) : 0;
}
uint32_t BufferedReader::le32(uint64_t offset) {
    const uint8_t* p = window(offset, 4);
    return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
}
uint64_t BufferedReader::le64(uint64_t offset) {
    // Two 4-byte reads, either of which may refill the window; be64 works the same way.
    return uint64_t(le32(offset)) | uint64_t(le32(offset + 4)) << 32;
}
uint16_t BufferedReader::be16(uint64_t offset) {
    const uint8_t* p = window(offset, 2);
    return p ? uint16_t(p[0] << 8 | p[1]) : 0;
}
uint32_t BufferedReader::be32(uint64_t offset) {
    const uint8_t* p = window(offset, 4);
    return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]) : 0;
}
uint64_t BufferedReader::be64(uint64_t offset) {
    return uint64_t(be32(offset)) << 32 | be32(offset + 4);
}

bool BufferedReader::matches(uint64_t offset, const void* text, size_t n) {
    const uint8_t* p = window(offset, n);
    return p && std::memcmp(p, text, n) == 0;
}

uint64_t BufferedReader::find(const void* pattern, size_t n, uint64_t from, uint64_t to) {
    to = std::min(to, m_limit);
    // Patterns are limited to 1 to 4096 bytes, and to is clamped to the reader's limit.
    if (n == 0 || n > 4096)
        return npos;
    const auto* pat = static_cast<const uint8_t*>(pattern);
    uint64_t at = from;
    while (at < to && to - at >= n) {
        // Chunks overlap by n - 1 bytes so a pattern across two chunks is still seen.
        const size_t chunk = size_t(std::min<uint64_t>(kWindow, m_limit - at));
        const uint8_t* p = window(at, chunk);
        if (!p || chunk < n)
            return npos;
        // Each window is searched only as far as a match could start before to, plus the n - 1
        // bytes such a match needs. The next window starts n - 1 bytes before this one's end, e.g.
        // at 1048573 after [0, 1048576) for n = 4.
        const size_t span = size_t(std::min<uint64_t>(chunk, to - at + n - 1));
        const uint8_t* hit = static_cast<const uint8_t*>(memmem(p, span, pat, n));
        if (hit) {
            const uint64_t pos = at + uint64_t(hit - p);
            // A match counts only when it starts before to.
            return pos + n <= to + n - 1 && pos < to ? pos : npos;
        }
        if (span < n)
            return npos;
        at += span - (n - 1);
    }
    return npos;
}

} // namespace recovery
