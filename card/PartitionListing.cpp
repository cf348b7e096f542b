#include "card/PartitionListing.h"

#include "card/DiskPartitionNode.h"
#include "card/FormatFileSize.h"
#include "card/RecoveryInterfaces.h"

#include <cstring>

namespace quorvane::card {

QString FileSystemName(uint32_t code) {
    switch (code) {
    case kFsFat16:
        return QStringLiteral("FAT16 (MS-DOS)");
    case kFsNtfs:
        return QStringLiteral("NTFS "); // the trailing blank is part of the shown text
    case kFsFat32:
        return QStringLiteral("FAT32 (MS-DOS)");
    case kFsExfat:
        return QStringLiteral("EXFAT");
    case kFsUnknown:
        return QStringLiteral("UnKnown");
    case kFsUnallocated:
        return QStringLiteral("UnAllocate");
    default:
        return QString();
    }
}

namespace {

// The label is NUL-terminated by contract, but the engine's bytes are not trusted to be: never
// read past the field.
QString labelText(const PartitionInfo& info) {
    const int capacity = int(sizeof(info.label) / sizeof(info.label[0]));
    int length = 0;
    while (length < capacity && info.label[length] != 0)
        ++length;
    return QString::fromUtf16(info.label, length);
}

} // namespace

QList<DiskPartitionNode*> ListCardPartitions(IDiskPartition* const* table, int tableSize) {
    QList<DiskPartitionNode*> nodes;
    if (!table)
        return nodes;
    for (int i = 0; i < tableSize && table[i]; ++i) {
        IDiskPartition* partition = table[i];
        PartitionInfo info;
        std::memset(&info, 0, sizeof(info));
        partition->GetInfo(&info);
        const int kind = partition->GetKind();
        if (kind != kKindRemovable && kind != kKindImage)
            continue;
        // Set for a partition that holds the running system or is mounted read-write.
        if (info.inUse != 0)
            continue;
        if (info.fileSystem == kFsUnallocated || info.fileSystem == 1)
            continue;
        QString name = labelText(info);
        if (name.isEmpty())
            name = QStringLiteral("Untitled");
        uint64_t size = 0;
        partition->GetSize(&size);
        if (info.sectorCount <= 0)
            continue;
        auto* node = new DiskPartitionNode;
        node->name = name;
        node->size = size;
        node->sizeText = FormatFileSizeText(size);
        node->libraryIndex = i;
        node->fileSystemName = FileSystemName(info.fileSystem);
        nodes.append(node);
    }
    return nodes;
}

} // namespace quorvane::card
