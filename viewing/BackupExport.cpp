#include "viewing/BackupExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace BackupExport {

namespace {

// Room for "_NNNN" and ".vcf" below the usual 255-byte limit of a file name.
constexpr int kMaxNameBytes = 200;
const char* const kUnknownName = "Unkown";

// name split into stem and extension (with its dot); a leading dot is no extension.
void splitExtension(const QString& name, QString& stem, QString& extension) {
    const int dot = name.lastIndexOf('.');
    if (dot <= 0) {
        stem = name;
        extension.clear();
        return;
    }
    stem = name.left(dot);
    extension = name.mid(dot);
}

} // namespace

QString exportFolderFor(const QString& chosenFolder) {
    return chosenFolder + "/Quorvane";
}

QString safeFileName(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool refused = u < 0x20 || u == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
        safe += refused ? QChar('_') : c;
    }
    safe = safe.trimmed();
    // Trailing dots and blanks are dropped by some file systems, which would merge two names.
    while (!safe.isEmpty() && (safe.endsWith('.') || safe.endsWith(' ')))
        safe.chop(1);
    if (safe.toUtf8().size() > kMaxNameBytes) {
        QString stem, extension;
        splitExtension(safe, stem, extension);
        if (extension.toUtf8().size() > kMaxNameBytes / 4)
            extension.clear();
        while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kMaxNameBytes)
            stem.chop(stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
        safe = stem + extension;
    }
    return safe.isEmpty() ? QString::fromLatin1(kUnknownName) : safe;
}

QString lastPathComponent(const QString& path) {
    const int separator = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(separator + 1);
}

QString uniqueFileName(const QString& name, QSet<QString>& taken) {
    QString candidate = name;
    if (taken.contains(candidate.toLower())) {
        QString stem, extension;
        splitExtension(name, stem, extension);
        for (int n = 1;; ++n) {
            candidate = stem + '_' + QString::number(n) + extension;
            if (!taken.contains(candidate.toLower()))
                break;
        }
    }
    taken.insert(candidate.toLower());
    return candidate;
}

QString escapeVCardValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == '\\' || c == ',' || c == ';') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\r') {
            // CR LF is one line break.
            if (i + 1 < value.size() && value.at(i + 1) == '\n')
                ++i;
            escaped += "\\n";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray vCardText(const PRBlackBerryContactNode& contact) {
    QString text = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    text += "FN:" + escapeVCardValue(contact.name) + "\r\n";
    // The structured name from the record's first and last name fields when it holds both; a lone name
    // part stays the whole name, as it always was.
    if (!contact.lastName.isEmpty())
        text +=
            "N:" + escapeVCardValue(contact.lastName) + ';' + escapeVCardValue(contact.firstName) + ";;;\r\n";
    else
        text += "N:" + escapeVCardValue(contact.name) + "\r\n";
    text += "ORG:" + escapeVCardValue(contact.company) + "\r\n";
    text += "EMAIL;INTERNET;HOME;PREF:" + escapeVCardValue(contact.email) + "\r\n";
    text += "TEL;HOME;PREF:" + escapeVCardValue(contact.homePhone) + "\r\n";
    text += "TEL;WORK;PREF:" + escapeVCardValue(contact.workPhone) + "\r\n";
    text += "TEL;CELL;PREF:" + escapeVCardValue(contact.mobilePhone) + "\r\n";
    text += "URL:" + escapeVCardValue(contact.homePage) + "\r\n";
    // The further fields, each only when the record holds it.
    const auto optional = [&text](const char* property, const QString& value) {
        if (!value.trimmed().isEmpty())
            text += QLatin1String(property) + escapeVCardValue(value) + "\r\n";
    };
    optional("NICKNAME:", contact.nickname);
    optional("TEL;CELL:", contact.mobilePhone2);
    optional("TEL;VOICE:", contact.otherPhone);
    optional("TEL;PAGER:", contact.pager);
    optional("TEL;WORK;FAX:", contact.fax);
    optional("TEL;HOME;FAX:", contact.homeFax);
    QStringList street;
    for (const QString& line : {contact.homeAddress1, contact.homeAddress2, contact.homeAddress3}) {
        if (!line.trimmed().isEmpty())
            street << line;
    }
    const QStringList home{street.join(QStringLiteral(", ")), contact.homeCity, contact.homeProvince,
                           contact.homePostalCode, contact.homeCountry};
    if (!home.join(QString()).trimmed().isEmpty()) {
        text += "ADR;HOME:;;";
        for (int i = 0; i < home.size(); ++i)
            text += escapeVCardValue(home.at(i)) + (i + 1 < home.size() ? ";" : "\r\n");
    }
    optional("CATEGORIES:", contact.categories);
    optional("X-ANNIVERSARY:", contact.anniversary);
    QByteArray bytes = text.toUtf8();
    if (!contact.photo.isNull()) {
        // A JPEG or PNG picture goes out as it was stored: the contact keeps only a small copy of a large
        // one. Anything else is written from the picture shown.
        const QByteArray& stored = contact.photoData;
        if (stored.startsWith("\xFF\xD8\xFF")) {
            bytes += "PHOTO;ENCODING=b;TYPE=JPEG:" + stored.toBase64() + "\r\n";
        } else if (stored.startsWith("\x89PNG\r\n\x1A\n")) {
            bytes += "PHOTO;ENCODING=b;TYPE=PNG:" + stored.toBase64() + "\r\n";
        } else {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            contact.photo.save(&buffer, "JPEG", 90);
            bytes += "PHOTO;ENCODING=b;TYPE=JPEG:" + jpeg.toBase64() + "\r\n";
        }
    }
    // Every content line of a vCard ends with CRLF, the last one too.
    bytes += "END:VCARD\r\n";
    return bytes;
}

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

bool writeWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

QString makeCategoryFolder(const QString& exportFolder, const char* name) {
    const QString folder = exportFolder + '/' + QLatin1String(name);
    return QDir().mkpath(folder) ? folder : QString();
}

WriteTally writeListingFile(const QByteArray& bytes, const QString& folder, const char* fileName) {
    WriteTally tally;
    if (writeWholeFile(folder + '/' + QLatin1String(fileName), bytes))
        ++tally.written;
    else
        ++tally.failed;
    return tally;
}

WriteTally writeContentStoreFileSet(const QList<PRBlackBerryContentNode*>& list, const QString& folder) {
    WriteTally tally;
    QSet<QString> taken;
    for (const PRBlackBerryContentNode* node : list) {
        const QString name = uniqueFileName(safeFileName(lastPathComponent(node->fileName)), taken);
        if (writeWholeFile(folder + '/' + name, node->data))
            ++tally.written;
        else
            ++tally.failed;
    }
    return tally;
}

WriteTally writeContactCardSet(const QList<PRBlackBerryContactNode*>& list, const QString& folder) {
    WriteTally tally;
    for (const PRBlackBerryContactNode* node : list) {
        // An existing vCard is never overwritten: a second export adds numbered siblings.
        const QString name = safeFileName(node->name);
        QString path = folder + '/' + name + ".vcf";
        for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
            path = folder + '/' + name + '_' + QString::number(n) + ".vcf";
        if (writeWholeFile(path, vCardText(*node)))
            ++tally.written;
        else
            ++tally.failed;
    }
    return tally;
}

WriteTally writeMmsPartSet(const QList<PRBlackBerryMMSMessageNode*>& list, const QString& folder) {
    WriteTally tally;
    // The listing's own name is taken, so no content part can overwrite it.
    QSet<QString> taken;
    if (const char* listing = BackupCategories::category<PRBlackBerryMMSMessageNode>().listingFile)
        taken.insert(QString::fromLatin1(listing).toLower());
    for (const PRBlackBerryMMSMessageNode* node : list) {
        const QString name = uniqueFileName(safeFileName(node->contentDataName), taken);
        if (writeWholeFile(folder + '/' + name, node->contentData))
            ++tally.written;
        else
            ++tally.failed;
    }
    return tally;
}

WriteTally writeContentStoreFiles(const QList<PRBlackBerryContentNode*>& list, const QString& exportFolder) {
    return writeCategory(list, exportFolder);
}
WriteTally writeContactCards(const QList<PRBlackBerryContactNode*>& list, const QString& exportFolder) {
    return writeCategory(list, exportFolder);
}
WriteTally writeMessageListing(const QList<PRBlackBerrySMSMessageNode*>& list, const QString& exportFolder) {
    return writeCategory(list, exportFolder);
}
WriteTally writeNoteListing(const QList<PRBlackBerryNoteNode*>& list, const QString& exportFolder) {
    return writeCategory(list, exportFolder);
}
WriteTally writeCallListing(const QList<PRBlackBerryCallNode*>& list, const QString& exportFolder) {
    return writeCategory(list, exportFolder);
}
WriteTally writeCalendarListing(const QList<PRBlackBerryCalenderNode*>& list, const QString& exportFolder) {
    return writeCategory(list, exportFolder);
}
WriteTally writeMmsListing(const QList<PRBlackBerryMMSMessageNode*>& list, const QString& exportFolder) {
    return writeCategory(list, exportFolder);
}

WriteTally exportAll(const BackupRecords& records, const QString& exportFolder) {
    WriteTally tally;
    if (exportFolder.isEmpty())
        return tally;
    if (!QDir().mkpath(exportFolder)) {
        ++tally.failed;
        return tally;
    }
    std::vector<std::pair<int, std::function<WriteTally()>>> writers;
    BackupCategories::forEachCategory([&](const auto& row) {
        writers.emplace_back(row.exportRank, [&records, &exportFolder, &row] {
            return writeCategory(records.*(row.list), exportFolder);
        });
    });
    std::stable_sort(writers.begin(), writers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& writer : writers)
        tally += writer.second();
    return tally;
}

} // namespace BackupExport
