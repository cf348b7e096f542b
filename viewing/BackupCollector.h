// Collects the records a PRBBScanThread reports into a BackupRecords, for readers without a window
// (the command-line tool, tests, benchmarks). It owns the nodes it collected.
#pragma once

#include <QObject>

#include "viewing/BackupRecords.h"

class PRBBScanThread;

class BackupCollector : public QObject {
    Q_OBJECT
  public:
    explicit BackupCollector(QObject* parent = nullptr);
    ~BackupCollector() override;

    // Connects the thread's record and finish signals to this collector (once per pair).
    void follow(PRBBScanThread* thread);

    const BackupRecords& records() const { return m_records; }
    int finishCount() const { return m_finishCount; }

  signals:
    void finished();

  public slots:
    void collectCall(PRBlackBerryCallNode* node);
    void collectContact(PRBlackBerryContactNode* node);
    void collectSms(PRBlackBerrySMSMessageNode* node);
    void collectMms(PRBlackBerryMMSMessageNode* node);
    void collectNote(PRBlackBerryNoteNode* node);
    void collectCalendar(PRBlackBerryCalenderNode* node);
    void collectContent(PRBlackBerryContentNode* node);
    void noteFinish();

  private:
    BackupRecords m_records;
    int m_finishCount = 0;
};
