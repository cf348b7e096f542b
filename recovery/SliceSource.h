// A window of another byte source: one partition of a disk or image.
#pragma once

#include "recovery/ByteSource.h"

#include <memory>

namespace recovery {

// A window [offset, offset + length) of another source, clamped to what that source holds.
class SliceSource final : public ByteSource {
  public:
    SliceSource(std::shared_ptr<const ByteSource> base, uint64_t offset, uint64_t length);
    uint64_t size() const override { return m_length; }
    size_t readAt(uint64_t offset, void* buffer, size_t length) const override;
    uint64_t baseOffset() const { return m_offset; }
    const std::shared_ptr<const ByteSource>& base() const { return m_base; }

  private:
    std::shared_ptr<const ByteSource> m_base;
    uint64_t m_offset;
    uint64_t m_length;
};

} // namespace recovery
