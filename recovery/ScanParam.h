// The file types a scan looks for, as the program hands them over (extensions in the local 8-bit
// encoding, some in upper case, some repeated).
#pragma once

#include "card/RecoveryInterfaces.h"

#include <set>
#include <string>

namespace recovery {

class ScanParam final : public IScanParam {
  public:
    virtual ~ScanParam() = default;
    int AddFileType(const char* extension) override;
    int SetScanMode(int mode) override;

    // Whether a file with this extension (any case, no dot) is wanted; everything is when no type
    // was asked for.
    bool wants(const std::string& extension) const;
    bool wantsAll() const { return m_types.empty(); }
    const std::set<std::string>& types() const { return m_types; }

  private:
    std::set<std::string> m_types;
    int m_mode = 0;
};

} // namespace recovery
