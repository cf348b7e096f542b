// Decodes the Huffman-coded scans of a sequential JPEG far enough to tell whether the entropy-
// coded data is whole: every block's codes must exist in the scan's tables, the data must hold
// exactly the frame's blocks, and restart markers must come where the restart interval puts them.
// Bytes of another file inside the scan (a deleted picture read across a foreign cluster) fail
// this almost at once. No pixels are produced.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace recovery {

class JpegScanDecoder {
  public:
    // Takes one marker segment (the bytes after its length field); false when it is malformed.
    bool segment(uint8_t marker, const uint8_t* data, size_t size);
    // Whether the last scan given can be decoded: a sequential Huffman frame, tables present.
    bool canDecode() const;
    // Decodes the entropy-coded data of the last scan (stuffing and restart markers included, up
    // to the marker after it); false when it does not hold exactly the scan's blocks.
    bool decodeScan(const uint8_t* data, size_t size);

    static bool isFrame(uint8_t marker) {
        return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    }

  private:
    struct Table {
        bool present = false;
        std::array<int32_t, 18> maxCode{};
        std::array<int32_t, 17> valueIndex{};
        std::array<int32_t, 17> minCode{};
        std::vector<uint8_t> values;
        // Codes of up to kFastBits bits, looked up by the next kFastBits bits: length (0 for a
        // longer code) and value.
        std::array<uint8_t, 512> fastLength{};
        std::array<uint8_t, 512> fastValue{};
        // AC tables: bits of code and extra bits together when both fit in the nine, else 0.
        std::array<uint8_t, 512> fastTotal{};
    };
    struct Component {
        uint8_t id = 0;
        int h = 1;
        int v = 1;
    };
    struct ScanComponent {
        int component = 0; // index into m_components
        int dc = 0;
        int ac = 0;
    };

    bool m_sequentialHuffman = false;
    int m_width = 0;
    int m_height = 0;
    std::vector<Component> m_components;
    Table m_dc[4];
    Table m_ac[4];
    int m_restartInterval = 0;
    std::vector<ScanComponent> m_scan;
    int m_spectralStart = 0;
    int m_spectralEnd = 63;
};

} // namespace recovery
