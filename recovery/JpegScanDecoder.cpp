#include "recovery/JpegScanDecoder.h"

#include "recovery/ByteCursor.h"

#include <algorithm>

namespace recovery {

namespace {

// Reads the entropy-coded bits: FF 00 is a data byte FF; any other FF xx is a marker, where the
// data ends. Bits read past the data count as a failure.
class BitReader {
  public:
    BitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    int bit() {
        if (m_left == 0) {
            if (!nextByte()) {
                m_past = true;
                m_current = 0;
            }
            m_left = 8;
        }
        --m_left;
        return (m_current >> m_left) & 1;
    }
    int bits(int n) {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 1 | bit();
        return v;
    }
    bool past() const { return m_past; }
    // Drops the rest of the current byte; encoders pad with one bits.
    bool align() {
        const bool ones = ((m_current & ((1 << m_left) - 1)) == (1 << m_left) - 1);
        m_left = 0;
        return ones;
    }
    // At a byte boundary: the restart marker RSTn must come next.
    bool restart(int n) {
        if (m_pos + 1 >= m_size || m_data[m_pos] != 0xFF || m_data[m_pos + 1] != 0xD0 + n)
            return false;
        m_pos += 2;
        return true;
    }
    // At a byte boundary: only fill bytes may remain.
    bool atEnd() const {
        for (size_t i = m_pos; i < m_size; ++i)
            if (m_data[i] != 0xFF)
                return false;
        return true;
    }

  private:
    bool nextByte() {
        if (m_pos >= m_size)
            return false;
        const uint8_t b = m_data[m_pos];
        if (b == 0xFF) {
            if (m_pos + 1 < m_size && m_data[m_pos + 1] == 0x00) {
                m_pos += 2;
                m_current = 0xFF;
                return true;
            }
            return false;
        }
        ++m_pos;
        m_current = b;
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    int m_current = 0;
    int m_left = 0;
    bool m_past = false;
};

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
    auto decode = [](BitReader& bits, const Table& t) -> int {
        int32_t code = 0;
        for (int l = 1; l <= 16; ++l) {
            code = code << 1 | bits.bit();
            if (t.maxCode[size_t(l)] >= 0 && code <= t.maxCode[size_t(l)]) {
                const int32_t index = t.valueIndex[size_t(l)] + code - t.minCode[size_t(l)];
                return index >= 0 && size_t(index) < t.values.size() ? t.values[size_t(index)] : -1;
            }
        }
        return -1; // no code of any length: not this table's data
    };
    BitReader bits(data, size);
    int restart = 0;
    for (uint64_t m = 0; m < mcus; ++m) {
        if (m_restartInterval && m > 0 && m % uint64_t(m_restartInterval) == 0) {
            if (!bits.align() || !bits.restart(restart))
                return false;
            restart = (restart + 1) & 7;
        }
        for (size_t s = 0; s < m_scan.size(); ++s) {
            const Table& dc = m_dc[m_scan[s].dc];
            const Table& ac = m_ac[m_scan[s].ac];
            for (int b = 0; b < blocks[s]; ++b) {
                const int t = decode(bits, dc);
                if (t < 0 || t > 16)
                    return false;
                bits.bits(t);
                int k = 1;
                while (k < 64) {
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
                    bits.bits(bitsOf);
                    ++k;
                }
                if (k > 64)
                    return false;
                if (bits.past())
                    return false;
            }
        }
    }
    return bits.align() && !bits.past() && bits.atEnd();
}

} // namespace recovery
