// The date a file's own bytes give it, for carved files that have no file-system entry: a JPEG's
// EXIF DateTimeOriginal, an MP4/MOV movie header's creation time, a PDF's CreationDate.
#pragma once

#include "recovery/ByteSource.h"

#include <cstdint>
#include <string>

namespace recovery {

class ContentDates {
  public:
    // Seconds since 1970-01-01 UTC in *secs; false when the format has no date or it cannot be
    // read. extension is lower case ("jpg", "mp4", "pdf"). Dates without a zone (EXIF, a PDF date
    // without one) are taken as local time, as FAT times are.
    static bool creationTime(const ByteSource& content, const std::string& extension, int64_t* secs);

    static bool exifDate(const ByteSource& content, int64_t* secs);
    static bool movieHeaderDate(const ByteSource& content, int64_t* secs);
    static bool pdfCreationDate(const ByteSource& content, int64_t* secs);
};

} // namespace recovery
