// One partition listed on the partition page.
#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvane::card {

class DiskPartitionNode {
  public:
    QString name;             // volume label, or "Untitled"
    qint32 libraryIndex = -1; // position in the engine's partition table
    QString fileSystemName;
    QString sizeText;
    quint64 size = 0;
};

} // namespace quorvane::card
