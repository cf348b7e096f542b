// One file a scan found, deleted or carved. It stays valid for the rest of the run: the program
// previews and recovers it after the scan. It is also its own reader, since reading keeps no
// state between calls.
#pragma once

#include "card/RecoveryInterfaces.h"
#include "recovery/FileValidator.h"
#include "recovery/PieceSource.h"

#include <string>

namespace recovery {

class FoundFile final : public IFoundFile, public IFileReader {
  public:
    FoundFile(std::u16string path, std::u16string description, PieceSource content,
              Verdict verdict = Verdict());
    virtual ~FoundFile() = default;

    uint64_t GetSize() override;
    int GetStatus() override;
    const char16_t* GetDescription() override;
    int GetPath(char16_t* buffer, uint32_t* length) override;
    int Read(void* buffer, uint32_t length, uint64_t offset, uint32_t* bytesRead) override;

    const std::u16string& path() const { return m_path; }
    const PieceSource& content() const { return m_content; }
    const Verdict& verdict() const { return m_verdict; }

  private:
    std::u16string m_path;
    std::u16string m_description;
    PieceSource m_content;
    Verdict m_verdict;
};

} // namespace recovery
