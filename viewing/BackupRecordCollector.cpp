/*
 * Frees every collected node by walking each category's list in the records.
 */
#include "viewing/BackupRecordCollector.h"

#include "viewing/BackupCategories.h"

BackupRecordCollector::~BackupRecordCollector() {
    BackupCategories::forEachCategory([this](const auto& row) { qDeleteAll(m_records.*(row.list)); });
}
