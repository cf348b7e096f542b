// The field type numbers of the seven databases we decode, shared by the decoders and by our own
// container writer (tools/ipdwriter), so that the two cannot drift apart.
//
// A record is a list of fields (2-byte length, 1-byte type, data); the type byte says what the data holds.
// Types a decoder does not list are skipped.
#pragma once

#include <QtGlobal>

namespace Backup {

// "Phone Call Logs"
enum class CallLogField : quint8 {
    CallType = 2,  // first data byte: 0 incoming, 1 outgoing, 3 cancelled (missed), else unknown
    Duration = 3,  // seconds, little-endian (4 bytes in real backups)
    Timestamp = 4, // when the call was made: u64 little-endian milliseconds since 1970-01-01 UTC
    Number = 12,   // the other party's number
    Name = 31,     // the other party's name
    NameAlt = 55,  // a further name part, appended like Name
};

// Contacts and calendar entries of the "- All" databases start with header fields that describe the list
// the entry belongs to, not the entry, and then one wrapper field that holds the entry's own fields; the
// walk steps into the wrapper after the header's last field.
enum class WrappedHeaderField : quint8 {
    First = 2,  // the list's (or calendar's) 8-byte id, often all 0xFF
    Second = 3, // the account name, e.g. "Default"
    End = 5,    // the entry's 4-byte unique id, the last header field
    Wrapper = 0x0A,
};

// A text field type t also comes as t + 0x80: then its data is one NUL byte followed by UTF-8, which is
// how handsets store texts outside Windows-1252 (Greek, Cyrillic, Chinese names).
constexpr quint8 Utf8TextTypeFlag = 0x80;

// "Address Book - All"
enum class ContactField : quint8 {
    Email = 1,
    Fax = 3,
    HeaderEnd = quint8(WrappedHeaderField::End),
    WorkPhone = 6,
    HomePhone = 7,
    MobilePhone = 8,
    Pager = 9,
    Pin = 10,
    WorkPhone2 = 16,
    HomePhone2 = 17,
    OtherPhone = 18,
    MobilePhone2 = 19,
    HomeFax = 20,
    Name = 32, // the first one is the first name, the second the last name
    Company = 33,
    Address = 35,
    Address1b = 36, // a further first-address line, joined with Address
    Address2 = 38,
    Address3 = 39,
    Address5 = 40,
    Address4 = 41,
    HomePage = 54,
    Title = 55,
    Categories = 59,
    HomeAddress1 = 61,
    HomeAddress2 = 62,
    HomeAddress3 = 63,
    Note = 64,
    HomeCity = 69,
    HomeProvince = 70,
    HomePostalCode = 71,
    HomeCountry = 72,
    Photo = 77, // the picture's file bytes (PNG, JPEG, ...)
    Birthday = 82,
    Anniversary = 83,
    Nickname = 86,
};

// "SMS Messages"
enum class SmsField : quint8 {
    Header = 1,      // direction, status, times and text coding (offsets in BackupLayout)
    Address = 2,     // 4 leading bytes, then the number
    Body = 4,        // the text: GSM default alphabet, 8-bit or UCS-2 big-endian by the header's coding
    SendOptions = 7, // its first byte repeats the coding; used when the header is too short to hold it
};

// "MMS Messages"
enum class MmsField : quint8 {
    PartName = 103,
    PartText = 104,  // a content part stored whole, replacing what was collected
    PartChunk = 105, // 8-byte size, then the part's bytes in chunks
    Address = 111,
    FurtherAddress = 114,
};

// "Memos"
enum class MemoField : quint8 {
    Title = 1,
    Body = 2,
};

// "Calendar - All"
enum class CalendarField : quint8 {
    AppointmentType = 1, // 'a' single, '*' recurring; the first field of the wrapper's list (4 bytes)
    Subject = 2,
    Information = 3,
    Location = 4,
    // The first type 5 ends the header (the walk steps over the wrapper's header and the appointment type
    // field that opens its list); a later one, inside the entry, is the reminder time.
    HeaderEnd = quint8(WrappedHeaderField::End),
    Reminder = quint8(WrappedHeaderField::End),
    Start = 6,     // u32 little-endian minutes since 1900-01-01 00:00 UTC
    End = 7,       // the same
    AllDay = 0xFF, // one byte, non-zero for an all-day event
};

// "Content Store"
enum class ContentStoreField : quint8 {
    FileName = 1,
    Data = 7, // the file's 8-byte size, then its bytes in chunks
};

// The type byte of a field, for the writer and for switch statements over a raw type.
template <typename Field> constexpr quint8 fieldType(Field field) {
    return static_cast<quint8>(field);
}

} // namespace Backup

namespace Backup {

// "Messages", "PIN Messages" and "Saved Email Messages". An address field holds 8 leading bytes, then the
// display name and the address, each closed by a NUL; a list field occurs once per address.
enum class MessageField : quint8 {
    To = 0x01,
    Cc = 0x02,
    Bcc = 0x03,
    Sender = 0x04,
    From = 0x05,
    ReplyTo = 0x06,
    Subject = 0x0B,
    Body = 0x0C,
    Attachment = 0x16, // the attachment's name
    HtmlBody = 0x18,   // a 97-byte prefix, then the HTML text
};

// "Tasks"
enum class TaskField : quint8 {
    Type = 0x01, // 't'
    Title = 0x02,
    Notes = 0x03,
    Due = 0x05, // minutes since 1900-01-01 00:00 UTC, 4 bytes little-endian
    DueFlag = 0x08,
    Status = 0x09,   // 0 not started, 1 in progress, 2 completed, 3 waiting, 4 deferred
    Priority = 0x0A, // 0 high, 1 normal, 2 low
    Categories = 0x11,
};

// "Browser Bookmarks"
enum class BookmarkField : quint8 {
    Type = 0x01,       // 'D'
    Properties = 0x11, // sections: the bookmark's id, then its name, folders and icon (offsets in PimLayout)
    Url = 0x12,        // 2-byte big-endian length, then the address
};

} // namespace Backup
