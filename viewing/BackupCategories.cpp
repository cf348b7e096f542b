// The rows of the seven backup categories. Column headers and widths are those of the window's tables,
// listing captions and file names those of the export tree; the JSON keys are the node members' names.
#include "viewing/BackupCategories.h"

#include "viewing/BackupExport.h"
#include "viewing/JsonLineWriter.h"
#include "viewing/RecordTexts.h"

namespace BackupCategories {

namespace {

// Each json* getter streams one member of a node straight into the writer. The template argument
// is a pointer to member, and MemberOf recovers its class, so jsonText<&N::name> has exactly the
// signature JsonMember<N>::write expects and can sit in a row's initialiser without a wrapper.
template <auto Member>
void jsonText(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    json.string(node.*Member);
}
// Byte members, such as an MMS part's content data or a stored file's data, go through
// JsonLineWriter::bytes rather than being written as text.
template <auto Member>
void jsonBytes(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    json.bytes(node.*Member);
}
// Used for the contact photo, whose member here is photoSize; the writer decides what it records
// about the picture.
template <auto Member>
void jsonPicture(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    json.picture(node.*Member);
}
// Written as a JSON number, so the content store's fileSize stays a count rather than its
// formatted text.
template <auto Member>
void jsonNumber(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    json.number(node.*Member);
}
// Used for the calendar's allDay flag.
template <auto Member>
void jsonBoolean(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    json.boolean(node.*Member);
}
// A time in UTC with a Z; messages and calls keep their milliseconds, calendar times are whole minutes.
template <auto Member, bool Milliseconds>
void jsonTime(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    // Buffer for the ASCII path. isoUtcAscii fills it and returns the length; a negative length
    // sends the time through the QString-producing isoUtc instead, so every time still yields a
    // string member.
    char text[24];
    const int length = RecordTexts::isoUtcAscii(node.*Member, Milliseconds, text);
    if (length >= 0)
        json.asciiString(text, length);
    else
        json.string(RecordTexts::isoUtc(node.*Member, Milliseconds));
}

// Times in the views (local, to the minute) and in the listings (with the offset from UTC).
template <auto Member> QString localTime(const typename MemberOf<decltype(Member)>::Class& node) {
    // Used by the table cells for messages, calls and calendar entries; the listings use
    // listedTime below.
    return RecordTexts::localTime(node.*Member);
}
template <auto Member> QString listedTime(const typename MemberOf<decltype(Member)>::Class& node) {
    return RecordTexts::localTimeWithOffset(node.*Member);
}
// Times sort by the time itself, not by their text.
template <auto Member> QVariant timeKey(const typename MemberOf<decltype(Member)>::Class& node) {
    // Serves as a Column's sortKey, so clicking a Date, Start or End header orders records in time
    // rather than by the characters of the shown text.
    return QVariant::fromValue(RecordTexts::sortTime(node.*Member));
}

} // namespace

// Each specialisation builds its row once, in a function-local static, and hands out a reference.
// The views, listings, dump and export therefore share one object and may keep references to it.
// The initialiser follows Category's member order: key, list, columns, export folder, rank,
// listing file, listing, JSON members, formats.
template <> const Category<PRBlackBerryCallNode>& category() {
    using N = PRBlackBerryCallNode;
    // Duration shows RecordTexts::callLength but sorts by durationSeconds, so a 90-second call
    // sorts after a 9-second one whatever their texts. The listing and JSON keep the record's own
    // duration text. Rank 4 writes calls after the content store, contacts, messages and notes.
    static const Category<N> row{
        "call",
        &BackupRecords::callLogList,
        // A call without a stored name shows the address book's name for its number.
        {{"Name", 150, RecordTexts::callName},
         {"Phone", 140, text<&N::phoneNumber>},
         {"Type", 80, text<&N::callType>},
         {"Date", 130, localTime<&N::dateTime>, timeKey<&N::dateTime>},
         {"Duration", 80, RecordTexts::callLength, value<&N::durationSeconds>}},
        "Call History",
        4,
        "Call Histroy.txt",
        {{"Name: ", text<&N::name>},
         {"Phone: ", text<&N::phoneNumber>},
         {"Type: ", text<&N::callType>},
         {"Duration: ", text<&N::duration>},
         {"Date: ", listedTime<&N::dateTime>}},
        {{"name", jsonText<&N::name>},
         {"phoneNumber", jsonText<&N::phoneNumber>},
         {"callType", jsonText<&N::callType>},
         {"duration", jsonText<&N::duration>},
         {"dateTime", jsonTime<&N::dateTime, true>}},
        {{BackupExport::FileFormat::Text, nullptr, BackupExport::writeListing<N>},
         {BackupExport::FileFormat::Csv, "Calls.csv", BackupExport::writeCsv<N>}},
    };
    return row;
}

// Contacts have no listing file and an empty listing. The table shows three columns, while the
// JSON and CSV carry every field.
template <> const Category<PRBlackBerryContactNode>& category() {
    using N = PRBlackBerryContactNode;
    // The combined All contacts.vcf comes before the per-contact cards in formats, so it is
    // written first and a contact with a matching name cannot claim that file. Rank 1 writes
    // contacts right after the content store.
    static const Category<N> row{
        "contact",
        &BackupRecords::contactList,
        {{"Name", 195, text<&N::name>}, {"Email", 210, text<&N::email>}, {"Phone", 210, text<&N::workPhone>}},
        "Contact",
        1,
        nullptr,
        {},
        {{"name", jsonText<&N::name>},
         {"company", jsonText<&N::company>},
         {"title", jsonText<&N::title>},
         {"photo", jsonPicture<&N::photoSize>},
         {"email", jsonText<&N::email>},
         {"phoneNumber", jsonText<&N::phoneNumber>},
         {"workPhone", jsonText<&N::workPhone>},
         {"homePhone", jsonText<&N::homePhone>},
         {"mobilePhone", jsonText<&N::mobilePhone>},
         {"pinNumber", jsonText<&N::pinNumber>},
         {"address", jsonText<&N::address>},
         {"address2", jsonText<&N::address2>},
         {"address3", jsonText<&N::address3>},
         {"address4", jsonText<&N::address4>},
         {"address5", jsonText<&N::address5>},
         {"birthday", jsonText<&N::birthday>},
         {"homePage", jsonText<&N::homePage>},
         {"note", jsonText<&N::note>},
         {"firstName", jsonText<&N::firstName>},
         {"lastName", jsonText<&N::lastName>},
         {"nickname", jsonText<&N::nickname>},
         {"mobilePhone2", jsonText<&N::mobilePhone2>},
         {"otherPhone", jsonText<&N::otherPhone>},
         {"pager", jsonText<&N::pager>},
         {"fax", jsonText<&N::fax>},
         {"homeFax", jsonText<&N::homeFax>},
         {"homeAddress1", jsonText<&N::homeAddress1>},
         {"homeAddress2", jsonText<&N::homeAddress2>},
         {"homeAddress3", jsonText<&N::homeAddress3>},
         {"homeCity", jsonText<&N::homeCity>},
         {"homeProvince", jsonText<&N::homeProvince>},
         {"homePostalCode", jsonText<&N::homePostalCode>},
         {"homeCountry", jsonText<&N::homeCountry>},
         {"categories", jsonText<&N::categories>},
         {"anniversary", jsonText<&N::anniversary>}},
        {{BackupExport::FileFormat::VCard, "All contacts.vcf", BackupExport::writeAllContactCards},
         {BackupExport::FileFormat::Csv, "Contacts.csv", BackupExport::writeCsv<N>},
         {BackupExport::FileFormat::VCard, nullptr, BackupExport::writeContactCardSet}},
    };
    return row;
}

template <> const Category<PRBlackBerrySMSMessageNode>& category() {
    using N = PRBlackBerrySMSMessageNode;
    // Rank 2. Besides the listing and CSV, messages export to Messages.xml in Android SMS backup
    // form. Both JSON times keep their milliseconds.
    static const Category<N> row{
        "sms",
        &BackupRecords::smsList,
        // The handset stores no name with a message: the address book's name for its number.
        {{"Name", 120, text<&N::contactName>},
         {"Phone Number", 120, text<&N::phoneNumber>},
         {"Content", 250, text<&N::content>},
         {"Date", 130, localTime<&N::dateTime>, timeKey<&N::dateTime>}},
        "Message",
        2,
        "Message.txt",
        {{"Phone: ", text<&N::phoneNumber>},
         {"Type: ", text<&N::messageType>},
         {"Content: ", text<&N::content>},
         {"Date: ", listedTime<&N::dateTime>}},
        {{"content", jsonText<&N::content>},
         {"phoneNumber", jsonText<&N::phoneNumber>},
         {"messageType", jsonText<&N::messageType>},
         {"dateTime", jsonTime<&N::dateTime, true>},
         {"serviceCentreDateTime", jsonTime<&N::serviceCentreDateTime, true>},
         {"status", jsonText<&N::status>},
         {"contactName", jsonText<&N::contactName>}},
        {{BackupExport::FileFormat::Text, nullptr, BackupExport::writeListing<N>},
         {BackupExport::FileFormat::Csv, "Messages.csv", BackupExport::writeCsv<N>},
         {BackupExport::FileFormat::Xml, "Messages.xml", BackupExport::writeMessagesXml}},
    };
    return row;
}

template <> const Category<PRBlackBerryMMSMessageNode>& category() {
    using N = PRBlackBerryMMSMessageNode;
    // Rank 6 makes MMS the last of the categories in this file. The raw format writes each part
    // under its contentDataName, and the JSON carries contentData through jsonBytes.
    static const Category<N> row{
        "mms",
        &BackupRecords::mmsList,
        {{"Number", 195, text<&N::number>},
         {"Type", 195, text<&N::phoneNumber>},
         {"Content", 220, text<&N::contentDataName>}},
        "MMS Message",
        6,
        "MMS Message.txt",
        {{"Number: ", text<&N::number>},
         {"ContentDataName: ", text<&N::contentDataName>},
         {"ContentType: ", text<&N::contentType>}},
        {{"number", jsonText<&N::number>},
         {"phoneNumber", jsonText<&N::phoneNumber>},
         {"contentDataName", jsonText<&N::contentDataName>},
         {"contentType", jsonText<&N::contentType>},
         {"contentData", jsonBytes<&N::contentData>}},
        {{BackupExport::FileFormat::Text, nullptr, BackupExport::writeListing<N>},
         {BackupExport::FileFormat::Csv, "MMS.csv", BackupExport::writeCsv<N>},
         {BackupExport::FileFormat::Raw, nullptr, BackupExport::writeMmsPartSet}},
    };
    return row;
}

template <> const Category<PRBlackBerryNoteNode>& category() {
    using N = PRBlackBerryNoteNode;
    // Rank 3. Notes have title and content throughout, and export only as a listing and CSV.
    static const Category<N> row{
        "memo",
        &BackupRecords::noteList,
        {{"Title", 290, text<&N::title>}, {"Content", 320, text<&N::content>}},
        "Note",
        3,
        "Note.txt",
        {{"Title: ", text<&N::title>}, {"Content: ", text<&N::content>}},
        {{"title", jsonText<&N::title>}, {"content", jsonText<&N::content>}},
        {{BackupExport::FileFormat::Text, nullptr, BackupExport::writeListing<N>},
         {BackupExport::FileFormat::Csv, "Notes.csv", BackupExport::writeCsv<N>}},
    };
    return row;
}

template <> const Category<PRBlackBerryCalenderNode>& category() {
    using N = PRBlackBerryCalenderNode;
    // Start and End show local times but sort through timeKey. Their JSON uses jsonTime with
    // false, so it carries no milliseconds. The ICalendar format writes every entry into one
    // Calendar.ics. Rank 5.
    static const Category<N> row{
        "calendar",
        &BackupRecords::calendarList,
        {{"Title", 125, text<&N::subject>},
         {"Note", 125, text<&N::information>},
         {"Start", 130, localTime<&N::start>, timeKey<&N::start>},
         {"End", 130, localTime<&N::end>, timeKey<&N::end>},
         {"Location", 100, text<&N::location>}},
        "Calendar",
        5,
        "Calendar.txt",
        {{"Subject: ", text<&N::subject>},
         {"Information: ", text<&N::information>},
         {"Start: ", listedTime<&N::start>},
         {"End: ", listedTime<&N::end>},
         {"Location: ", text<&N::location>}},
        {{"subject", jsonText<&N::subject>},
         {"information", jsonText<&N::information>},
         {"start", jsonTime<&N::start, false>},
         {"end", jsonTime<&N::end, false>},
         {"allDay", jsonBoolean<&N::allDay>},
         {"location", jsonText<&N::location>}},
        {{BackupExport::FileFormat::Text, nullptr, BackupExport::writeListing<N>},
         {BackupExport::FileFormat::Csv, "Calendar.csv", BackupExport::writeCsv<N>},
         {BackupExport::FileFormat::ICalendar, "Calendar.ics", BackupExport::writeCalendarIcs}},
    };
    return row;
}

template <> const Category<PRBlackBerryContentNode>& category() {
    using N = PRBlackBerryContentNode;
    // Rank 0 writes the content store before every other category. It has no listing, and its only
    // format is Raw with a null file name, so each stored file is written under its own name.
    static const Category<N> row{
        "content",
        &BackupRecords::contentList,
        // Sizes sort by their byte count, not by their text ("9.00 KB" after "10.00 KB").
        {{"File Name", 465, text<&N::fileName>},
         {"File Size", 145, text<&N::fileSizeText>, value<&N::fileSize>}},
        "Content Store",
        0,
        nullptr,
        {},
        {{"fileName", jsonText<&N::fileName>},
         {"data", jsonBytes<&N::data>},
         {"fileSizeText", jsonText<&N::fileSizeText>},
         {"fileSize", jsonNumber<&N::fileSize>}},
        {{BackupExport::FileFormat::Raw, nullptr, BackupExport::writeContentStoreFileSet}},
    };
    return row;
}

} // namespace BackupCategories
