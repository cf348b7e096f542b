// One file found on a card by a scan; created by the worker, owned by the window once emitted.
#pragma once

#include "card/RecoveryInterfaces.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class IFoundFile;

namespace quorvane::card {

class ZDQuickScanFileNode {
  public:
    IFoundFile* file = nullptr;
    QString sizeText;
    quint64 size = 0;
    QString fileName;
    QString path;
    int status = kFileUnverified; // what the engine's format checks say of the file

    // Builds the node for a file the engine reported: its path (read into a buffer of
    // kFoundFilePathUnits units), name, size and size text.
    static ZDQuickScanFileNode* fromFoundFile(IFoundFile* file);
};

constexpr int kFoundFilePathUnits = 520;

// "Verified", "Unverified" or "Damaged": the status column of the card's kind views.
QString FoundFileStatusText(int status);

} // namespace quorvane::card

Q_DECLARE_METATYPE(quorvane::card::ZDQuickScanFileNode*)
