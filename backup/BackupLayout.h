// Where things stand in a backup container. Every offset is from the start of the file; integers are
// unsigned little-endian except the database count, which is big-endian.
#pragma once

#include <QtGlobal>

#include <string_view>

namespace Backup::Layout {

// The file starts with this text, then 0x0A and a version byte (2, some files 3), which are not checked.
constexpr std::string_view Signature = "Inter@ctive Pager Backup/Restore File";
constexpr qint64 DatabaseCountOffset = 39; // 2 bytes, big-endian; whole IPD file only
constexpr qint64 NameTableOffset = 42;     // then 2-byte name length L and L name bytes, per database
constexpr int NameLengthWidth = 2;

// Record header: database id (2), record length N (4), then 1 + 2 + 4 bytes we do not use.
constexpr int RecordIdWidth = 2;
constexpr int RecordLengthWidth = 4;
constexpr qint64 RecordLengthOffset = 2;
constexpr qint64 RecordHeaderSize = 13;
// N counts these 7 header bytes plus all fields, so the field area is N - 7 bytes long and the next
// record starts at (record start) + 6 + N.
constexpr qint64 RecordLengthCountedHeader = 7;

// A database id that belongs to no name table (the id field is 16-bit, the table holds at most 0xFFFF
// entries numbered from 0). Some files end with it; what follows it is no record.
constexpr quint16 EndMarkerId = 0xFFFF;

// Field: length F (2), type (1), F data bytes.
constexpr int FieldLengthWidth = 2;
constexpr qint64 FieldHeaderSize = 3;

// SMS field 1 (the message header): direction at data offset 0 (1 received, 0 sent or draft), the u32
// status at 5, u64 milliseconds since 1970 UTC at 13 (logged by the handset: received or sent) and at 21
// (the service centre's time), the coding at 29.
constexpr qint64 SmsDirectionOffset = 0;
constexpr qint64 SmsStatusOffset = 5;
constexpr qint64 SmsTimestampOffset = 13;
constexpr qint64 SmsServiceCentreTimeOffset = 21;
constexpr qint64 SmsCodingOffset = 29;
constexpr quint8 SmsCodingGsm = 0; // GSM 03.38 default alphabet, one septet per byte
constexpr quint8 SmsCodingUcs2 = 2;
// Values of the status word.
constexpr quint32 SmsStatusReceived = 0x7FF;
constexpr quint32 SmsStatusSendError = 0x1FFF;
constexpr quint32 SmsStatusDelivered = 0x3FFFFF;
constexpr quint32 SmsStatusSent = 0x1FFFFFF;
constexpr quint32 SmsStatusWaiting = 0x7FFFFFF;
constexpr quint32 SmsStatusDraft = 0x7FFFFFFF;

// Calendar times count minutes from 1900-01-01 00:00 UTC; 25567 days lie between then and 1970.
constexpr qint64 Minutes1900To1970 = 25567LL * 24 * 60;
// The last millisecond of the year 9999: a stored time past it is no date any handset wrote.
constexpr qint64 LastMillisecond = 253402300799999LL;
// SMS field 2 (the address) starts with 4 bytes that are not part of the number.
constexpr qint64 SmsAddressPrefix = 4;

// Extra bytes the walk skips after a type 5 field: the header of the wrapper field 0x0A that holds the
// record's ordinary field list (contacts), plus 4 leading bytes of that list (calendar).
constexpr qint64 ContactSkipAfterType5 = 3;
constexpr qint64 CalendarSkipAfterType5 = 7;

// A data chunk of at most 8 bytes cannot start a file's bytes: the first content-store chunk is the
// file's 8-byte size.
constexpr qint64 SizeChunkLength = 8;

// The most pixels a contact photo may claim (4096 x 4096), and the longest side of the picture a contact
// keeps (a larger one is scaled down to it; its bytes stay whole for the export).
constexpr qint64 MaxPhotoPixels = 4096 * 4096;
constexpr int MaxPhotoSide = 512;

// The most bytes one node's data may hold: a byte array is indexed by a signed 32-bit int.
constexpr int MaxNodeBytes = 0x7fff0000;

} // namespace Backup::Layout
