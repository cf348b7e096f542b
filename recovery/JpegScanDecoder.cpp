#include "recovery/JpegScanDecoder.h"

#include "recovery/ByteCursor.h"

#include <algorithm>

namespace recovery {

namespace {

constexpr int kFastBits = 9;

// The entropy-coded data of one restart interval with the stuffing removed, read most significant
// bit first through a 64-bit window. Bits past the data read as ones, as encoders pad; reading
// any of them is noticed through consumed().
class BitStream {
  public:
    BitStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // At least 32 bits are in the window after a peek; skips of up to 32 bits in all may follow
    // without another.
    uint32_t peek(int n) {
        if (m_bits < 32)
            fill();
        return uint32_t(m_acc >> (64 - n));
    }
    void skip(int n) {
        m_acc <<= n;
        m_bits -= n;
        m_consumed += uint64_t(n);
    }
    uint64_t consumed() const { return m_consumed; }
    uint64_t total() const { return uint64_t(m_size) * 8; }

  private:
    void fill() {
        while (m_bits <= 56) {
            const uint8_t b = m_pos < m_size ? m_data[m_pos] : 0xFF;
            ++m_pos;
            m_acc |= uint64_t(b) << (56 - m_bits);
            m_bits += 8;
        }
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    uint64_t m_acc = 0;
    int m_bits = 0;
    uint64_t m_consumed = 0;
};

// Splits entropy-coded data at its restart markers and removes the stuffing; false when a marker
// other than a restart marker (in order) appears inside.
bool destuff(const uint8_t* data, size_t size, std::vector<std::vector<uint8_t>>* intervals) {
    intervals->assign(1, {});
    intervals->back().reserve(size);
    int expected = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b != 0xFF) {
            intervals->back().push_back(b);
            continue;
        }
        if (i + 1 >= size)
            break; // a fill byte before the marker that ends the scan
        const uint8_t next = data[i + 1];
        if (next == 0x00) {
            intervals->back().push_back(0xFF);
            ++i;
        } else if (next >= 0xD0 && next <= 0xD7) {
            if (next - 0xD0 != expected)
                return false;
            expected = (expected + 1) & 7;
            intervals->emplace_back();
            ++i;
        } else if (next != 0xFF) {
            return false;
        }
    }
    return true;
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
            // For AC tables: codes whose extra bits fit in the same nine bits are skipped whole.
            for (size_t look = 0; look < t.fastLength.size(); ++look) {
                const int l = t.fastLength[look];
                const int extra = t.fastValue[look] & 15;
                t.fastTotal[look] = l && l + extra <= kFastBits ? uint8_t(l + extra) : 0;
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
    int hMax = 1, vMax = 1;
    for (const Component& comp : m_components) {
        hMax = std::max(hMax, comp.h);
        vMax = std::max(vMax, comp.v);
    }
    // Blocks per MCU for each scan component, and the number of MCUs.
    uint64_t mcus;
    std::vector<int> blocks;
    if (m_scan.size() == 1) {
        const Component& comp = m_components[size_t(m_scan[0].component)];
        const uint64_t w = (uint64_t(m_width) * comp.h + hMax - 1) / hMax;
        const uint64_t h = (uint64_t(m_height) * comp.v + vMax - 1) / vMax;
        mcus = ((w + 7) / 8) * ((h + 7) / 8);
        blocks.push_back(1);
    } else {
        mcus = ((uint64_t(m_width) + 8 * hMax - 1) / (8 * hMax)) *
               ((uint64_t(m_height) + 8 * vMax - 1) / (8 * vMax));
        for (const ScanComponent& s : m_scan)
            blocks.push_back(m_components[size_t(s.component)].h * m_components[size_t(s.component)].v);
    }
    // The data cannot hold more blocks than it has bits (each block takes two codes of one bit
    // at least): a frame claiming more is no match for this data.
    if (mcus > uint64_t(size) * 8 + 1)
        return false;
    auto decode = [](BitStream& bits, const Table& t) -> int {
        const uint32_t look = bits.peek(kFastBits);
        if (t.fastLength[look]) {
            bits.skip(t.fastLength[look]);
            return t.fastValue[look];
        }
        const uint32_t code16 = bits.peek(16);
        for (int l = kFastBits + 1; l <= 16; ++l) {
            const int32_t code = int32_t(code16 >> (16 - l));
            if (t.maxCode[size_t(l)] >= 0 && code <= t.maxCode[size_t(l)]) {
                bits.skip(l);
                const int32_t index = t.valueIndex[size_t(l)] + code - t.minCode[size_t(l)];
                return index >= 0 && size_t(index) < t.values.size() ? t.values[size_t(index)] : -1;
            }
        }
        return -1; // no code of any length: not this table's data
    };
    std::vector<std::vector<uint8_t>> intervals;
    if (!destuff(data, size, &intervals))
        return false;
    // Each restart interval holds restartInterval MCUs, the last one the rest.
    const uint64_t perInterval = m_restartInterval ? uint64_t(m_restartInterval) : mcus;
    if (perInterval == 0 || intervals.size() != (mcus + perInterval - 1) / perInterval)
        return false;
    uint64_t m = 0;
    for (const std::vector<uint8_t>& interval : intervals) {
        BitStream bits(interval.data(), interval.size());
        const uint64_t last = std::min(mcus, m + perInterval);
        for (; m < last; ++m) {
            for (size_t s = 0; s < m_scan.size(); ++s) {
                const Table& dc = m_dc[m_scan[s].dc];
                const Table& ac = m_ac[m_scan[s].ac];
                for (int b = 0; b < blocks[s]; ++b) {
                    const int t = decode(bits, dc);
                    if (t < 0 || t > 16)
                        return false;
                    bits.skip(t);
                    int k = 1;
                    while (k < 64) {
                        const uint32_t look = bits.peek(kFastBits);
                        if (ac.fastTotal[look]) {
                            const int rs = ac.fastValue[look];
                            bits.skip(ac.fastTotal[look]);
                            if ((rs & 15) == 0) {
                                if (rs >> 4 != 15)
                                    break; // end of block
                                k += 16;
                                continue;
                            }
                            k += (rs >> 4) + 1;
                            if (k > 64)
                                return false;
                            continue;
                        }
                        const int rs = decode(bits, ac);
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
                        bits.skip(bitsOf);
                        ++k;
                    }
                    if (k > 64 || bits.consumed() > bits.total())
                        return false;
                }
            }
        }
        // What is left of the interval is padding: less than a byte, all ones.
        const uint64_t left = bits.total() - bits.consumed();
        if (left >= 8 || (left > 0 && bits.peek(int(left)) != (1u << left) - 1))
            return false;
    }
    return true;
}

} // namespace recovery
