// The rows of the mail, task and bookmark categories; the other seven are in BackupCategories.cpp.
#include "viewing/BackupCategories.h"
#include "viewing/ExportWriter.h"

#include "viewing/JsonLineWriter.h"
#include "viewing/PimExport.h"

#include <limits>

namespace {

using BackupExport::ExportOptions;
using BackupExport::ExportWriter;
using BackupExport::FileFormat;

// The export formats of the three rows, written through the export's one writer. An empty list writes
// no table, calendar or bookmark file, so a second export adds no empty siblings.
void writeMailMessages(const QList<PRBlackBerryMailNode*>& list, ExportWriter& writer, const QString& folder,
                       const char*, const ExportOptions&) {
    // Writes one .eml file per mail. Mails whose names come out equal are numbered by the writer
    // instead of replacing each other, and an empty list writes nothing.
    for (const PRBlackBerryMailNode* mail : list)
        writer.write(folder, PimExport::emlFileName(*mail), PimExport::emlText(*mail));
}

// The table builder is a template argument, so one function with the row's writer signature serves
// the mail, task and bookmark tables alike.
template <typename Node, QByteArray (*bytes)(const QList<Node*>&)>
void writeTable(const QList<Node*>& list, ExportWriter& writer, const QString& folder, const char* fileName,
                const ExportOptions&) {
    // A failed write returns an empty path, which is dropped here; the writer keeps the failure
    // and its reason.
    if (!list.isEmpty())
        writer.write(folder, QLatin1String(fileName), bytes(list));
}

void writeTaskCalendar(const QList<PRBlackBerryTaskNode*>& list, ExportWriter& writer, const QString& folder,
                       const char* fileName, const ExportOptions& options) {
    if (!list.isEmpty())
        writer.write(folder, QLatin1String(fileName), PimExport::taskIcs(list, options.stamp));
}

} // namespace

namespace BackupCategories {

namespace {

// Each field writer takes a pointer to member as its template argument, so a row's JSON field
// table is a list of key and function pairs with no per-field code.
template <auto Member>
void jsonString(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    json.string(node.*Member);
}

template <auto Member>
void jsonList(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    // An empty list becomes []. Entries are separated by a comma and a blank, and each is escaped
    // through JsonLineWriter::string.
    json.raw("[");
    const QStringList& entries = node.*Member;
    for (int i = 0; i < entries.size(); ++i) {
        if (i)
            json.raw(", ");
        json.string(entries.at(i));
    }
    json.raw("]");
}

// ISO 8601 without a zone (the handset keeps none), or null.
template <auto Member>
void jsonLocalTime(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    const QDateTime& when = node.*Member;
    if (when.isValid())
        json.string(when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    else
        json.raw("null");
}

// ISO 8601 in UTC, or null.
template <auto Member>
void jsonUtcTime(JsonLineWriter& json, const typename MemberOf<decltype(Member)>::Class& node) {
    const QDateTime& when = node.*Member;
    // Qt::ISODate of a UTC time ends in Z, so readers see the zone.
    if (when.isValid())
        json.string(when.toUTC().toString(Qt::ISODate));
    else
        json.raw("null");
}

template <auto Member> QString joined(const typename MemberOf<decltype(Member)>::Class& node) {
    // The entries are joined with a comma and a blank, which is the same text the mail CSV shows
    // in its address columns.
    return PimExport::addressText(node.*Member);
}

// Dates sort by their time, which the "yyyy-MM-dd HH:mm" texts also do; an undated record sorts first.
template <auto Member> QVariant timeKey(const typename MemberOf<decltype(Member)>::Class& node) {
    const QDateTime& when = node.*Member;
    // The smallest qint64 keeps undated records below any real time, including times before the
    // epoch, whose seconds are negative.
    return QVariant::fromValue(when.isValid() ? when.toSecsSinceEpoch() : std::numeric_limits<qint64>::min());
}

} // namespace

// The row is built once, on the first call, and the same object is returned afterwards, so
// references to it stay valid.
template <> const Category<PRBlackBerryMailNode>& category() {
    using N = PRBlackBerryMailNode;
    // The columns pair a heading with the function that gives a node's cell text. The JSON table
    // covers more than the columns do: the bodies, every address list and the sent and received
    // times. The Raw format writes one file per mail and so has no single file name.
    static const Category<N> row{
        "mail",
        &BackupRecords::mailList,
        {{"Kind", 100, text<&N::kind>},
         {"Date", 150, text<&N::dateText>},
         {"From", 150, joined<&N::from>},
         {"Subject", 210, text<&N::subject>}},
        "Mail",
        7,
        nullptr,
        {},
        {{"kind", jsonString<&N::kind>},
         {"from", jsonList<&N::from>},
         {"to", jsonList<&N::to>},
         {"cc", jsonList<&N::cc>},
         {"bcc", jsonList<&N::bcc>},
         {"sender", jsonList<&N::sender>},
         {"replyTo", jsonList<&N::replyTo>},
         {"subject", jsonString<&N::subject>},
         {"body", jsonString<&N::body>},
         {"htmlBody", jsonString<&N::htmlBody>},
         {"attachments", jsonList<&N::attachments>},
         {"sent", jsonLocalTime<&N::sent>},
         {"received", jsonLocalTime<&N::received>}},
        {{FileFormat::Raw, nullptr, writeMailMessages},
         {FileFormat::Csv, "Mail.csv", writeTable<PRBlackBerryMailNode, PimExport::mailCsv>}},
    };
    return row;
}

template <> const Category<PRBlackBerryTaskNode>& category() {
    using N = PRBlackBerryTaskNode;
    // Due is shown as its text but sorted through timeKey of due, and in JSON it is written in
    // UTC. Tasks export to an iCalendar file and a CSV table.
    static const Category<N> row{
        "task",
        &BackupRecords::taskList,
        {{"Title", 250, text<&N::title>},
         {"Due", 140, text<&N::dueText>, timeKey<&N::due>},
         {"Status", 120, text<&N::status>},
         {"Priority", 100, text<&N::priority>}},
        "Tasks",
        8,
        nullptr,
        {},
        {{"title", jsonString<&N::title>},
         {"notes", jsonString<&N::notes>},
         {"due", jsonUtcTime<&N::due>},
         {"status", jsonString<&N::status>},
         {"priority", jsonString<&N::priority>},
         {"categories", jsonString<&N::categories>}},
        {{FileFormat::ICalendar, "Tasks.ics", writeTaskCalendar},
         {FileFormat::Csv, "Tasks.csv", writeTable<PRBlackBerryTaskNode, PimExport::taskCsv>}},
    };
    return row;
}

template <> const Category<PRBlackBerryBookmarkNode>& category() {
    using N = PRBlackBerryBookmarkNode;
    // Bookmarks have only a name and a URL. Both formats go through writeTable, so an empty list
    // writes neither the HTML page nor the CSV table.
    static const Category<N> row{
        "bookmark",
        &BackupRecords::bookmarkList,
        {{"Name", 230, text<&N::name>}, {"Address", 380, text<&N::url>}},
        "Bookmarks",
        9,
        nullptr,
        {},
        {{"name", jsonString<&N::name>}, {"url", jsonString<&N::url>}},
        {{FileFormat::Raw, "Bookmarks.html", writeTable<PRBlackBerryBookmarkNode, PimExport::bookmarkHtml>},
         {FileFormat::Csv, "Bookmarks.csv", writeTable<PRBlackBerryBookmarkNode, PimExport::bookmarkCsv>}},
    };
    return row;
}

} // namespace BackupCategories
