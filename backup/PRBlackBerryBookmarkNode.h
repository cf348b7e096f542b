// One entry of the "Browser Bookmarks" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QString>

class PRBlackBerryBookmarkNode {
  public:
    QString name = QStringLiteral("");
    QString url = QStringLiteral("");
};
