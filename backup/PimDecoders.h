// Decoders of the mail, task and bookmark databases, alongside the seven of RecordDecoders.h and with
// the same contract: the file's bytes, the offset of the record's field area and its length; a new node.
#pragma once

#include "backup/ByteCursor.h"

#include <QString>

class PRBlackBerryMailNode;
class PRBlackBerryTaskNode;
class PRBlackBerryBookmarkNode;

namespace Backup {

// The three message databases share one record layout.
enum class MessageKind { Email, Pin, SavedEmail };
QString messageKindText(MessageKind kind);

PRBlackBerryMailNode* decodeMessageRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes,
                                          MessageKind kind);
PRBlackBerryTaskNode* decodeTaskRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);
PRBlackBerryBookmarkNode* decodeBookmarkRecord(const ByteCursor& file, qint64 start, qint64 fieldBytes);

} // namespace Backup
