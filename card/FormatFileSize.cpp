#include "card/FormatFileSize.h"

#include <cstdio>

namespace quorvane::card {

void FormatFileSize(quint64 bytes, char* buffer) {
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024) {
        std::snprintf(buffer, kFormatFileSizeBuffer, "%d bytes", static_cast<int>(bytes));
        return;
    }
    // One multiplication by 2^-10 per step, each in 32-bit float: the rounding of that arithmetic
    // is part of the text (1048575 bytes read "1024.00 KB", not "1.00 MB").
    float value = static_cast<float>(bytes);
    int unit = 0;
    quint64 limit = 1048576;
    value *= 0.0009765625f;
    while (unit < 3 && bytes >= limit) {
        value *= 0.0009765625f;
        ++unit;
        limit <<= 10;
    }
    std::snprintf(buffer, kFormatFileSizeBuffer, "%.2f %s", static_cast<double>(value), units[unit]);
}

QString FormatFileSizeText(quint64 bytes) {
    char buffer[kFormatFileSizeBuffer] = {};
    FormatFileSize(bytes, buffer);
    return QString::fromLatin1(buffer);
}

} // namespace quorvane::card
