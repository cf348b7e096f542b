// The header of an Ogg page, shared by carving and checking: "OggS", version 0, flags, granule
// position, stream serial, page sequence, CRC, then the lacing values that give the body's size.
#pragma once

#include "recovery/BufferedReader.h"

namespace recovery {

struct OggPage {
    uint8_t flags = 0;   // 0x02 first page of a stream, 0x04 last page
    uint32_t serial = 0; // the logical stream
    uint64_t length = 0; // header, lacing and body
    static constexpr size_t kCrcOffset = 22;

    static OggPage at(BufferedReader& r, uint64_t pos) {
        OggPage page;
        page.flags = r.u8(pos + 5);
        page.serial = r.le32(pos + 14);
        const uint8_t segments = r.u8(pos + 26);
        uint64_t body = 0;
        for (uint8_t i = 0; i < segments; ++i)
            body += r.u8(pos + 27 + i);
        page.length = 27 + uint64_t(segments) + body;
        return page;
    }
};

} // namespace recovery
