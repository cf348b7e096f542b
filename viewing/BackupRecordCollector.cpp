#include "viewing/BackupRecordCollector.h"

BackupRecordCollector::~BackupRecordCollector() {
    qDeleteAll(m_records.callLogList);
    qDeleteAll(m_records.contactList);
    qDeleteAll(m_records.smsList);
    qDeleteAll(m_records.mmsList);
    qDeleteAll(m_records.noteList);
    qDeleteAll(m_records.calendarList);
    qDeleteAll(m_records.contentList);
}
