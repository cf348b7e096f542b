// The scan callback handed to the engine: turns each engine event into a signal of the worker.
#pragma once

#include "card/RecoveryInterfaces.h"

#include <atomic>

namespace quorvane::card {

class ZDQuickScanThread;

class ZDRecovery : public INotifySink {
  public:
    explicit ZDRecovery(ZDQuickScanThread* thread = nullptr);
    virtual ~ZDRecovery() = default;

    // Runs on the worker thread, inside the engine's Scan.
    int Notify(int event, int arg1, int arg2, int arg3, int arg4, IFoundFile* file) override;

    IDiskScanner* scanner = nullptr;
    std::atomic<bool> stop{false};
    IDiskPartition* partition = nullptr;
    ZDQuickScanThread* thread = nullptr;

  private:
    void ClassifyFoundFile(IFoundFile* file);
};

} // namespace quorvane::card
