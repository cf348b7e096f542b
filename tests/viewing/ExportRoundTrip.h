// Reads every machine-readable file of an export with a real reader of its format (export_check.py) and
// compares it, record by record and field by field, with the nodes it was written from.
#pragma once

#include <QString>

#include "viewing/BackupRecords.h"

// The findings, empty when every file holds every record's fields. exportFolder is "<chosen>/Quorvane".
QString exportRoundTripFindings(const BackupRecords& records, const QString& exportFolder);
