// The header of an MPEG audio layer III frame (MP3), shared by carving and checking.
#pragma once

#include <cstdint>

namespace recovery {

struct MpegAudioFrame {
    uint32_t length = 0; // bytes of the whole frame, header included; 0: not a layer III header
    uint32_t stream = 0; // version, layer and sample-rate bits, the same in every frame of a stream
};

// Decodes the four header bytes (big-endian).
MpegAudioFrame mpegAudioFrame(uint32_t header);

} // namespace recovery
