// Texts of record values that the views, listings, detail panes and the JSON dump share: times, call
// lengths, the name shown for a message or a call.
#pragma once

#include "viewing/BackupRecords.h"

#include <QDateTime>
#include <QString>

namespace RecordTexts {

// Local time as "yyyy-MM-dd HH:mm" (the views), empty for no time.
QString localTime(const QDateTime& time);
// Local time with its offset from UTC, "yyyy-MM-dd HH:mm +02:00" (listings, which may be read elsewhere).
QString localTimeWithOffset(const QDateTime& time);
// ISO 8601 in UTC with a Z, with or without milliseconds (the JSON dump); empty for no time.
QString isoUtc(const QDateTime& time, bool milliseconds);
// The same in ASCII, written into text (room for 24 characters); returns the length written, 0 for no time,
// and -1 for a year outside 0 to 9999 (which only isoUtc writes).
int isoUtcAscii(const QDateTime& time, bool milliseconds, char* text);
// Milliseconds since 1970 for sorting; no time sorts first.
qint64 sortTime(const QDateTime& time);

// A call's length as "m:ss" or "h:mm:ss"; empty when the record holds none.
QString callLength(const PRBlackBerryCallNode& call);

// The stored name of a call, or the address book's name for its number when it has none.
QString callName(const PRBlackBerryCallNode& call);

} // namespace RecordTexts
