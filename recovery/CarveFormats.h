// File formats the engine recognises by their signature, with the end of each file found from the
// format's own structure. Used to carve files out of free space and to check that a deleted
// file's rebuilt bytes form a whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace recovery {

class BufferedReader;

struct CarveMatch {
    std::string extension; // lower case, e.g. "jpg", "docx"
    uint64_t length = 0;   // bytes from the start to the format's end marker
};

class CarveFormats {
  public:
    // Every extension carving can produce (for the scan's type filter).
    static bool canProduce(const std::string& extension);
    // Whether head (the first bytes of a sector, at least 16) may start a file we know; cheap.
    static bool mayStart(const uint8_t* head, size_t length);
    // Recognises the file starting at offset 0 of reader and measures it; false when the
    // signature does not match or no plausible end is found within the reader's size.
    static bool measure(BufferedReader& reader, CarveMatch* match);
};

} // namespace recovery
