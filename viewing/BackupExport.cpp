/*
 * Turns decoded backup records into export files: vCards, an iCalendar file, Android SMS XML, CSV
 * and listings, plus the raw content-store and MMS part files. The write* functions match
 * ExportFormat's signature and are named in the BackupCategories rows. exportAll walks those rows,
 * orders them by export rank and calls writeCategory on each category's list. Every file goes
 * through one ExportWriter, which reports what was written and what failed. CSV rows are built
 * from the same JSON members the dump writes, so both show the same values.
 */
#include "viewing/BackupExport.h"

#include "backup/RecordDecoders.h"
#include "viewing/AndroidSmsXml.h"
#include "viewing/CsvWriter.h"
#include "viewing/ICalendarWriter.h"
#include "viewing/JsonLineWriter.h"
#include "viewing/VCardBuilder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace BackupExport {

namespace {

// The picture of a vCard: the stored bytes when they are a picture type vCard readers know, else the
// decoded picture as PNG (lossless), else none. A reader for the export keeps the bytes undecoded.
void addPhoto(VCardBuilder& card, const PRBlackBerryContactNode& contact) {
    // imageType inspects the stored bytes; a non-empty type means they can be embedded unchanged
    // as base64, with no re-encoding.
    const QByteArray type = imageType(contact.photoData);
    if (!type.isEmpty()) {
        card.addRaw("PHOTO;ENCODING=b;TYPE=" + type, contact.photoData.toBase64());
        return;
    }
    // A photo already decoded on the node is used as it is; otherwise the bytes are decoded here,
    // and a null picture means the card gets no PHOTO line.
    const QImage picture = contact.photo.isNull() ? Backup::contactPicture(contact.photoData) : contact.photo;
    if (picture.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // If PNG encoding fails, the card is written without a photo.
    if (picture.save(&buffer, "PNG"))
        card.addRaw("PHOTO;ENCODING=b;TYPE=PNG", png.toBase64());
}

// The name a card is shown under: the contact's name, else what else identifies it.
QString formattedName(const PRBlackBerryContactNode& contact) {
    // The first candidate with any non-blank text wins and is returned untrimmed; a contact with
    // only a company and an email is shown under the company.
    for (const QString& candidate : {contact.name, contact.company, contact.email, contact.mobilePhone,
                                     contact.workPhone, contact.homePhone, contact.pinNumber}) {
        if (!candidate.trimmed().isEmpty())
            return candidate;
    }
    return QStringLiteral("Unkown");
}

// The app shows this text and does not read it back; it writes the phone's local time, in English.
QString readableDate(const QDateTime& time) {
    // QLocale::c() fixes English month names and AM/PM whatever the system locale, and the time is
    // converted to local time first.
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("MMM d, yyyy h:mm:ss AP"));
}

AndroidSms androidSms(const PRBlackBerrySMSMessageNode& node) {
    AndroidSms sms;
    sms.address = node.phoneNumber;
    // The record's status says more than its direction (a draft, a message that could not be sent); a
    // record without one is received or sent by its direction.
    if (node.status == QLatin1String("received"))
        sms.type = AndroidSms::Received;
    else if (node.status == QLatin1String("sent"))
        sms.type = AndroidSms::Sent;
    else if (node.status == QLatin1String("draft"))
        sms.type = AndroidSms::Draft;
    else if (node.status == QLatin1String("failed"))
        sms.type = AndroidSms::Failed;
    else
        sms.type = node.messageType == QLatin1String("outgoing") ? AndroidSms::Sent : AndroidSms::Received;
    sms.body = node.content;
    // An invalid time leaves date at 0 and readableDate empty instead of converting an invalid
    // QDateTime.
    if (node.dateTime.isValid()) {
        sms.date = node.dateTime.toMSecsSinceEpoch();
        sms.readableDate = readableDate(node.dateTime);
    }
    sms.contactName = node.contactName;
    return sms;
}

// A UID that is the same in every export of the same backup and differs between entries.
QString eventUid(int index, const PRBlackBerryCalenderNode& node) {
    // The hash covers subject and information joined by a NUL, so subject "ab" with information
    // "c" hashes differently from "a" with "bc". The 1-based index keeps entries with identical
    // texts apart, and only the first 16 hex digits (64 bits) of the SHA-1 are kept. A UID stays
    // the same between exports as long as the list order does.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData((node.subject + QChar(0) + node.information).toUtf8());
    return QStringLiteral("%1-%2@quorvane")
        .arg(index + 1)
        .arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

} // namespace

bool parseFileFormats(const QString& list, FileFormats& formats, QString& unknown) {
    // Only these words are recognised; none of them selects raw files, which are always written.
    static const QHash<QString, FileFormat> words{{"txt", FileFormat::Text},
                                                  {"vcf", FileFormat::VCard},
                                                  {"csv", FileFormat::Csv},
                                                  {"ics", FileFormat::ICalendar},
                                                  {"xml", FileFormat::Xml}};
    FileFormats parsed;
    // For example " CSV,vcf" gives Csv|VCard. The first unknown word is reported untrimmed and
    // formats is left unchanged; an empty list splits into one empty word and so fails.
    for (const QString& word : list.split(',')) {
        const auto found = words.find(word.trimmed().toLower());
        if (found == words.end()) {
            unknown = word;
            return false;
        }
        parsed |= *found;
    }
    formats = parsed;
    return true;
}

QString exportFolderFor(const QString& chosenFolder) {
    // The export goes into a fixed subfolder of the chosen folder, joined with '/'.
    return chosenFolder + "/Quorvane";
}

QString lastPathComponent(const QString& path) {
    // Either separator counts, so a stored Windows-style path also loses its folders. With no
    // separator lastIndexOf gives -1 and mid(0) returns the whole path, while a trailing separator
    // yields an empty name.
    const int separator = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(separator + 1);
}

QByteArray vCardText(const PRBlackBerryContactNode& contact) {
    VCardBuilder card;
    // FN is never empty, because formattedName falls back to a fixed text.
    card.addText("FN", formattedName(contact));
    // A record with a last name gives a structured name with the last name as family; a record whose name
    // is one part keeps the whole name as the given name, which readers show as it is.
    if (!contact.lastName.isEmpty())
        card.addStructured("N", {contact.lastName, contact.firstName, QString(), QString(), QString()}, true);
    else
        card.addStructured("N", {QString(), contact.name, QString(), QString(), QString()}, true);
    card.addText("NICKNAME", contact.nickname);
    card.addStructured("ORG", {contact.company});
    card.addText("TITLE", contact.title);
    card.addText("EMAIL;TYPE=INTERNET", contact.email);
    // One number at most is the preferred one: the number the handset's record extended last.
    bool prefGiven = false;
    // Each non-empty number gets a TEL line with its types. The first one equal to
    // contact.phoneNumber also gets PREF, and prefGiven blocks any later match: if the mobile and
    // second mobile both hold that number, only the CELL line written first is marked.
    const auto tel = [&](const QByteArray& types, const QString& number) {
        if (number.isEmpty())
            return;
        const bool pref = !prefGiven && number == contact.phoneNumber;
        prefGiven = prefGiven || pref;
        card.addText("TEL;TYPE=" + types + (pref ? ",PREF" : ""), number);
    };
    // This call order decides which duplicate receives PREF and the order of the TEL lines in the
    // card.
    tel("CELL", contact.mobilePhone);
    tel("WORK,VOICE", contact.workPhone);
    tel("HOME,VOICE", contact.homePhone);
    tel("CELL", contact.mobilePhone2);
    tel("VOICE", contact.otherPhone);
    tel("PAGER", contact.pager);
    tel("WORK,FAX", contact.fax);
    tel("HOME,FAX", contact.homeFax);
    card.addText("X-BLACKBERRY-PIN", contact.pinNumber);
    // Post office box; extended; street; city; province; postal code; country.
    card.addStructured("ADR;TYPE=WORK", {QString(), QString(), contact.address, contact.address2,
                                         contact.address3, contact.address5, contact.address4});
    // The three home street lines, blanks skipped, are joined by ", " into the single street
    // component; lines "A", "", "B" give "A, B".
    QStringList homeStreet;
    for (const QString& line : {contact.homeAddress1, contact.homeAddress2, contact.homeAddress3}) {
        if (!line.trimmed().isEmpty())
            homeStreet << line;
    }
    card.addStructured("ADR;TYPE=HOME",
                       {QString(), QString(), homeStreet.join(QStringLiteral(", ")), contact.homeCity,
                        contact.homeProvince, contact.homePostalCode, contact.homeCountry});
    card.addRaw("BDAY", birthdayDate(contact.birthday).toLatin1());
    // vCard 3.0 has no anniversary; X-ANNIVERSARY is the extension address books read.
    const QString anniversary = birthdayDate(contact.anniversary);
    // When birthdayDate gives no text for the anniversary, the stored text is kept as an escaped
    // X-ANNIVERSARY instead, so it is not dropped.
    if (!anniversary.isEmpty())
        card.addRaw("X-ANNIVERSARY", anniversary.toLatin1());
    else
        card.addText("X-ANNIVERSARY", contact.anniversary);
    // Categories are stored comma-separated and become the vCard's list.
    card.addList("CATEGORIES", contact.categories.split(QLatin1Char(',')));
    card.addText("URL", contact.homePage);
    card.addText("NOTE", contact.note);
    addPhoto(card, contact);
    return card.finish();
}

QByteArray calendarIcs(const QList<PRBlackBerryCalenderNode*>& list, const QDateTime& stamp) {
    ICalendarWriter ics(stamp);
    for (int i = 0; i < list.size(); ++i) {
        const PRBlackBerryCalenderNode& node = *list.at(i);
        CalendarEvent event;
        // The index goes into the UID so entries with the same subject and information still get
        // distinct UIDs.
        event.uid = eventUid(i, node);
        event.summary = node.subject;
        event.description = node.information;
        event.start = node.start;
        event.end = node.end;
        event.allDay = node.allDay;
        event.location = node.location;
        ics.addEvent(event);
    }
    return ics.finish();
}

QByteArray messagesXml(const QList<PRBlackBerrySMSMessageNode*>& list) {
    // Each node is mapped to an AndroidSms, and the whole list is serialised at once by
    // androidSmsXml.
    QList<AndroidSms> messages;
    messages.reserve(list.size());
    for (const PRBlackBerrySMSMessageNode* node : list)
        messages << androidSms(*node);
    return androidSmsXml(messages);
}

QString csvCell(const QJsonValue& value) {
    // Turns one value read back from a record's JSON line into CSV cell text; Null and Undefined
    // (a member missing from the object) become empty cells.
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Whole numbers print without a fraction, so 3.0 becomes "3". Others keep 17 significant
        // digits so they read back as the same double, so 0.1 prints as 0.10000000000000001.
        const double number = value.toDouble();
        return number == double(qint64(number)) ? QString::number(qint64(number))
                                                : QString::number(number, 'g', 17);
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // An object with sha256 is summarised as "<size> bytes sha256:<hex>" and one with width as
        // "<width>x<height>", keeping binary members out of the cell; any other object is written
        // as compact JSON.
        if (object.contains("sha256"))
            return QStringLiteral("%1 bytes sha256:%2")
                .arg(csvCell(object.value("size")), object.value("sha256").toString());
        if (object.contains("width"))
            return csvCell(object.value("width")) + 'x' + csvCell(object.value("height"));
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

template <typename Node> QByteArray csvText(const QList<Node*>& list) {
    // The columns are the row's JSON members in row order, with their keys as the header.
    const auto& members = BackupCategories::category<Node>().json;
    QStringList header;
    for (const auto& member : members)
        header << QLatin1String(member.key);
    CsvWriter csv(header);
    for (const Node* node : list) {
        // The record's JSON object as the dump writes it, read back member by member.
        QByteArray line;
        {
            // The inner scope ends the JsonLineWriter and the buffer before line is parsed.
            QBuffer buffer(&line);
            buffer.open(QIODevice::WriteOnly);
            JsonLineWriter json(&buffer);
            json.beginObject();
            for (const auto& member : members) {
                json.key(member.key);
                member.write(json, *node);
            }
            json.endObject();
        }
        // Reading the line back with QJsonDocument gives the cells the same values as the JSON
        // dump; a line that does not parse gives an empty object and so an all-empty row.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        QStringList row;
        for (const auto& member : members)
            row << csvCell(object.value(QLatin1String(member.key)));
        csv.addRow(row);
    }
    return csv.bytes();
}
// Explicit instantiations for the seven node types used in this file, so the template body can
// stay here.
template QByteArray csvText(const QList<PRBlackBerryCallNode*>&);
template QByteArray csvText(const QList<PRBlackBerryContactNode*>&);
template QByteArray csvText(const QList<PRBlackBerrySMSMessageNode*>&);
template QByteArray csvText(const QList<PRBlackBerryMMSMessageNode*>&);
template QByteArray csvText(const QList<PRBlackBerryNoteNode*>&);
template QByteArray csvText(const QList<PRBlackBerryCalenderNode*>&);
template QByteArray csvText(const QList<PRBlackBerryContentNode*>&);

// The named listing functions forward to listingText for their node type.
QByteArray messageListing(const QList<PRBlackBerrySMSMessageNode*>& list) {
    return listingText(list);
}
QByteArray noteListing(const QList<PRBlackBerryNoteNode*>& list) {
    return listingText(list);
}
QByteArray callListing(const QList<PRBlackBerryCallNode*>& list) {
    return listingText(list);
}
QByteArray calendarListing(const QList<PRBlackBerryCalenderNode*>& list) {
    return listingText(list);
}
QByteArray mmsListing(const QList<PRBlackBerryMMSMessageNode*>& list) {
    return listingText(list);
}

void writeContentStoreFileSet(const QList<PRBlackBerryContentNode*>& list, ExportWriter& writer,
                              const QString& folder, const char*, const ExportOptions&) {
    // Only the last path component is used, so stored folders never become subfolders of the
    // export folder.
    for (const PRBlackBerryContentNode* node : list)
        writer.write(folder, lastPathComponent(node->fileName), node->data);
}

void writeContactCardSet(const QList<PRBlackBerryContactNode*>& list, ExportWriter& writer,
                         const QString& folder, const char*, const ExportOptions&) {
    // Each card is named from safeFileName of the contact's name; the combined file, written
    // earlier in row order, already holds its own name.
    for (const PRBlackBerryContactNode* node : list)
        writer.write(folder, safeFileName(node->name) + ".vcf", vCardText(*node));
}

void writeAllContactCards(const QList<PRBlackBerryContactNode*>& list, ExportWriter& writer,
                          const QString& folder, const char* fileName, const ExportOptions&) {
    QByteArray all;
    // The cards are concatenated into one file.
    for (const PRBlackBerryContactNode* node : list)
        all += vCardText(*node);
    writer.write(folder, QLatin1String(fileName), all);
}

void writeMmsPartSet(const QList<PRBlackBerryMMSMessageNode*>& list, ExportWriter& writer,
                     const QString& folder, const char*, const ExportOptions&) {
    // A named part without bytes is written empty (the name is what the message held); one without a
    // name and without bytes carries nothing, and a backup of many such tiny records would otherwise fill
    // the folder with empty files.
    for (const PRBlackBerryMMSMessageNode* node : list) {
        if (!node->contentData.isEmpty() || !node->contentDataName.isEmpty())
            writer.write(folder, node->contentDataName, node->contentData);
    }
}

void writeMessagesXml(const QList<PRBlackBerrySMSMessageNode*>& list, ExportWriter& writer,
                      const QString& folder, const char* fileName, const ExportOptions&) {
    writer.write(folder, QLatin1String(fileName), messagesXml(list));
}

void writeCalendarIcs(const QList<PRBlackBerryCalenderNode*>& list, ExportWriter& writer,
                      const QString& folder, const char* fileName, const ExportOptions& options) {
    writer.write(folder, QLatin1String(fileName), calendarIcs(list, options.stamp));
}

// These per-category functions write every format of one list through writeCategory.
void writeContentStoreFiles(const QList<PRBlackBerryContentNode*>& list, ExportWriter& writer,
                            const ExportOptions& options) {
    writeCategory(list, writer, options);
}
void writeContactCards(const QList<PRBlackBerryContactNode*>& list, ExportWriter& writer,
                       const ExportOptions& options) {
    writeCategory(list, writer, options);
}
void writeMessageListing(const QList<PRBlackBerrySMSMessageNode*>& list, ExportWriter& writer,
                         const ExportOptions& options) {
    writeCategory(list, writer, options);
}
void writeNoteListing(const QList<PRBlackBerryNoteNode*>& list, ExportWriter& writer,
                      const ExportOptions& options) {
    writeCategory(list, writer, options);
}
void writeCallListing(const QList<PRBlackBerryCallNode*>& list, ExportWriter& writer,
                      const ExportOptions& options) {
    writeCategory(list, writer, options);
}
void writeCalendarListing(const QList<PRBlackBerryCalenderNode*>& list, ExportWriter& writer,
                          const ExportOptions& options) {
    writeCategory(list, writer, options);
}
void writeMmsListing(const QList<PRBlackBerryMMSMessageNode*>& list, ExportWriter& writer,
                     const ExportOptions& options) {
    writeCategory(list, writer, options);
}

void exportAll(const BackupRecords& records, ExportWriter& writer, const ExportOptions& options) {
    // An empty export folder writes nothing, not even the root folder.
    if (writer.exportFolder().isEmpty())
        return;
    writer.makeFolder(QString());
    // Each category contributes its rank and a closure. The closure can hold row by reference
    // because category() returns a function-local static.
    std::vector<std::pair<int, std::function<void()>>> writers;
    BackupCategories::forEachCategory([&](const auto& row) {
        writers.emplace_back(row.exportRank, [&records, &writer, &options, &row] {
            writeCategory(records.*(row.list), writer, options);
        });
    });
    // stable_sort orders by exportRank and keeps reader order for equal ranks. With the ranks in
    // BackupCategories, the content store (0) comes first, then contacts, messages, notes, calls,
    // calendar and MMS (6).
    std::stable_sort(writers.begin(), writers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& write : writers)
        write.second();
}

WriteTally exportAll(const BackupRecords& records, const QString& exportFolder,
                     const ExportOptions& options) {
    // A local writer for callers that want only the counts: the files written and the number of
    // failures.
    ExportWriter writer(exportFolder);
    exportAll(records, writer, options);
    return {writer.written(), int(writer.failures().size())};
}

} // namespace BackupExport
