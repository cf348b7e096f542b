#include "recovery/JpegScanDecoder.h"

#include "recovery/ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace recovery {

namespace {

// Long enough for nearly every code of the usual tables, with its extra bits.
constexpr int kFastBits = 11;

// The next bits of entropy-coded data, most significant first: kept by the decoding loop itself,
// in registers, and topped up by ScanBits.
struct BitWindow {
    uint64_t acc = 0;
    int bits = 0;
};

// The entropy-coded data of a scan, read straight from the fetched bytes one restart interval at
// a time: stuffing is removed on the way, and a restart marker or any other marker ends the
// interval. Bits past the interval's end read as ones, as encoders pad; reading any of them is
// noticed through overrun().
class ScanBits {
  public:
    enum class End { None, Restart, Marker, Bytes };

    ScanBits(const JpegScanDecoder::Fetch& fetch, uint64_t start) : m_fetch(fetch), m_chunkStart(start) {}

    // More than 56 bits in the window afterwards (at least 32 when eight bytes came at once).
    // Whole bytes at once while the next eight hold no 0xFF (no stuffing, no marker): that path is
    // kept small enough to be inlined into the decoding loop.
    BitWindow refill(BitWindow w) {
        if (m_end == End::None && m_n - m_i >= 8) {
            uint64_t word;
            std::memcpy(&word, m_p + m_i, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            word = __builtin_bswap64(word);
#endif
            const uint64_t inverted = ~word; // a 0xFF byte is a zero byte here
            if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) == 0) {
                const int take = (64 - w.bits) / 8; // one to eight bytes
                w.acc |= (take == 8 ? word : word >> (64 - 8 * take)) << (64 - w.bits - 8 * take);
                m_i += size_t(take);
                w.bits += 8 * take;
                return w;
            }
        }
        return refillByBytes(w);
    }
    // Whether more bits were taken than the interval holds: some of the padding is gone.
    bool overrun(BitWindow w) const {
        return w.bits < m_padding;
    }
    // Whether the interval is used up but for less than a byte of padding ones.
    bool onlyPaddingLeft(BitWindow w) {
        if (w.bits < 32)
            w = refill(w);
        // Not at the interval's end yet: 32 bits of it or more are still in the window.
        if (m_end == End::None || overrun(w))
            return false;
        const int left = w.bits - m_padding;
        return left < 8 && (left == 0 || uint32_t(w.acc >> (64 - left)) == (1u << left) - 1);
    }
    End end() const {
        return m_end;
    }
    // Offset of the next byte to load, and whether the window may hold padding past the interval.
    uint64_t nextByte() const {
        return m_chunkStart + m_i;
    }
    bool clean() const {
        return m_end == End::None && m_padding == 0;
    }
    int restart() const {
        return m_restart;
    }
    uint64_t markerAt() const {
        return m_markerAt;
    }
    // Goes on after a restart marker, with an empty window.
    void nextInterval() {
        m_end = End::None;
        m_padding = 0;
    }

  private:
    // Byte by byte, stuffing and markers handled; kept out of the decoding loop.
    __attribute__((noinline)) BitWindow refillByBytes(BitWindow w);
    bool have() {
        if (m_i < m_n)
            return true;
        m_chunkStart += m_n;
        m_i = 0;
        m_n = m_fetch(m_chunkStart, &m_p);
        return m_n > 0;
    }
    // The next byte of the interval without its stuffing, or -1 at its end.
    int next() {
        if (m_end != End::None)
            return -1;
        for (;;) {
            if (!have()) {
                m_end = End::Bytes;
                return -1;
            }
            const uint8_t b = m_p[m_i];
            if (b != 0xFF) {
                ++m_i;
                return b;
            }
            const uint64_t at = m_chunkStart + m_i;
            ++m_i;
            if (!have()) { // a fill byte before the end
                m_end = End::Bytes;
                return -1;
            }
            const uint8_t after = m_p[m_i];
            if (after == 0x00) {
                ++m_i;
                return 0xFF;
            }
            if (after == 0xFF) // a fill byte: the next one may begin the marker
                continue;
            if (after >= 0xD0 && after <= 0xD7) {
                ++m_i;
                m_end = End::Restart;
                m_restart = after - 0xD0;
                return -1;
            }
            m_end = End::Marker;
            m_markerAt = at;
            return -1;
        }
    }
    const JpegScanDecoder::Fetch& m_fetch;
    const uint8_t* m_p = nullptr;
    size_t m_n = 0;
    size_t m_i = 0;
    uint64_t m_chunkStart;
    End m_end = End::None;
    int m_restart = 0;
    uint64_t m_markerAt = 0;
    int m_padding = 0; // bits of padding ones put in the window after the interval's end
};

BitWindow ScanBits::refillByBytes(BitWindow w) {
    while (w.bits <= 56) {
        uint8_t b;
        if (m_i < m_n && m_p[m_i] != 0xFF && m_end == End::None) {
            b = m_p[m_i++];
        } else {
            const int got = next();
            b = got < 0 ? 0xFF : uint8_t(got);
            m_padding += got < 0 ? 8 : 0;
        }
        w.acc |= uint64_t(b) << (56 - w.bits);
        w.bits += 8;
    }
    return w;
}

} // namespace

bool JpegScanDecoder::segment(uint8_t marker, const uint8_t* data, size_t size) {
    ByteCursor c(data, size);
    if (marker == 0xC4) { // DHT: class and id, 16 counts, values
        size_t pos = 0;
        while (pos < size) {
            const uint8_t classId = c.u8(pos);
            const int tableClass = classId >> 4;
            const int id = classId & 15;
            if (tableClass > 1 || id > 3 || !c.has(pos + 1, 16))
                return false;
            Table& t = tableClass == 0 ? m_dc[id] : m_ac[id];
            int total = 0;
            int counts[17] = {};
            for (int l = 1; l <= 16; ++l) {
                counts[l] = c.u8(pos + size_t(l));
                total += counts[l];
            }
            if (total > 256 || !c.has(pos + 17, size_t(total)))
                return false;
            t.values.assign(data + pos + 17, data + pos + 17 + total);
            // Canonical codes, shortest first (the standard's figure C.1 and F.15).
            int32_t code = 0;
            int k = 0;
            for (int l = 1; l <= 16; ++l) {
                t.valueIndex[size_t(l)] = k;
                t.minCode[size_t(l)] = code;
                code += counts[l];
                k += counts[l];
                t.maxCode[size_t(l)] = counts[l] ? code - 1 : -1;
                // More codes than the length allows: no valid table.
                if (code > (1 << l))
                    return false;
                code <<= 1;
            }
            t.maxCode[17] = INT32_MAX;
            t.fastLength.fill(0);
            int symbol = 0;
            int32_t canonical = 0;
            for (int l = 1; l <= 16; ++l) {
                for (int k = 0; k < counts[l]; ++k, ++symbol, ++canonical)
                    if (l <= kFastBits)
                        for (int32_t fill = canonical << (kFastBits - l);
                             fill < (canonical + 1) << (kFastBits - l); ++fill) {
                            t.fastLength[size_t(fill)] = uint8_t(l);
                            t.fastValue[size_t(fill)] = t.values[size_t(symbol)];
                        }
                canonical <<= 1;
            }
            // Codes whose extra bits (for AC codes the size's, for DC codes the value's) fit in
            // the same eleven bits are skipped whole. A DC size above 16 is no size: the slow
            // path rejects it.
            for (size_t look = 0; look < t.fastLength.size(); ++look) {
                const int l = t.fastLength[look];
                const int rs = t.fastValue[look];
                const int extra = tableClass == 0 ? rs : rs & 15;
                const int total = l && extra <= 16 && l + extra <= kFastBits ? l + extra : 0;
                const int advance = (rs & 15) ? (rs >> 4) + 1 : rs >> 4 == 15 ? 16 : 0;
                t.fastStep[look] = total ? uint16_t(total << 8 | advance) : 0;
            }
            // Two AC symbols in one look-up when both, with their extra bits, fit in the eleven:
            // bits of both (times 65536), then each one's advance. The first is never the end of
            // the block; the second may be (advance 0).
            for (size_t look = 0; look < t.fastStep.size() && tableClass == 1; ++look) {
                const int first = t.fastStep[look];
                const int bits1 = first >> 8;
                t.fastPair[look] = 0;
                if (!bits1 || !(first & 0xff))
                    continue;
                const int second = t.fastStep[(look << bits1) & (t.fastStep.size() - 1)];
                const int bits2 = second >> 8;
                if (!bits2 || bits1 + bits2 > kFastBits)
                    continue;
                t.fastPair[look] =
                    uint32_t(bits1 + bits2) << 16 | uint32_t(first & 0xff) << 8 | uint32_t(second & 0xff);
            }
            t.present = true;
            pos += 17 + size_t(total);
        }
        return true;
    }
    if (isFrame(marker)) { // SOF: precision, height, width, components (id, sampling, table)
        const int count = c.u8(5);
        if (count < 1 || count > 4 || size != 6 + 3 * size_t(count))
            return false;
        m_sequentialHuffman = marker == 0xC0 || marker == 0xC1;
        m_height = c.be16(1);
        m_width = c.be16(3);
        if (m_width == 0)
            return false;
        m_components.clear();
        for (int i = 0; i < count; ++i) {
            Component comp;
            comp.id = c.u8(6 + size_t(i) * 3);
            const uint8_t sampling = c.u8(7 + size_t(i) * 3);
            comp.h = sampling >> 4;
            comp.v = sampling & 15;
            if (comp.h < 1 || comp.h > 4 || comp.v < 1 || comp.v > 4)
                return false;
            m_components.push_back(comp);
        }
        return true;
    }
    if (marker == 0xDD) { // DRI
        if (size != 2)
            return false;
        m_restartInterval = c.be16(0);
        return true;
    }
    if (marker == 0xDA) { // SOS: components (id, tables), spectral selection, approximation
        const int count = c.u8(0);
        if (count < 1 || count > 4 || size != 4 + 2 * size_t(count))
            return false;
        m_scan.clear();
        for (int i = 0; i < count; ++i) {
            const uint8_t id = c.u8(1 + size_t(i) * 2);
            const uint8_t tables = c.u8(2 + size_t(i) * 2);
            auto it = std::find_if(m_components.begin(), m_components.end(),
                                   [&](const Component& comp) { return comp.id == id; });
            if (it == m_components.end() || (tables >> 4) > 3 || (tables & 15) > 3)
                return false;
            m_scan.push_back({int(it - m_components.begin()), tables >> 4, tables & 15});
        }
        m_spectralStart = c.u8(1 + 2 * size_t(count));
        m_spectralEnd = c.u8(2 + 2 * size_t(count));
        return true;
    }
    return true;
}

int JpegScanDecoder::symbolAt(const Table& t, uint64_t window) {
    const uint32_t look = uint32_t(window >> (64 - kFastBits));
    if (t.fastLength[look])
        return t.fastValue[look] << 8 | t.fastLength[look];
    const uint32_t code16 = uint32_t(window >> 48);
    for (int l = kFastBits + 1; l <= 16; ++l) {
        const int32_t code = int32_t(code16 >> (16 - l));
        if (t.maxCode[size_t(l)] >= 0 && code <= t.maxCode[size_t(l)]) {
            const int32_t index = t.valueIndex[size_t(l)] + code - t.minCode[size_t(l)];
            return index >= 0 && size_t(index) < t.values.size() ? t.values[size_t(index)] << 8 | l : -1;
        }
    }
    return -1; // no code of any length: not this table's data
}

bool JpegScanDecoder::canDecode() const {
    if (!m_sequentialHuffman || m_height == 0 || m_scan.empty() || m_spectralStart != 0 ||
        m_spectralEnd != 63)
        return false;
    for (const ScanComponent& s : m_scan)
        if (!m_dc[s.dc].present || !m_ac[s.ac].present)
            return false;
    return true;
}

bool JpegScanDecoder::decodeScan(const uint8_t* data, size_t size) {
    if (!canDecode())
        return true;
    const Fetch whole = [data, size](uint64_t offset, const uint8_t** out) -> size_t {
        if (offset >= size)
            return 0;
        *out = data + offset;
        return size - size_t(offset);
    };
    uint64_t end = 0;
    return decode(whole, 0, Ending::Bytes, &end);
}

bool JpegScanDecoder::decodeScan(const Fetch& fetch, uint64_t start, uint64_t* end) {
    return canDecode() && decode(fetch, start, Ending::Marker, end);
}

bool JpegScanDecoder::decodeScan(const Fetch& fetch, uint64_t start, uint64_t* end,
                                 std::vector<Resume>* points, uint64_t* failedAt) {
    return canDecode() && decode(fetch, start, Ending::Marker, end, nullptr, points, 0, failedAt);
}

JpegScanDecoder::Outcome JpegScanDecoder::decodeFrom(const Fetch& fetch, const Resume& from, uint64_t until,
                                                     uint64_t* end) {
    bool reached = false;
    if (!canDecode())
        return Outcome::Failed;
    const bool ended =
        decode(fetch, from.next, Ending::Marker, end, &from, nullptr, until, nullptr, &reached);
    return reached ? Outcome::Reached : ended ? Outcome::Ended : Outcome::Failed;
}

bool JpegScanDecoder::decode(const Fetch& fetch, uint64_t start, Ending wanted, uint64_t* end,
                             const Resume* from, std::vector<Resume>* points, uint64_t until,
                             uint64_t* failedAt, bool* reached) {
    int hMax = 1, vMax = 1;
    for (const Component& comp : m_components) {
        hMax = std::max(hMax, comp.h);
        vMax = std::max(vMax, comp.v);
    }
    // Blocks per MCU for each scan component, and the number of MCUs. A frame claiming more
    // blocks than the data has bits fails soon: each block takes two codes of one bit at least.
    uint64_t mcus;
    int blocks[4] = {};
    if (m_scan.size() == 1) {
        const Component& comp = m_components[size_t(m_scan[0].component)];
        const uint64_t w = (uint64_t(m_width) * comp.h + hMax - 1) / hMax;
        const uint64_t h = (uint64_t(m_height) * comp.v + vMax - 1) / vMax;
        mcus = ((w + 7) / 8) * ((h + 7) / 8);
        blocks[0] = 1;
    } else {
        mcus = ((uint64_t(m_width) + 8 * hMax - 1) / (8 * hMax)) *
               ((uint64_t(m_height) + 8 * vMax - 1) / (8 * vMax));
        for (size_t s = 0; s < m_scan.size(); ++s)
            blocks[s] =
                m_components[size_t(m_scan[s].component)].h * m_components[size_t(m_scan[s].component)].v;
    }
    ScanBits bits(fetch, start);
    // Where the bits ran out, for a caller that looks for the bytes that broke the scan.
    struct NoteStop {
        const ScanBits& bits;
        uint64_t* at;
        ~NoteStop() {
            if (at)
                *at = bits.nextByte();
        }
    } noteStop{bits, failedAt};
    // The window as two plain locals, so that the compiler keeps them in registers: held in a
    // struct that the refill takes and gives back, they went through memory on every symbol.
    uint64_t acc = from ? from->window : 0;
    int avail = from ? from->bits : 0;
    const auto window = [&]() __attribute__((always_inline)) {
        return BitWindow{acc, avail};
    };
    // At least 32 bits are in the window after a peek; skips of up to 32 bits in all may follow
    // without another.
    auto peek = [&](int n) __attribute__((always_inline)) {
        if (avail < 32) {
            const BitWindow refilled = bits.refill(window());
            acc = refilled.acc;
            avail = refilled.bits;
        }
        return uint32_t(acc >> (64 - n));
    };
    auto skip = [&](int n) __attribute__((always_inline)) {
        acc <<= n;
        avail -= n;
    };
    // The next symbol of table t, its code skipped; -1 when no code of t begins the window. A pure
    // look-up of the window's value, so that acc and avail need no address.
    auto decodeSymbol = [&](const Table& t) __attribute__((always_inline))->int {
        peek(16);
        const int coded = symbolAt(t, acc);
        if (coded < 0)
            return -1;
        skip(coded & 0xff);
        return coded >> 8;
    };
    // Each restart interval holds restartInterval MCUs, the last one the rest.
    const uint64_t perInterval = m_restartInterval ? uint64_t(m_restartInterval) : mcus;
    if (perInterval == 0)
        return false;
    int expectedRestart = from ? from->expectedRestart : 0;
    uint64_t m = from ? std::min(from->mcu, mcus) : 0;
    uint64_t lastPoint = 0;
    for (;;) {
        // The interval m lies in (a resumed decoding may start inside one).
        const uint64_t last = std::min(mcus, (m / perInterval + 1) * perInterval);
        for (; m < last; ++m) {
            if ((points || until) && bits.clean()) {
                const uint64_t next = bits.nextByte();
                if (until && next > until) {
                    *reached = true;
                    return false;
                }
                if (points && (points->empty() || next >= lastPoint + 256)) {
                    points->push_back({next, acc, avail, m, expectedRestart});
                    lastPoint = next;
                }
            }
            for (size_t s = 0; s < m_scan.size(); ++s) {
                const Table& dc = m_dc[m_scan[s].dc];
                const Table& ac = m_ac[m_scan[s].ac];
                const uint16_t* const acStep = ac.fastStep.data();
                const uint32_t* const acPair = ac.fastPair.data();
                for (int b = 0; b < blocks[s]; ++b) {
                    if (const uint32_t step = dc.fastStep[peek(kFastBits)]) {
                        skip(int(step >> 8));
                    } else {
                        const int t = decodeSymbol(dc);
                        if (t < 0 || t > 16)
                            return false;
                        skip(t);
                    }
                    int k = 1;
                    while (k < 64) {
                        const uint32_t look = peek(kFastBits);
                        // Two symbols at once, unless the first fills the block (the next bits then
                        // begin the next block, with its DC table).
                        if (const uint32_t pair = acPair[look]) {
                            const int first = int(pair >> 8 & 0xff);
                            if (k + first < 64) {
                                skip(int(pair >> 16));
                                k += first;
                                const int second = int(pair & 0xff);
                                if (second == 0)
                                    break; // end of block
                                k += second;
                                if (k > 64)
                                    return false;
                                continue;
                            }
                        }
                        if (const uint32_t step = acStep[look]) {
                            skip(int(step >> 8));
                            const int advance = int(step & 0xff);
                            if (advance == 0)
                                break; // end of block
                            k += advance;
                            if (k > 64)
                                return false;
                            continue;
                        }
                        const int rs = decodeSymbol(ac);
                        if (rs < 0)
                            return false;
                        const int run = rs >> 4;
                        const int bitsOf = rs & 15;
                        if (bitsOf == 0) {
                            if (run != 15)
                                break; // end of block
                            k += 16;   // sixteen zeros
                            continue;
                        }
                        k += run;
                        if (k > 63)
                            return false;
                        skip(bitsOf);
                        ++k;
                    }
                    if (k > 64 || bits.overrun(window()))
                        return false;
                }
            }
        }
        // What is left of the interval is padding: less than a byte, all ones.
        if (!bits.onlyPaddingLeft(window()))
            return false;
        if (m == mcus)
            break;
        // More MCUs: the next restart marker, in its turn, begins the next interval.
        if (bits.end() != ScanBits::End::Restart || bits.restart() != expectedRestart)
            return false;
        expectedRestart = (expectedRestart + 1) & 7;
        bits.nextInterval();
        acc = 0;
        avail = 0;
    }
    if (wanted == Ending::Bytes)
        return bits.end() == ScanBits::End::Bytes;
    if (bits.end() != ScanBits::End::Marker)
        return false;
    *end = bits.markerAt();
    return true;
}

} // namespace recovery
