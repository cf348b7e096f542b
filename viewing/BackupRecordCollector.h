// Collects what the backup reader hands over into a BackupRecords, for readers without a window (the
// command-line tool, tests, benchmarks). It owns the nodes it collected.
#pragma once

#include "backup/BackupRecordReceiver.h"
#include "viewing/BackupCategories.h"
#include "viewing/BackupRecords.h"

class BackupRecordCollector : public Backup::UniformRecordReceiver<BackupRecordCollector> {
  public:
    BackupRecordCollector() = default;
    BackupRecordCollector(const BackupRecordCollector&) = delete;
    BackupRecordCollector& operator=(const BackupRecordCollector&) = delete;
    ~BackupRecordCollector() override;

    const BackupRecords& records() const { return m_records; }
    int finishCount() const { return m_finishCount; }

    void progress(int) override {}
    void finished() override { ++m_finishCount; }

    // Each node as it arrives, through UniformRecordReceiver.
    template <typename Node> void node(Node* node) {
        (m_records.*(BackupCategories::category<Node>().list)).append(node);
    }

  private:
    BackupRecords m_records;
    int m_finishCount = 0;
};
