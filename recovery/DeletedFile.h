// A deleted file as the file system still describes it, before it is reported.
#pragma once

#include "recovery/PieceSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace recovery {

struct DeletedFile {
    std::string path; // UTF-8, "/" separated, as the file system stores the names
    uint64_t size = 0;
    uint64_t metaAddress = 0;
    std::vector<FilePiece> pieces;
    std::vector<uint8_t> inlineBytes;
    // Set when only The Sleuth Kit can produce the bytes (compressed or encrypted NTFS data).
    bool needsTsk = false;
    uint32_t attributeType = 0;
    uint16_t attributeId = 0;
};

} // namespace recovery
