// The partition page's listing: which entries of the engine's partition table are offered, and
// the texts shown for them.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class IDiskPartition;

namespace quorvane::card {

class DiskPartitionNode;

// Name shown for a file-system code of PartitionInfo; empty for codes outside the table.
QString FileSystemName(uint32_t code);

// Builds one record per offered entry of table (read up to its first null entry, at most
// tableSize entries), in table order. The caller owns the records.
QList<DiskPartitionNode*> ListCardPartitions(IDiskPartition* const* table, int tableSize);

} // namespace quorvane::card
