#include "recovery/SliceSource.h"

#include <algorithm>

namespace recovery {

SliceSource::SliceSource(std::shared_ptr<const ByteSource> base, uint64_t offset, uint64_t length)
    : m_base(std::move(base)), m_offset(offset), m_length(0) {
    const uint64_t baseSize = m_base ? m_base->size() : 0;
    // A partition that claims more than the disk holds is read only as far as the disk goes.
    if (offset < baseSize)
        m_length = std::min(length, baseSize - offset);
}

size_t SliceSource::readAt(uint64_t offset, void* buffer, size_t length) const {
    if (offset >= m_length)
        return 0;
    if (length > m_length - offset)
        length = size_t(m_length - offset);
    return m_base->readAt(m_offset + offset, buffer, length);
}

} // namespace recovery
