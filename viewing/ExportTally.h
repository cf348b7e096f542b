// How many files an export writer wrote, and how many (or which folder) it could not write.
#pragma once

namespace BackupExport {

struct WriteTally {
    int written = 0;
    int failed = 0;
    WriteTally& operator+=(const WriteTally& other) {
        written += other.written;
        failed += other.failed;
        return *this;
    }
};

} // namespace BackupExport
