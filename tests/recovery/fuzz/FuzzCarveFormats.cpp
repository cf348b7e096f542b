// libFuzzer entry over the carving formats: any bytes after any signature.
#include "recovery/BufferedReader.h"
#include "recovery/CarveFormats.h"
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
    return 0;
}
