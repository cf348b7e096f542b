// Turns a path reported by the recovery engine (untrusted: it comes from the card) into a path
// inside a chosen folder: no "..", no absolute escape, no characters the file system refuses.
#pragma once

#include <QString>

// root followed by the confined form of reported; never leaves root.
QString confinedPath(const QString& root, const QString& reported);
