/*
 * Turns a four-byte MP3 header into the frame's byte length and its stream bits, leaving both 0
 * unless the sync, version, layer, bitrate and rate fields are usable.
 */
#include "recovery/MpegAudioFrame.h"

namespace recovery {

MpegAudioFrame mpegAudioFrame(uint32_t h) {
    MpegAudioFrame out;
    if ((h & 0xFFE00000) != 0xFFE00000)
        return out;
    const uint32_t version = (h >> 19) & 3; // 0: 2.5, 2: 2, 3: 1
    const uint32_t layer = (h >> 17) & 3;   // 1: III
    const uint32_t bitrateIndex = (h >> 12) & 15;
    const uint32_t rateIndex = (h >> 10) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return out;
    static const uint32_t v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const uint32_t v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const uint32_t rates[] = {44100, 48000, 32000};
    const uint32_t bitrate = (version == 3 ? v1[bitrateIndex] : v2[bitrateIndex]) * 1000;
    uint32_t rate = rates[rateIndex];
    if (version == 2)
        rate /= 2;
    else if (version == 0)
        rate /= 4;
    // For example, MPEG-1 at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 = 417, plus one when
    // the padding bit is set.
    out.length = (version == 3 ? 144 : 72) * bitrate / rate + ((h >> 9) & 1);
    // Bitrate and padding are dropped, so frames of differing bitrate still match.
    out.stream = h & 0xFFFE0C00;
    return out;
}

} // namespace recovery
