#include "viewing/BackupExport.h"

#include "viewing/AndroidSmsXml.h"
#include "viewing/CsvWriter.h"
#include "viewing/ICalendarWriter.h"
#include "viewing/VCardBuilder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>

#include <functional>

namespace BackupExport {

namespace {

const QString kContentStoreFolder = QStringLiteral("Content Store");
const QString kContactFolder = QStringLiteral("Contact");
const QString kMmsFolder = QStringLiteral("MMS Message");

// One listing entry: each caption directly followed by its text and two blanks, then two line feeds.
template <typename Node, typename Items> QString entryText(const Node& node, const Items& items) {
    QString entry;
    for (const auto& item : items)
        entry += QLatin1String(item.first) + (node.*(item.second)) + "  ";
    return entry + "\n\n";
}

template <typename Node, size_t N>
QByteArray listing(const QList<Node*>& list, const std::pair<const char*, QString Node::*> (&items)[N]) {
    QString text;
    for (const Node* node : list)
        text += entryText(*node, items);
    return text.toUtf8();
}

const std::pair<const char*, QString PRBlackBerrySMSMessageNode::*> kMessageItems[] = {
    {"Phone: ", &PRBlackBerrySMSMessageNode::phoneNumber},
    {"Type: ", &PRBlackBerrySMSMessageNode::messageType},
    {"Content: ", &PRBlackBerrySMSMessageNode::content}};
const std::pair<const char*, QString PRBlackBerryNoteNode::*> kNoteItems[] = {
    {"Title: ", &PRBlackBerryNoteNode::title}, {"Content: ", &PRBlackBerryNoteNode::content}};
const std::pair<const char*, QString PRBlackBerryCallNode::*> kCallItems[] = {
    {"Name: ", &PRBlackBerryCallNode::name},
    {"Phone: ", &PRBlackBerryCallNode::phoneNumber},
    {"Type: ", &PRBlackBerryCallNode::callType},
    {"Duration: ", &PRBlackBerryCallNode::duration}};
const std::pair<const char*, QString PRBlackBerryCalenderNode::*> kCalendarItems[] = {
    {"Subject: ", &PRBlackBerryCalenderNode::subject},
    {"Information: ", &PRBlackBerryCalenderNode::information}};
const std::pair<const char*, QString PRBlackBerryMMSMessageNode::*> kMmsItems[] = {
    {"Number: ", &PRBlackBerryMMSMessageNode::number},
    {"ContentDataName: ", &PRBlackBerryMMSMessageNode::contentDataName},
    {"ContentType: ", &PRBlackBerryMMSMessageNode::contentType}};

// One CSV column: its header and the text of a node's field.
template <typename Node> struct CsvColumn {
    const char* header;
    std::function<QString(const Node&)> text;
};

template <typename Node> CsvColumn<Node> column(const char* header, QString Node::*member) {
    return {header, [member](const Node& node) { return node.*member; }};
}

template <typename Node>
QByteArray csvFile(const QList<Node*>& list, const QVector<CsvColumn<Node>>& columns,
                   const std::function<QStringList(int)>& extra = {}, const QStringList& extraHeader = {}) {
    QStringList header;
    for (const CsvColumn<Node>& c : columns)
        header << QLatin1String(c.header);
    CsvWriter csv(header + extraHeader);
    for (int i = 0; i < list.size(); ++i) {
        QStringList row;
        for (const CsvColumn<Node>& c : columns)
            row << c.text(*list.at(i));
        if (extra)
            row << extra(i);
        csv.addRow(row);
    }
    return csv.bytes();
}

QString photoText(const PRBlackBerryContactNode& node) {
    if (node.photoData.isEmpty())
        return QString();
    const QByteArray type = imageType(node.photoData);
    return QStringLiteral("%1 %2 bytes")
        .arg(QString::fromLatin1(type.isEmpty() ? "picture" : type))
        .arg(node.photoData.size());
}

const QVector<CsvColumn<PRBlackBerryContactNode>>& contactColumns() {
    using N = PRBlackBerryContactNode;
    static const QVector<CsvColumn<N>> columns{
        column("Name", &N::name),
        column("Company", &N::company),
        column("Title", &N::title),
        column("Email", &N::email),
        column("Phone", &N::phoneNumber),
        column("Work phone", &N::workPhone),
        column("Home phone", &N::homePhone),
        column("Mobile phone", &N::mobilePhone),
        column("PIN", &N::pinNumber),
        column("Address", &N::address),
        column("City", &N::address2),
        column("Province", &N::address3),
        column("Country", &N::address4),
        column("Postal code", &N::address5),
        column("Birthday", &N::birthday),
        column("Home page", &N::homePage),
        column("Note", &N::note),
        {"Photo", photoText},
    };
    return columns;
}

const QVector<CsvColumn<PRBlackBerrySMSMessageNode>>& messageColumns() {
    using N = PRBlackBerrySMSMessageNode;
    static const QVector<CsvColumn<N>> columns{
        column("Phone", &N::phoneNumber), column("Type", &N::messageType), column("Content", &N::content)};
    return columns;
}

const QVector<CsvColumn<PRBlackBerryNoteNode>>& noteColumns() {
    using N = PRBlackBerryNoteNode;
    static const QVector<CsvColumn<N>> columns{column("Title", &N::title), column("Content", &N::content)};
    return columns;
}

const QVector<CsvColumn<PRBlackBerryCallNode>>& callColumns() {
    using N = PRBlackBerryCallNode;
    static const QVector<CsvColumn<N>> columns{column("Name", &N::name), column("Phone", &N::phoneNumber),
                                               column("Type", &N::callType),
                                               column("Duration", &N::duration)};
    return columns;
}

const QVector<CsvColumn<PRBlackBerryCalenderNode>>& calendarColumns() {
    using N = PRBlackBerryCalenderNode;
    static const QVector<CsvColumn<N>> columns{column("Subject", &N::subject),
                                               column("Information", &N::information)};
    return columns;
}

const QVector<CsvColumn<PRBlackBerryMMSMessageNode>>& mmsColumns() {
    using N = PRBlackBerryMMSMessageNode;
    static const QVector<CsvColumn<N>> columns{
        column("Number", &N::number),
        column("Phone", &N::phoneNumber),
        column("Content name", &N::contentDataName),
        column("Content type", &N::contentType),
        {"Content size", [](const N& n) { return QString::number(n.contentData.size()); }},
    };
    return columns;
}

// The picture of a vCard: the stored bytes when they are a picture type vCard readers know, else the
// decoded picture as PNG (lossless), else none.
void addPhoto(VCardBuilder& card, const PRBlackBerryContactNode& contact) {
    const QByteArray type = imageType(contact.photoData);
    if (!type.isEmpty()) {
        card.addRaw("PHOTO;ENCODING=b;TYPE=" + type, contact.photoData.toBase64());
        return;
    }
    if (contact.photo.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (contact.photo.save(&buffer, "PNG"))
        card.addRaw("PHOTO;ENCODING=b;TYPE=PNG", png.toBase64());
}

// The name a card is shown under: the contact's name, else what else identifies it.
QString formattedName(const PRBlackBerryContactNode& contact) {
    for (const QString& candidate : {contact.name, contact.company, contact.email, contact.mobilePhone,
                                     contact.workPhone, contact.homePhone, contact.pinNumber}) {
        if (!candidate.trimmed().isEmpty())
            return candidate;
    }
    return QStringLiteral("Unkown");
}

AndroidSms androidSms(const PRBlackBerrySMSMessageNode& node) {
    AndroidSms sms;
    sms.address = node.phoneNumber;
    sms.type = node.messageType == QLatin1String("outgoing") ? AndroidSms::Sent : AndroidSms::Received;
    sms.body = node.content;
    return sms;
}

// A UID that is the same in every export of the same backup and differs between entries.
QString eventUid(int index, const PRBlackBerryCalenderNode& node) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData((node.subject + QChar(0) + node.information).toUtf8());
    return QStringLiteral("%1-%2@quorvane")
        .arg(index + 1)
        .arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

void writeIf(ExportWriter& writer, bool wanted, const QString& folder, const char* fileName,
             const std::function<QByteArray()>& bytes) {
    if (wanted && !writer.exportFolder().isEmpty())
        writer.write(folder, QLatin1String(fileName), bytes());
}

} // namespace

QString exportFolderFor(const QString& chosenFolder) {
    return chosenFolder + "/Quorvane";
}

bool parseExportFormats(const QString& list, ExportFormats& formats, QString& unknown) {
    static const QHash<QString, ExportFormat> words{{"txt", ExportFormat::Text},
                                                    {"vcf", ExportFormat::VCard},
                                                    {"csv", ExportFormat::Csv},
                                                    {"ics", ExportFormat::ICalendar},
                                                    {"xml", ExportFormat::Xml}};
    ExportFormats parsed;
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

QString lastPathComponent(const QString& path) {
    const int separator = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(separator + 1);
}

QByteArray vCardText(const PRBlackBerryContactNode& contact) {
    VCardBuilder card;
    card.addText("FN", formattedName(contact));
    // The record keeps no name parts; the whole name is the given name, which readers show as it is.
    card.addStructured("N", {QString(), contact.name, QString(), QString(), QString()}, true);
    card.addStructured("ORG", {contact.company});
    card.addText("TITLE", contact.title);
    card.addText("EMAIL;TYPE=INTERNET", contact.email);
    // One number at most is the preferred one: the number the handset's record extended last.
    bool prefGiven = false;
    const auto tel = [&](const QByteArray& types, const QString& number) {
        if (number.isEmpty())
            return;
        const bool pref = !prefGiven && number == contact.phoneNumber;
        prefGiven = prefGiven || pref;
        card.addText("TEL;TYPE=" + types + (pref ? ",PREF" : ""), number);
    };
    tel("CELL", contact.mobilePhone);
    tel("WORK,VOICE", contact.workPhone);
    tel("HOME,VOICE", contact.homePhone);
    card.addText("X-BLACKBERRY-PIN", contact.pinNumber);
    // Post office box; extended; street; city; province; postal code; country.
    card.addStructured("ADR;TYPE=WORK", {QString(), QString(), contact.address, contact.address2,
                                         contact.address3, contact.address5, contact.address4});
    card.addRaw("BDAY", birthdayDate(contact.birthday).toLatin1());
    card.addText("URL", contact.homePage);
    card.addText("NOTE", contact.note);
    addPhoto(card, contact);
    return card.finish();
}

QByteArray contactsCsv(const QList<PRBlackBerryContactNode*>& list) {
    return csvFile(list, contactColumns());
}

QByteArray messagesCsv(const QList<PRBlackBerrySMSMessageNode*>& list) {
    return csvFile(list, messageColumns());
}

QByteArray notesCsv(const QList<PRBlackBerryNoteNode*>& list) {
    return csvFile(list, noteColumns());
}

QByteArray callsCsv(const QList<PRBlackBerryCallNode*>& list) {
    return csvFile(list, callColumns());
}

QByteArray calendarCsv(const QList<PRBlackBerryCalenderNode*>& list) {
    return csvFile(list, calendarColumns());
}

QByteArray calendarIcs(const QList<PRBlackBerryCalenderNode*>& list, const QDateTime& stamp) {
    ICalendarWriter ics(stamp);
    for (int i = 0; i < list.size(); ++i) {
        const PRBlackBerryCalenderNode& node = *list.at(i);
        CalendarEvent event;
        event.uid = eventUid(i, node);
        event.summary = node.subject;
        event.description = node.information;
        ics.addEvent(event);
    }
    return ics.finish();
}

QByteArray messagesXml(const QList<PRBlackBerrySMSMessageNode*>& list) {
    QList<AndroidSms> messages;
    messages.reserve(list.size());
    for (const PRBlackBerrySMSMessageNode* node : list)
        messages << androidSms(*node);
    return androidSmsXml(messages);
}

QByteArray messageListing(const QList<PRBlackBerrySMSMessageNode*>& list) {
    return listing(list, kMessageItems);
}
QByteArray noteListing(const QList<PRBlackBerryNoteNode*>& list) {
    return listing(list, kNoteItems);
}
QByteArray callListing(const QList<PRBlackBerryCallNode*>& list) {
    return listing(list, kCallItems);
}
QByteArray calendarListing(const QList<PRBlackBerryCalenderNode*>& list) {
    return listing(list, kCalendarItems);
}
QByteArray mmsListing(const QList<PRBlackBerryMMSMessageNode*>& list) {
    return listing(list, kMmsItems);
}

void writeContentStoreFiles(const QList<PRBlackBerryContentNode*>& list, ExportWriter& writer) {
    if (writer.exportFolder().isEmpty() || !writer.makeFolder(kContentStoreFolder))
        return;
    for (const PRBlackBerryContentNode* node : list)
        writer.write(kContentStoreFolder, lastPathComponent(node->fileName), node->data);
}

void writeContactCards(const QList<PRBlackBerryContactNode*>& list, ExportWriter& writer,
                       const ExportOptions& options) {
    if (writer.exportFolder().isEmpty() || !writer.makeFolder(kContactFolder))
        return;
    const bool vCards = options.formats.testFlag(ExportFormat::VCard);
    // The files of the whole list claim their names first, so that no contact's card takes them.
    writeIf(writer, vCards, kContactFolder, "All contacts.vcf", [&] {
        QByteArray all;
        for (const PRBlackBerryContactNode* node : list)
            all += vCardText(*node);
        return all;
    });
    writeIf(writer, options.formats.testFlag(ExportFormat::Csv), kContactFolder, "Contacts.csv",
            [&] { return contactsCsv(list); });
    if (!vCards)
        return;
    for (const PRBlackBerryContactNode* node : list)
        writer.write(kContactFolder, safeFileName(node->name) + ".vcf", vCardText(*node));
}

void writeMessageListing(const QList<PRBlackBerrySMSMessageNode*>& list, ExportWriter& writer,
                         const ExportOptions& options) {
    const QString folder = QStringLiteral("Message");
    writeIf(writer, options.formats.testFlag(ExportFormat::Text), folder, "Message.txt",
            [&] { return messageListing(list); });
    writeIf(writer, options.formats.testFlag(ExportFormat::Csv), folder, "Messages.csv",
            [&] { return messagesCsv(list); });
    writeIf(writer, options.formats.testFlag(ExportFormat::Xml), folder, "Messages.xml",
            [&] { return messagesXml(list); });
}

void writeNoteListing(const QList<PRBlackBerryNoteNode*>& list, ExportWriter& writer,
                      const ExportOptions& options) {
    const QString folder = QStringLiteral("Note");
    writeIf(writer, options.formats.testFlag(ExportFormat::Text), folder, "Note.txt",
            [&] { return noteListing(list); });
    writeIf(writer, options.formats.testFlag(ExportFormat::Csv), folder, "Notes.csv",
            [&] { return notesCsv(list); });
}

void writeCallListing(const QList<PRBlackBerryCallNode*>& list, ExportWriter& writer,
                      const ExportOptions& options) {
    const QString folder = QStringLiteral("Call History");
    writeIf(writer, options.formats.testFlag(ExportFormat::Text), folder, "Call Histroy.txt",
            [&] { return callListing(list); });
    writeIf(writer, options.formats.testFlag(ExportFormat::Csv), folder, "Calls.csv",
            [&] { return callsCsv(list); });
}

void writeCalendarListing(const QList<PRBlackBerryCalenderNode*>& list, ExportWriter& writer,
                          const ExportOptions& options) {
    const QString folder = QStringLiteral("Calendar");
    writeIf(writer, options.formats.testFlag(ExportFormat::Text), folder, "Calendar.txt",
            [&] { return calendarListing(list); });
    writeIf(writer, options.formats.testFlag(ExportFormat::Csv), folder, "Calendar.csv",
            [&] { return calendarCsv(list); });
    writeIf(writer, options.formats.testFlag(ExportFormat::ICalendar), folder, "Calendar.ics",
            [&] { return calendarIcs(list, options.stamp); });
}

void writeMmsListing(const QList<PRBlackBerryMMSMessageNode*>& list, ExportWriter& writer,
                     const ExportOptions& options) {
    if (writer.exportFolder().isEmpty() || !writer.makeFolder(kMmsFolder))
        return;
    // The listings' names are claimed first, so that no content part can take them; the CSV names the
    // file each part was written to, so its name is reserved now and its bytes written last.
    writeIf(writer, options.formats.testFlag(ExportFormat::Text), kMmsFolder, "MMS Message.txt",
            [&] { return mmsListing(list); });
    const bool csv = options.formats.testFlag(ExportFormat::Csv);
    const QString csvName = csv ? writer.reserve(kMmsFolder, QStringLiteral("MMS.csv")) : QString();
    QStringList partFiles;
    for (const PRBlackBerryMMSMessageNode* node : list)
        partFiles << QFileInfo(writer.write(kMmsFolder, node->contentDataName, node->contentData)).fileName();
    if (csv) {
        writer.writeReserved(kMmsFolder, csvName,
                             csvFile(list, mmsColumns(), [&](int i) { return QStringList{partFiles.at(i)}; },
                                     {QStringLiteral("Content file")}));
    }
}

void exportAll(const BackupRecords& records, ExportWriter& writer, const ExportOptions& options) {
    if (writer.exportFolder().isEmpty() || !writer.makeFolder(QString()))
        return;
    writeContentStoreFiles(records.contentList, writer);
    writeContactCards(records.contactList, writer, options);
    writeMessageListing(records.smsList, writer, options);
    writeNoteListing(records.noteList, writer, options);
    writeCallListing(records.callLogList, writer, options);
    writeCalendarListing(records.calendarList, writer, options);
    writeMmsListing(records.mmsList, writer, options);
}

WriteTally exportAll(const BackupRecords& records, const QString& exportFolder,
                     const ExportOptions& options) {
    ExportWriter writer(exportFolder);
    exportAll(records, writer, options);
    return {writer.written(), int(writer.failures().size())};
}

} // namespace BackupExport
