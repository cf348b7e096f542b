// One entry of the "Memos" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QString>

class PRBlackBerryNoteNode {
  public:
    QString getTitle() const { return title; }
    QString getContent() const { return content; }

    QString title = QStringLiteral("");
    QString content = QStringLiteral("");
};
