// Decodes the Huffman-coded scans of a sequential JPEG far enough to tell whether the entropy-
// coded data is whole: every block's codes must exist in the scan's tables, the data must hold
// exactly the frame's blocks, and restart markers must come where the restart interval puts them.
// Bytes of another file inside the scan (a deleted picture read across a foreign cluster) fail
// this almost at once. No pixels are produced.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace recovery {

class JpegScanDecoder {
  public:
    // Takes one marker segment (the bytes after its length field); false when it is malformed.
    bool segment(uint8_t marker, const uint8_t* data, size_t size);
    // Whether the last scan given can be decoded: a sequential Huffman frame, tables present.
    bool canDecode() const;
    // Gives the bytes from offset on: points *data at them and returns how many (0 at the end).
    using Fetch = std::function<size_t(uint64_t offset, const uint8_t** data)>;
    // Decodes the entropy-coded data of the last scan (stuffing and restart markers included, up
    // to the marker after it); false when it does not hold exactly the scan's blocks.
    bool decodeScan(const uint8_t* data, size_t size);
    // The same straight from fetch's bytes, from start on, in one pass without copies: the data
    // ends at the first marker that is neither stuffing nor a restart, whose offset goes to *end.
    // false when the data does not hold exactly the scan's blocks, no such marker comes, or the
    // scan cannot be decoded (see canDecode).
    bool decodeScan(const Fetch& fetch, uint64_t start, uint64_t* end);

    // A point between two MCUs of the scan: enough to go on decoding from there over other bytes
    // (a file whose first fragment ends soon after).
    struct Resume {
        uint64_t next = 0;   // offset of the next byte to load
        uint64_t window = 0; // bits loaded before it and not used yet, most significant first
        int bits = 0;
        uint64_t mcu = 0;
        int expectedRestart = 0;
    };
    // The same as decodeScan(fetch, start, end), keeping a resume point every few hundred bytes
    // in *points and, when it fails, the offset of the next byte it would have loaded in *failedAt
    // (the bytes that broke it lie just before).
    bool decodeScan(const Fetch& fetch, uint64_t start, uint64_t* end, std::vector<Resume>* points,
                    uint64_t* failedAt);
    enum class Outcome { Failed, Reached, Ended };
    // Goes on from a resume point over fetch's bytes: Reached once it loads bytes past until with
    // every block whole so far, Ended when the scan ends at a marker (its offset in *end), Failed
    // otherwise.
    Outcome decodeFrom(const Fetch& fetch, const Resume& from, uint64_t until, uint64_t* end);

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
        // Codes of up to 11 bits, looked up by the next 11 bits: length (0 for a longer code)
        // and value.
        std::array<uint8_t, 2048> fastLength{};
        std::array<uint8_t, 2048> fastValue{};
        // One step of the decoding loop in one look-up: bits of code and extra bits together when
        // both fit in the eleven (0 for the slow path), times 256; plus for AC tables how far the
        // code moves in the block (run + 1, 16 for sixteen zeros, 0 for the end of the block).
        std::array<uint16_t, 2048> fastStep{};
        // Two AC steps in one look-up when both fit in the eleven bits (see the table's setup).
        std::array<uint32_t, 2048> fastPair{};
    };
    // The symbol whose code begins the window (its top 16 bits) and the code's length, as
    // symbol << 8 | length; -1 when no code of the table begins it.
    static int symbolAt(const Table& t, uint64_t window);
    // How the data ended: at a marker that is not a restart (its offset in *end) or with the bytes.
    enum class Ending { Marker, Bytes };
    // The decoding itself; from, points, until and failedAt as for decodeScan and decodeFrom (each
    // may be null or 0). *reached is set when it stopped past until.
    bool decode(const Fetch& fetch, uint64_t start, Ending wanted, uint64_t* end,
                const Resume* from = nullptr, std::vector<Resume>* points = nullptr, uint64_t until = 0,
                uint64_t* failedAt = nullptr, bool* reached = nullptr);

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
