// One partition the library lists: of a card, of a fixed disk (listed but never offered) or inside
// a disk-image file.
#pragma once

#include "card/RecoveryInterfaces.h"

#include <memory>
#include <string>

namespace recovery {

class ByteSource;

class EnginePartition final : public IDiskPartition {
  public:
    struct Description {
        int kind = kKindImage;
        std::string path;    // device or image file
        uint64_t offset = 0; // of the partition in path
        uint64_t length = 0; // bytes
        uint32_t fileSystem = kFsUnknown;
        std::u16string label;
        bool inUse = false;
    };

    // source: the partition's bytes when already open (images); devices are opened on scan.
    EnginePartition(Description description, std::shared_ptr<const ByteSource> source);
    virtual ~EnginePartition() = default;

    int GetKind() override;
    int GetSize(uint64_t* bytes) override;
    int GetInfo(PartitionInfo* info) override;

    const Description& description() const { return m_description; }
    // The partition's bytes, opened read-only; null with error set when they cannot be read.
    std::shared_ptr<const ByteSource> open(std::string* error) const;

  private:
    Description m_description;
    std::shared_ptr<const ByteSource> m_source;
};

} // namespace recovery
