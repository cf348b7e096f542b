#include "viewing/BackupExport.h"

#include <QBuffer>
#include <QImage>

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

void writeListing(ExportWriter& writer, const char* folderName, const char* fileName,
                  const QByteArray& bytes) {
    if (writer.exportFolder().isEmpty())
        return;
    writer.write(QLatin1String(folderName), QLatin1String(fileName), bytes);
}

} // namespace

QString exportFolderFor(const QString& chosenFolder) {
    return chosenFolder + "/Quorvane";
}

QString lastPathComponent(const QString& path) {
    const int separator = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(separator + 1);
}

QByteArray vCardText(const PRBlackBerryContactNode& contact) {
    QString text = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    text += "FN:" + escapeVCardValue(contact.name) + "\r\n";
    text += "N:" + escapeVCardValue(contact.name) + "\r\n";
    text += "ORG:" + escapeVCardValue(contact.company) + "\r\n";
    text += "EMAIL;INTERNET;HOME;PREF:" + escapeVCardValue(contact.email) + "\r\n";
    text += "TEL;HOME;PREF:" + escapeVCardValue(contact.homePhone) + "\r\n";
    text += "TEL;WORK;PREF:" + escapeVCardValue(contact.workPhone) + "\r\n";
    text += "TEL;CELL;PREF:" + escapeVCardValue(contact.mobilePhone) + "\r\n";
    text += "URL:" + escapeVCardValue(contact.homePage) + "\r\n";
    QByteArray bytes = text.toUtf8();
    if (!contact.photo.isNull()) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        contact.photo.save(&buffer, "JPEG", 90);
        bytes += "PHOTO;ENCODING=b;TYPE=JPEG:" + jpeg.toBase64() + "\r\n";
    }
    // Every content line of a vCard ends with CRLF, the last one too.
    bytes += "END:VCARD\r\n";
    return bytes;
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

void writeContactCards(const QList<PRBlackBerryContactNode*>& list, ExportWriter& writer) {
    if (writer.exportFolder().isEmpty() || !writer.makeFolder(kContactFolder))
        return;
    for (const PRBlackBerryContactNode* node : list)
        writer.write(kContactFolder, safeFileName(node->name) + ".vcf", vCardText(*node));
}

void writeMessageListing(const QList<PRBlackBerrySMSMessageNode*>& list, ExportWriter& writer) {
    writeListing(writer, "Message", "Message.txt", messageListing(list));
}

void writeNoteListing(const QList<PRBlackBerryNoteNode*>& list, ExportWriter& writer) {
    writeListing(writer, "Note", "Note.txt", noteListing(list));
}

void writeCallListing(const QList<PRBlackBerryCallNode*>& list, ExportWriter& writer) {
    writeListing(writer, "Call History", "Call Histroy.txt", callListing(list));
}

void writeCalendarListing(const QList<PRBlackBerryCalenderNode*>& list, ExportWriter& writer) {
    writeListing(writer, "Calendar", "Calendar.txt", calendarListing(list));
}

void writeMmsListing(const QList<PRBlackBerryMMSMessageNode*>& list, ExportWriter& writer) {
    if (writer.exportFolder().isEmpty() || !writer.makeFolder(kMmsFolder))
        return;
    // The listing's name is claimed first, so no content part can take it.
    writer.write(kMmsFolder, QStringLiteral("MMS Message.txt"), mmsListing(list));
    for (const PRBlackBerryMMSMessageNode* node : list)
        writer.write(kMmsFolder, node->contentDataName, node->contentData);
}

void exportAll(const BackupRecords& records, ExportWriter& writer) {
    if (writer.exportFolder().isEmpty() || !writer.makeFolder(QString()))
        return;
    writeContentStoreFiles(records.contentList, writer);
    writeContactCards(records.contactList, writer);
    writeMessageListing(records.smsList, writer);
    writeNoteListing(records.noteList, writer);
    writeCallListing(records.callLogList, writer);
    writeCalendarListing(records.calendarList, writer);
    writeMmsListing(records.mmsList, writer);
}

WriteTally exportAll(const BackupRecords& records, const QString& exportFolder) {
    ExportWriter writer(exportFolder);
    exportAll(records, writer);
    return {writer.written(), int(writer.failures().size())};
}

} // namespace BackupExport
