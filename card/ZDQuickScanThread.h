// The card worker: runs one scan of the chosen partition per start and reports found files.
#pragma once

#include <QThread>
#include <atomic>

class IDiskScanner;
class IDiskPartition;

namespace quorvane::card {

class ZDQuickScanFileNode;
class ZDRecovery;

class ZDQuickScanThread : public QThread {
    Q_OBJECT
  public:
    explicit ZDQuickScanThread(QObject* parent = nullptr);
    ~ZDQuickScanThread() override;

    // Stop requests come from the user-interface thread; both flags only go from false to true
    // during a scan, and the next start clears them.
    void requestStop();
    void clearStop();

    IDiskScanner* scanner = nullptr;
    IDiskPartition* partition = nullptr;
    ZDRecovery* sink = nullptr;
    std::atomic<bool> stop{false};

  signals:
    void singalDiskProgress(int value);
    void signalDiskFinish();
    void ScanQuickOtherFileNode(ZDQuickScanFileNode* node);
    void ScanQuickImageFileNode(ZDQuickScanFileNode* node);
    void ScanQuickVideoFileNode(ZDQuickScanFileNode* node);
    void ScanQuickAudioFileNode(ZDQuickScanFileNode* node);
    void ScanQuickDocumentFileNode(ZDQuickScanFileNode* node);

  protected:
    void run() override;
};

} // namespace quorvane::card
