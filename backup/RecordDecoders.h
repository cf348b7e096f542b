// The seven record decoders: each turns the typed fields of one record into a node.
//
// A decoder gets the file's bytes, the offset of the record's first field and the length of its field
// area (the record length minus the 7 header bytes that follow it; negative or zero means no fields).
// It returns a new node that the caller hands on, or nullptr (content store without data only).
#pragma once

#include "backup/ByteCursor.h"

#include <QByteArray>
#include <QImage>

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
// How much of a contact's photo a decoder keeps: nothing (a reader after the numbers alone), its bytes
// and the size of its picture (a reader for an export or a dump, which hand the bytes on), or the picture
// to show as well.
enum class ContactPhotos { Left, Bytes, Picture };
PRBlackBerryContactNode* decodeContactRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes,
                                             ContactPhotos photos);
// The picture shown for a photo's bytes, at most 512 pixels a side; null when they hold no picture that
// may be decoded.
QImage contactPicture(const QByteArray& bytes);
PRBlackBerrySMSMessageNode* decodeSmsRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryMMSMessageNode* decodeMmsRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryNoteNode* decodeMemoRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryCalenderNode* decodeCalendarRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryContentNode* decodeContentStoreRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);

} // namespace Backup
