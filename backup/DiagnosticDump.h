// The diagnostic text files of the backup reader: the text, in Latin-1, in "<folder>/<number>.txt".
#pragma once

#include <QString>

namespace Backup {

// Creates or truncates the file; false when it cannot be written (the caller ignores that, a missing
// diagnostic file is no failure of the read).
bool writeNumberFile(const QString& folder, int number, const QString& text);

} // namespace Backup
