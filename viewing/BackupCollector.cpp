/*
 * Gathers the nodes a scan thread emits into one BackupRecords, one list per record kind, and
 * keeps them until the collector is destroyed. follow wires the thread's signals to the collect
 * slots, and each slot only appends the pointer it receives. noteFinish counts finish signals and
 * re-emits finished, so a caller can wait for it or compare finishCount with the scans it started.
 */
#include "viewing/BackupCollector.h"

#include "backup/PRBBScanThread.h"

BackupCollector::BackupCollector(QObject* parent) : QObject(parent) {}

// Deletes every node in the seven lists the slots fill, so pointers taken from records() must not
// be used after the collector is gone.
BackupCollector::~BackupCollector() {
    qDeleteAll(m_records.callLogList);
    qDeleteAll(m_records.contactList);
    qDeleteAll(m_records.smsList);
    qDeleteAll(m_records.mmsList);
    qDeleteAll(m_records.noteList);
    qDeleteAll(m_records.calendarList);
    qDeleteAll(m_records.contentList);
}

// Qt::UniqueConnection makes a second follow of the same thread a no-op, so each node is appended
// once and never deleted twice.
void BackupCollector::follow(PRBBScanThread* thread) {
    connect(thread, &PRBBScanThread::ScanCallLogFileNode, this, &BackupCollector::collectCall,
            Qt::UniqueConnection);
    connect(thread, &PRBBScanThread::ScanContactFileNode, this, &BackupCollector::collectContact,
            Qt::UniqueConnection);
    connect(thread, &PRBBScanThread::ScanSMSMessageFileNode, this, &BackupCollector::collectSms,
            Qt::UniqueConnection);
    connect(thread, &PRBBScanThread::ScanMMSMessageFileNode, this, &BackupCollector::collectMms,
            Qt::UniqueConnection);
    connect(thread, &PRBBScanThread::ScanNoteFileNode, this, &BackupCollector::collectNote,
            Qt::UniqueConnection);
    connect(thread, &PRBBScanThread::ScanCalFileNode, this, &BackupCollector::collectCalendar,
            Qt::UniqueConnection);
    connect(thread, &PRBBScanThread::ScanContentDataNode, this, &BackupCollector::collectContent,
            Qt::UniqueConnection);
    connect(thread, &PRBBScanThread::signalFinish, this, &BackupCollector::noteFinish, Qt::UniqueConnection);
}

void BackupCollector::collectCall(PRBlackBerryCallNode* node) {
    m_records.callLogList.append(node);
}
void BackupCollector::collectContact(PRBlackBerryContactNode* node) {
    m_records.contactList.append(node);
}
void BackupCollector::collectSms(PRBlackBerrySMSMessageNode* node) {
    m_records.smsList.append(node);
}
void BackupCollector::collectMms(PRBlackBerryMMSMessageNode* node) {
    m_records.mmsList.append(node);
}
void BackupCollector::collectNote(PRBlackBerryNoteNode* node) {
    m_records.noteList.append(node);
}
void BackupCollector::collectCalendar(PRBlackBerryCalenderNode* node) {
    m_records.calendarList.append(node);
}
void BackupCollector::collectContent(PRBlackBerryContentNode* node) {
    m_records.contentList.append(node);
}

void BackupCollector::noteFinish() {
    ++m_finishCount;
    emit finished();
}
