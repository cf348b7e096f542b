// The seven record decoders: each turns the typed fields of one record into a node.
//
// A decoder gets the file's bytes, the offset of the record's first field and the length of its field
// area (the record length minus the 7 header bytes that follow it; negative or zero means no fields).
// It returns a new node that the caller hands on, or nullptr (content store without data only).
#pragma once

#include "backup/ByteCursor.h"

class PRBlackBerryCallNode;
class PRBlackBerryContactNode;
class PRBlackBerrySMSMessageNode;
class PRBlackBerryMMSMessageNode;
class PRBlackBerryNoteNode;
class PRBlackBerryCalenderNode;
class PRBlackBerryContentNode;

namespace Backup {

PRBlackBerryCallNode* decodeCallLogRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryContactNode* decodeContactRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
// The same; decodePhoto false leaves the photo out (null picture, no bytes).
PRBlackBerryContactNode* decodeContactRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes,
                                             bool decodePhoto);
PRBlackBerrySMSMessageNode* decodeSmsRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryMMSMessageNode* decodeMmsRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryNoteNode* decodeMemoRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryCalenderNode* decodeCalendarRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryContentNode* decodeContentStoreRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);

} // namespace Backup
