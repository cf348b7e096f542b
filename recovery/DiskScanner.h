// A read-only scan of one partition: deleted files the file system still describes, then files
// carved by signature from its free space. Every file found stays valid for the rest of the run.
#pragma once

#include "card/RecoveryInterfaces.h"
#include "recovery/FoundFile.h"
#include "recovery/ScanParam.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace recovery {

class ByteSource;
class TskVolume;

class DiskScanner final : public IDiskScanner {
  public:
    // volume may be null: no file system recognised, so the scan only carves.
    DiskScanner(std::shared_ptr<const ByteSource> partition, std::unique_ptr<TskVolume> volume);
    virtual ~DiskScanner();

    int Prepare() override;
    int GetScanParam(IScanParam** param) override;
    int Scan(INotifySink* sink) override;
    int OpenFile(IFoundFile* file, IFileReader** reader) override;

    // Scan answers 0 when every walk went through (or a stop was asked for) and -1 when a walk of
    // the file system failed part way; the scan still goes on with what it has, and each failure's
    // reason (The Sleuth Kit's words) goes to errorSink, the library's last-error text.
    using ErrorSink = std::function<void(const std::string& reason)>;
    void setErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }
    // The reasons of the last Scan's failed walks, in the order met.
    std::vector<std::string> problems() const;

  private:
    class Run;
    FoundFile* keep(std::unique_ptr<FoundFile> file);

    std::shared_ptr<const ByteSource> m_partition;
    std::unique_ptr<TskVolume> m_volume;
    std::mutex m_tskMutex; // TSK's file system state is shared between the scan and later reads
    ScanParam m_param;
    mutable std::mutex m_filesMutex;
    std::deque<std::unique_ptr<FoundFile>> m_files;
    ErrorSink m_errorSink;
    std::vector<std::string> m_problems; // guarded by m_filesMutex
};

} // namespace recovery
