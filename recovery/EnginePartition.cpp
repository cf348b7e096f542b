/*
 * Answers the library's partition queries from a stored description and hands out the partition's
 * bytes. open returns the source given at construction when there is one. Otherwise it opens the
 * device path anew on each call and wraps it in a slice of offset and length, unless the partition
 * covers the whole device from offset zero.
 */
#include "recovery/EnginePartition.h"

#include "recovery/DiskSource.h"
#include "recovery/SliceSource.h"

#include <algorithm>
#include <cstring>

namespace recovery {

EnginePartition::EnginePartition(Description description, std::shared_ptr<const ByteSource> source)
    : m_description(std::move(description)), m_source(std::move(source)) {}

int EnginePartition::GetKind() {
    return m_description.kind;
}

int EnginePartition::GetSize(uint64_t* bytes) {
    if (!bytes)
        return -1;
    *bytes = m_description.length;
    return 0;
}

int EnginePartition::GetInfo(PartitionInfo* info) {
    if (!info)
        return -1;
    // The count assumes 512-byte sectors and drops any remainder: 1 MiB gives 2048 sectors.
    info->sectorCount = int64_t(m_description.length / 512);
    info->fileSystem = m_description.fileSystem;
    // One slot is kept for the terminator, so a label longer than the array less one is cut there.
    const size_t room = sizeof(info->label) / sizeof(info->label[0]) - 1;
    const size_t n = std::min(room, m_description.label.size());
    std::copy_n(m_description.label.data(), n, info->label);
    info->label[n] = 0;
    info->inUse = m_description.inUse ? 1 : 0;
    return 0;
}

std::shared_ptr<const ByteSource> EnginePartition::open(std::string* error) const {
    if (m_source)
        return m_source;
    std::shared_ptr<const ByteSource> disk = DiskSource::open(m_description.path, error);
    if (!disk)
        return nullptr;
    // No slice is needed when the partition starts at zero and reaches the device's end.
    if (m_description.offset == 0 && m_description.length >= disk->size())
        return disk;
    return std::make_shared<SliceSource>(disk, m_description.offset, m_description.length);
}

} // namespace recovery
