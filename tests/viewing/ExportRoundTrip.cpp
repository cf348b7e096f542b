/*
 * Builds, for every file of an export that a standard reader can parse, the JSON that such a
 * reader should return when it is fed the backup's nodes, and passes that JSON with the file to
 * exportCheck. exportRoundTripFindings resolves message contact names first, then walks the
 * contacts, messages, notes, calls, calendar entries and MMS in list order. The helpers turn node
 * fields into the form a reader returns: line breaks as LF, birthdays as ISO dates, photos as a
 * type and a hash, and times as UTC ISO text. Findings from all files are joined into one string,
 * and a file that is absent from the folder gives a "missing:" line instead of a check.
 */
#include "ExportRoundTrip.h"

#include "ExportCheck.h"
#include "viewing/ContactNames.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>

namespace {

// What a vCard or iCalendar reader gives back for a text: it knows one kind of line break.
QString lineFeeds(QString text) {
    // CRLF is replaced first so that it becomes one "\n" and not two; a lone CR is handled after
    // that. Example: "a\r\nb\rc" becomes "a\nb\nc".
    return text.replace("\r\n", "\n").replace('\r', '\n');
}

// A handset's birthday is "DD/MM/YYYY"; some files hold ISO dates.
QString isoBirthday(const QString& stored) {
    // "d/M/yyyy" accepts one or two digits for day and month, so "3/7/1980" gives 1980-07-03.
    // "1980-07-03" fails this format and is caught by the ISO fallback. Any other text gives an
    // empty string, and cardOf then keeps the raw anniversary text.
    QDate date = QDate::fromString(stored, "d/M/yyyy");
    if (!date.isValid())
        date = QDate::fromString(stored, Qt::ISODate);
    return date.isValid() ? date.toString("yyyy-MM-dd") : QString();
}

// The expected PHOTO of a card. The type comes from the first bytes of photoData, and sha256 is
// computed over exactly those bytes, so the reader's decoded photo must match them byte for byte.
// Empty photoData with a null image gives null, meaning no PHOTO property. A non-null image in an
// unrecognised format expects PNG with a null hash.
QJsonValue photoOf(const PRBlackBerryContactNode& c) {
    const QByteArray& data = c.photoData;
    QString type;
    if (data.startsWith("\xff\xd8\xff"))
        type = "JPEG";
    else if (data.startsWith("\x89PNG"))
        type = "PNG";
    else if (data.startsWith("GIF8"))
        type = "GIF";
    // A picture stored in another format goes in decoded, as PNG: its bytes are not the stored ones.
    if (type.isEmpty())
        return c.photo.isNull() ? QJsonValue() : QJsonObject{{"type", "PNG"}, {"sha256", QJsonValue()}};
    return QJsonObject{
        {"type", type},
        {"sha256", QString(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex())}};
}

// Parts of a structured value as a reader gives them back, or null when every part is empty (the
// property is then left out).
QJsonValue partsOf(const QStringList& parts) {
    // Joining all parts and testing for empty means every part is empty; for example {"", "", "",
    // "", "", "", ""} gives null. A part made only of spaces is not empty, so it keeps the
    // property.
    if (parts.join(QString()).isEmpty())
        return QJsonValue();
    QJsonArray json;
    for (const QString& part : parts)
        json.append(lineFeeds(part));
    return json;
}

// FN is the first candidate that is not blank after trimming, in the order name, company, email,
// mobile, work, home, PIN. The untrimmed value is the one used. When all candidates are blank, FN
// is the fixed text on the next line.
QJsonObject cardOf(const PRBlackBerryContactNode& c) {
    QString fn = "Unkown";
    for (const QString& candidate :
         {c.name, c.company, c.email, c.mobilePhone, c.workPhone, c.homePhone, c.pinNumber}) {
        if (!candidate.trimmed().isEmpty()) {
            fn = candidate;
            break;
        }
    }
    // Every number of the record with its kinds, in card order; the first that is the record's main
    // number is the preferred one.
    QJsonArray tel;
    QJsonValue pref;
    // The order of this list is the order in which TEL lines are expected, and both mobilePhone
    // and mobilePhone2 are CELL. pref is the first number equal to phoneNumber; if none matches,
    // pref stays null. For Ann Lee, phoneNumber "+44 7700 900101" equals mobilePhone, so her CELL
    // number is preferred.
    for (const auto& [kind, number] : {std::pair<const char*, QString>{"CELL", c.mobilePhone},
                                       {"WORK,VOICE", c.workPhone},
                                       {"HOME,VOICE", c.homePhone},
                                       {"CELL", c.mobilePhone2},
                                       {"VOICE", c.otherPhone},
                                       {"PAGER", c.pager},
                                       {"WORK,FAX", c.fax},
                                       {"HOME,FAX", c.homeFax}}) {
        // An empty number adds no TEL line. pref is compared and stored before lineFeeds is
        // applied.
        if (number.isEmpty())
            continue;
        tel.append(QJsonArray{kind, lineFeeds(number)});
        if (pref.isNull() && number == c.phoneNumber)
            pref = number;
    }
    QJsonObject adr;
    // The two leading empty parts fill the vCard ADR post-office-box and extended-address
    // positions. The five fields then fill the remaining positions in this order, with address5
    // placed ahead of address4.
    const QJsonValue work = partsOf({"", "", c.address, c.address2, c.address3, c.address5, c.address4});
    if (!work.isNull())
        adr.insert("WORK", work);
    // Blank home street lines are dropped and the rest are joined with ", ". For example, "1 High
    // St", "" and "Flat 2" give "1 High St, Flat 2".
    QStringList street;
    for (const QString& line : {c.homeAddress1, c.homeAddress2, c.homeAddress3}) {
        if (!line.trimmed().isEmpty())
            street << line;
    }
    const QJsonValue home =
        partsOf({"", "", street.join(", "), c.homeCity, c.homeProvince, c.homePostalCode, c.homeCountry});
    if (!home.isNull())
        adr.insert("HOME", home);
    QJsonArray categories;
    // Categories are split on commas, each item is trimmed, and empty items are dropped. " a, ,b "
    // gives ["a","b"], and an empty field gives an empty array.
    for (const QString& item : c.categories.split(',')) {
        const QString trimmed = lineFeeds(item).trimmed();
        if (!trimmed.isEmpty())
            categories.append(trimmed);
    }
    const QString anniversary = isoBirthday(c.anniversary);
    // A record with a last name has a structured name; otherwise the whole name is the given name.
    const QJsonArray n = c.lastName.isEmpty() ? QJsonArray{"", lineFeeds(c.name)}
                                              : QJsonArray{lineFeeds(c.lastName), lineFeeds(c.firstName)};
    return QJsonObject{{"fn", lineFeeds(fn)},
                       {"n", n},
                       {"nickname", lineFeeds(c.nickname)},
                       {"org", lineFeeds(c.company)},
                       {"title", lineFeeds(c.title)},
                       {"email", lineFeeds(c.email)},
                       {"tel", tel},
                       {"pref", pref},
                       {"adr", adr},
                       {"note", lineFeeds(c.note)},
                       {"url", lineFeeds(c.homePage)},
                       {"bday", isoBirthday(c.birthday)},
                       {"anniversary", anniversary.isEmpty() ? lineFeeds(c.anniversary) : anniversary},
                       {"categories", categories},
                       {"photo", photoOf(c)}};
}

// A time as a CSV cell shows it: ISO 8601 in UTC, with milliseconds for messages and calls.
QString isoCell(const QDateTime& time, bool milliseconds) {
    // An invalid time gives an empty cell, both here and in the iCalendar timed branch.
    if (!time.isValid())
        return QString();
    // The time is converted to UTC before 'Z' is written as a literal. Example: 14:00 UTC on
    // 2010-06-12 gives "2010-06-12T14:00:00.000Z" with milliseconds, or "2010-06-12T14:00:00Z"
    // without.
    return time.toUTC().toString(milliseconds ? "yyyy-MM-ddTHH:mm:ss.zzz'Z'" : "yyyy-MM-ddTHH:mm:ss'Z'");
}

// The SMS restore app's type: 1 received, 2 sent, 3 draft, 5 failed; by direction without a status.
QString smsType(const PRBlackBerrySMSMessageNode& m) {
    // A known status takes precedence over messageType. An empty or unknown status falls back to
    // the direction: "outgoing" gives "2" and anything else gives "1".
    static const QMap<QString, QString> byStatus{
        {"received", "1"}, {"sent", "2"}, {"draft", "3"}, {"failed", "5"}};
    if (byStatus.contains(m.status))
        return byStatus.value(m.status);
    return m.messageType == "outgoing" ? "2" : "1";
}

// How a CSV cell shows a picture and a byte field.
QString pictureText(const QSize& photo) {
    // An invalid size, meaning no photo, gives an empty cell; a 40 by 30 photo gives "40x30".
    return photo.isValid() ? QString("%1x%2").arg(photo.width()).arg(photo.height()) : QString();
}
QString bytesText(const QByteArray& bytes) {
    // Example: 22 bytes give "22 bytes sha256:" followed by 64 hex digits. Empty data still gives
    // "0 bytes sha256:" followed by the hash of empty input.
    return QString("%1 bytes sha256:%2")
        .arg(bytes.size())
        .arg(QString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

// The expected CSV has a header row and one row per node in list order. The row callback maps one
// node to its cells, which must be in header order.
template <typename Node, typename Row>
QJsonDocument csvOf(const QStringList& header, const QList<Node*>& list, Row row) {
    QJsonArray rows;
    for (const Node* node : list)
        rows.append(QJsonArray::fromStringList(row(*node)));
    return QJsonDocument(QJsonObject{{"header", QJsonArray::fromStringList(header)}, {"rows", rows}});
}

} // namespace

// Each check appends what it finds; an empty result means every file checked held what was
// expected.
QString exportRoundTripFindings(const BackupRecords& r, const QString& folder) {
    // Messages name their contact in the export as in the window.
    resolveContactNames(r);
    QString findings;
    // The file name is relative to folder. When the file does not exist, a "missing:" line is
    // added and the reader is never started for it.
    const auto check = [&](const char* kind, const QString& file, const QJsonDocument& expected) {
        const QString path = folder + '/' + file;
        if (!QFileInfo::exists(path)) {
            findings += "missing: " + file + "\n";
            return;
        }
        findings += exportCheck(kind, path, expected);
    };

    QJsonArray cards;
    for (const PRBlackBerryContactNode* c : r.contactList) {
        cards.append(cardOf(*c));
        // Each contact's own file, where its name is the only one of its kind.
        int sameName = 0;
        for (const PRBlackBerryContactNode* other : r.contactList)
            sameName += other->name.compare(c->name, Qt::CaseInsensitive) == 0 ? 1 : 0;
        if (sameName == 1 && !c->name.isEmpty() &&
            !c->name.contains(QRegularExpression("[/\\\\:*?\"<>|\\x00-\\x1f]")) &&
            c->name.trimmed() == c->name)
            check("vcf", "Contact/" + c->name + ".vcf", QJsonDocument(QJsonArray{cardOf(*c)}));
    }
    // The combined file must hold every card, in contactList order.
    check("vcf", "Contact/All contacts.vcf", QJsonDocument(cards));
    // CSV cells carry the node fields as stored: no line-break normalisation, and birthday and
    // anniversary are not converted to ISO dates.
    check("csv", "Contact/Contacts.csv",
          csvOf({"name",         "company",        "title",        "photo",        "email",
                 "phoneNumber",  "workPhone",      "homePhone",    "mobilePhone",  "pinNumber",
                 "address",      "address2",       "address3",     "address4",     "address5",
                 "birthday",     "homePage",       "note",         "firstName",    "lastName",
                 "nickname",     "mobilePhone2",   "otherPhone",   "pager",        "fax",
                 "homeFax",      "homeAddress1",   "homeAddress2", "homeAddress3", "homeCity",
                 "homeProvince", "homePostalCode", "homeCountry",  "categories",   "anniversary"},
                r.contactList, [](const PRBlackBerryContactNode& c) {
                    return QStringList{
                        c.name,         c.company,      c.title,        pictureText(c.photoSize),
                        c.email,        c.phoneNumber,  c.workPhone,    c.homePhone,
                        c.mobilePhone,  c.pinNumber,    c.address,      c.address2,
                        c.address3,     c.address4,     c.address5,     c.birthday,
                        c.homePage,     c.note,         c.firstName,    c.lastName,
                        c.nickname,     c.mobilePhone2, c.otherPhone,   c.pager,
                        c.fax,          c.homeFax,      c.homeAddress1, c.homeAddress2,
                        c.homeAddress3, c.homeCity,     c.homeProvince, c.homePostalCode,
                        c.homeCountry,  c.categories,   c.anniversary};
                }));

    check("csv", "Message/Messages.csv",
          csvOf({"content", "phoneNumber", "messageType", "dateTime", "serviceCentreDateTime", "status",
                 "contactName"},
                r.smsList, [](const PRBlackBerrySMSMessageNode& m) {
                    return QStringList{m.content,
                                       m.phoneNumber,
                                       m.messageType,
                                       isoCell(m.dateTime, true),
                                       isoCell(m.serviceCentreDateTime, true),
                                       m.status,
                                       m.contactName};
                }));
    // The SMS XML expectation. date is epoch milliseconds as text, or "0" when the message has no
    // time. readable_date uses local time and the C locale, so month names and AM/PM are English
    // whatever the system locale. An empty contact name is expected as "(Unknown)".
    QJsonArray sms;
    for (const PRBlackBerrySMSMessageNode* m : r.smsList) {
        const bool dated = m->dateTime.isValid();
        sms.append(QJsonObject{
            {"address", m->phoneNumber},
            {"date", dated ? QString::number(m->dateTime.toMSecsSinceEpoch()) : "0"},
            {"type", smsType(*m)},
            {"body", m->content},
            {"readable_date",
             dated ? QLocale::c().toString(m->dateTime.toLocalTime(), "MMM d, yyyy h:mm:ss AP") : ""},
            {"contact_name", m->contactName.isEmpty() ? "(Unknown)" : m->contactName}});
    }
    check("xml", "Message/Messages.xml", QJsonDocument(sms));

    check("csv", "Note/Notes.csv", csvOf({"title", "content"}, r.noteList, [](const PRBlackBerryNoteNode& n) {
              return QStringList{n.title, n.content};
          }));
    check(
        "csv", "Call History/Calls.csv",
        csvOf(
            {"name", "phoneNumber", "callType", "duration", "dateTime"}, r.callLogList,
            [](const PRBlackBerryCallNode& c) {
                return QStringList{c.name, c.phoneNumber, c.callType, c.duration, isoCell(c.dateTime, true)};
            }));
    check("csv", "Calendar/Calendar.csv",
          csvOf({"subject", "information", "start", "end", "allDay", "location"}, r.calendarList,
                [](const PRBlackBerryCalenderNode& c) {
                    return QStringList{c.subject,
                                       c.information,
                                       isoCell(c.start, false),
                                       isoCell(c.end, false),
                                       c.allDay ? "true" : "false",
                                       c.location};
                }));
    QJsonArray events;
    for (const PRBlackBerryCalenderNode* c : r.calendarList) {
        QJsonValue start, end;
        // An event is treated as all-day only when it also has a valid start. An all-day entry
        // without a start goes through the timed branch, where start stays null, and it is
        // exported with allDay false.
        if (c->allDay && c->start.isValid()) {
            // All-day: the days in UTC, the end being the first day after the event.
            const QDate first = c->start.toUTC().date();
            QDate after = c->end.isValid() ? c->end.toUTC().date() : QDate();
            // An end that is missing, invalid or not after the first day becomes the day after the
            // first day. Example: start and end both on 2010-06-12 give an end of 2010-06-13.
            if (!after.isValid() || after <= first)
                after = first.addDays(1);
            start = first.toString("yyyy-MM-dd");
            end = after.toString("yyyy-MM-dd");
        } else {
            if (c->start.isValid())
                start = isoCell(c->start, false);
            // The end is kept only when it is not before the start. An end earlier than the start
            // is expected to be absent, while an end with no start is kept.
            if (c->end.isValid() && (!c->start.isValid() || c->end >= c->start))
                end = isoCell(c->end, false);
        }
        events.append(QJsonObject{{"uid", QJsonValue()},
                                  {"start", start},
                                  {"end", end},
                                  {"allDay", c->allDay && c->start.isValid()},
                                  {"summary", lineFeeds(c->subject)},
                                  {"description", lineFeeds(c->information)},
                                  {"location", lineFeeds(c->location)}});
    }
    check("ics", "Calendar/Calendar.ics", QJsonDocument(events));

    // MMS content is compared by size and hash, through bytesText, rather than as raw bytes in a
    // cell.
    check("csv", "MMS Message/MMS.csv",
          csvOf({"number", "phoneNumber", "contentDataName", "contentType", "contentData"}, r.mmsList,
                [](const PRBlackBerryMMSMessageNode& m) {
                    return QStringList{m.number, m.phoneNumber, m.contentDataName, m.contentType,
                                       bytesText(m.contentData)};
                }));
    return findings;
}
