// Collects what the backup reader hands over into a BackupRecords, for readers without a window (the
// command-line tool, tests, benchmarks). It owns the nodes it collected.
#pragma once

#include "backup/BackupRecordReceiver.h"
#include "viewing/BackupRecords.h"

class BackupRecordCollector : public Backup::BackupRecordReceiver {
  public:
    BackupRecordCollector() = default;
    BackupRecordCollector(const BackupRecordCollector&) = delete;
    BackupRecordCollector& operator=(const BackupRecordCollector&) = delete;
    ~BackupRecordCollector() override;

    const BackupRecords& records() const { return m_records; }
    int finishCount() const { return m_finishCount; }

    void callLogNode(PRBlackBerryCallNode* node) override { m_records.callLogList.append(node); }
    void contactNode(PRBlackBerryContactNode* node) override { m_records.contactList.append(node); }
    void smsNode(PRBlackBerrySMSMessageNode* node) override { m_records.smsList.append(node); }
    void mmsNode(PRBlackBerryMMSMessageNode* node) override { m_records.mmsList.append(node); }
    void memoNode(PRBlackBerryNoteNode* node) override { m_records.noteList.append(node); }
    void calendarNode(PRBlackBerryCalenderNode* node) override { m_records.calendarList.append(node); }
    void contentNode(PRBlackBerryContentNode* node) override { m_records.contentList.append(node); }
    void progress(int) override {}
    void finished() override { ++m_finishCount; }

  private:
    BackupRecords m_records;
    int m_finishCount = 0;
};
