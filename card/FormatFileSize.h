// Size texts of the card side ("%d bytes", "%.2f KB" ... "%.2f TB"), computed in single precision
// so that the texts match what users of the card pages have always seen.
#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvane::card {

constexpr int kFormatFileSizeBuffer = 100;

// Writes the NUL-terminated text for bytes into buffer (kFormatFileSizeBuffer bytes).
void FormatFileSize(quint64 bytes, char* buffer);

// The same text as a QString (the buffer read as Latin-1).
QString FormatFileSizeText(quint64 bytes);

} // namespace quorvane::card
