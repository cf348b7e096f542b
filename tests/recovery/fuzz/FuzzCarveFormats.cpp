// libFuzzer entry over the carving formats and the format checks: any bytes after any signature.
#include "recovery/BufferedReader.h"
#include "recovery/CarveFormats.h"
#include "recovery/FileValidator.h"
#include "recovery/MemorySource.h"

#include <cstdlib>

using namespace recovery;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    BufferedReader reader(source, 0, source.size());
    CarveMatch match;
    if (CarveFormats::measure(reader, &match) && (match.length == 0 || match.length > size))
        std::abort(); // a measured file never lies outside the bytes it came from
    if (size >= 16)
        CarveFormats::mayStart(data, size);
    // The checks read every byte they are given and nothing beyond; the first byte picks the
    // name the file claims, so the mismatch paths are reached too.
    static const char* const kNames[] = {"", "jpg", "png", "zip", "pdf", "mp3", "wav", "mp4", "amr", "ogg"};
    FileValidator::check(source, kNames[size ? data[0] % 10 : 0]);
    return 0;
}
