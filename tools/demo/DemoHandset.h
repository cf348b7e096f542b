// The demo backup: a fictional handset owner's contacts (with photos), an SMS conversation in several
// languages, calls, memos, calendar entries, MMS with a picture and content-store photos. Everything is
// drawn or written here, deterministically, so the same bytes come out on every run.
#pragma once

#include <QList>

#include "tools/demo/BackupFiles.h"

namespace DemoHandset {

// The databases of the demo handset, in the order an .ipd file lists them.
QList<DatabaseRecords> databases();

} // namespace DemoHandset
