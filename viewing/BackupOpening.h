// Opening a backup: where the work folder is, unpacking a .bbb archive, choosing file or folder mode.
#pragma once

#include <QString>

namespace BackupOpening {
// The program's work folder ("Quorvane" beside the program, or in the per-user data folder).
QString workFolder();
}
