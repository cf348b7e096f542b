// Where things stand inside the records of the mail, task and bookmark databases. Integers are
// little-endian unless said otherwise.
#pragma once

#include <QtGlobal>

namespace Backup::Layout {

// A message record may start with a fixed part of 116 bytes before its fields: it begins with 'j' and
// its byte 111 is 'd'. Without both marks the record is a plain field list and carries no date.
constexpr qint64 MessageFixedPartSize = 116;
constexpr quint8 MessageFixedPartFirst = 'j';
constexpr qint64 MessageFixedPartMarkOffset = 111;
constexpr quint8 MessageFixedPartMark = 'd';
// Packed dates and times, 2 bytes each: date = (year - 1996) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | second / 2.
constexpr qint64 MessageDateReceivedOffset = 31;
constexpr qint64 MessageTimeReceivedOffset = 33;
constexpr qint64 MessageDateSentOffset = 39;
constexpr qint64 MessageTimeSentOffset = 41;
constexpr int MessageYearBase = 1996;
// An address field: 8 bytes we do not use, then "name\0address\0".
constexpr qint64 MessageAddressPrefix = 8;
// The HTML body field starts with 97 bytes before its text.
constexpr qint64 MessageHtmlPrefix = 97;

// Task due dates count minutes from 1900-01-01 00:00 UTC, as calendar times do (BackupLayout.h).

// Bookmark properties field 0x11: a 6-byte id section (a code byte, a 4-byte id, an index byte), then
// sections led by a code byte. Name (0x04) and icon (0x05): a "present" byte, a 2-byte big-endian size,
// and that many bytes when present is 1. Folders (0x81): 10 bytes.
constexpr qint64 BookmarkIdSectionSize = 6;
constexpr quint8 BookmarkNameSection = 0x04;
constexpr quint8 BookmarkIconSection = 0x05;
constexpr quint8 BookmarkFoldersSection = 0x81;
constexpr qint64 BookmarkFoldersSize = 10;
constexpr qint64 BookmarkStringHeader = 3;
constexpr qint64 BookmarkUrlLengthWidth = 2;

} // namespace Backup::Layout
