// A read-only scan of one partition: deleted files the file system still describes, then files
// carved by signature from its free space. Every file found stays valid for the rest of the run.
#pragma once

#include "card/RecoveryInterfaces.h"
#include "recovery/FoundFile.h"
#include "recovery/ScanParam.h"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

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

  private:
    class Run;
    FoundFile* keep(std::unique_ptr<FoundFile> file);

    std::shared_ptr<const ByteSource> m_partition;
    std::unique_ptr<TskVolume> m_volume;
    std::mutex m_tskMutex; // TSK's file system state is shared between the scan and later reads
    ScanParam m_param;
    std::mutex m_filesMutex;
    std::deque<std::unique_ptr<FoundFile>> m_files;
};
