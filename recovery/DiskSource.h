// A disk, partition device or image file opened read-only, shared by the partitions listed from
// it, their scans and the files found.
#pragma once

#include "recovery/ByteSource.h"

#include <memory>
#include <string>

namespace recovery {

class DiskSource final : public ByteSource {
  public:
    ~DiskSource() override;
    // Opens path read-only; on failure returns null and sets error to a sentence for the user.
    static std::shared_ptr<DiskSource> open(const std::string& path, std::string* error);

    const std::string& path() const { return m_path; }
    uint64_t size() const override { return m_size; }
    size_t readAt(uint64_t offset, void* buffer, size_t length) const override;

  private:
    DiskSource() = default;
    std::string m_path;
    int m_fd = -1;
    uint64_t m_size = 0;
};

} // namespace recovery
