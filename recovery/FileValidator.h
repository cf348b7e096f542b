// Checks that the bytes of a found file form one whole, well-formed file: every check the format
// itself carries (PNG and ZIP CRCs, Ogg page CRCs, PDF cross-references, JPEG markers through the
// end of the image, the chunk and box trees of RIFF and ISO media, MP3 and AMR frame chains). A
// deleted file rebuilt from the wrong clusters, or a carved file cut short or joined to foreign
// bytes, fails them; a file of a type without checks is only unverified.
#pragma once

#include <cstdint>
#include <string>

namespace recovery {

class ByteSource;

enum class FileStatus {
    Verified,   // the format's checks pass over the whole file
    Unverified, // no check for this type
    Damaged,    // a check fails: bytes are missing, foreign or cut short
};

struct Verdict {
    FileStatus status = FileStatus::Unverified;
    std::string type;   // the format the bytes were checked as ("png"), empty when unverified
    std::string reason; // Damaged: what failed, for the report
};

class FileValidator {
  public:
    // Checks all of file's bytes. extension (lower case, may be empty) is what the file's name
    // claims: bytes of another checked type under a checked extension are damaged (a deleted
    // photo whose first cluster now holds a song), under an unchecked one they are checked as
    // what they are.
    static Verdict check(const ByteSource& file, const std::string& extension);
    // Whether files named with extension are checked.
    static bool checks(const std::string& extension);
};

// The type a path's name claims: its extension in lower case; empty when the name has none, and
// for an NTFS alternate data stream ("photo.jpg:thumb" has no type).
std::string typeExtension(const std::string& path);

// Lower-case text for a status: "verified", "unverified", "damaged".
const char* statusName(FileStatus status);

} // namespace recovery
