#include "ExportRoundTrip.h"

#include "ExportCheck.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// What a vCard or iCalendar reader gives back for a text: it knows one kind of line break.
QString lineFeeds(QString text) {
    return text.replace("\r\n", "\n").replace('\r', '\n');
}

// A handset's birthday is "DD/MM/YYYY"; some files hold ISO dates.
QString isoBirthday(const QString& stored) {
    QDate date = QDate::fromString(stored, "d/M/yyyy");
    if (!date.isValid())
        date = QDate::fromString(stored, Qt::ISODate);
    return date.isValid() ? date.toString("yyyy-MM-dd") : QString();
}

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

QJsonObject cardOf(const PRBlackBerryContactNode& c) {
    QString fn = "Unkown";
    for (const QString& candidate :
         {c.name, c.company, c.email, c.mobilePhone, c.workPhone, c.homePhone, c.pinNumber}) {
        if (!candidate.trimmed().isEmpty()) {
            fn = candidate;
            break;
        }
    }
    QJsonObject tel;
    QJsonValue pref;
    for (const auto& [kind, number] : {std::pair<const char*, QString>{"CELL", c.mobilePhone},
                                       {"WORK", c.workPhone},
                                       {"HOME", c.homePhone}}) {
        if (number.isEmpty())
            continue;
        tel.insert(kind, number);
        if (pref.isNull() && number == c.phoneNumber)
            pref = number;
    }
    const QStringList adr{"", "", c.address, c.address2, c.address3, c.address5, c.address4};
    const bool hasAdr = !(c.address + c.address2 + c.address3 + c.address4 + c.address5).isEmpty();
    QJsonArray adrJson;
    for (const QString& part : adr)
        adrJson.append(lineFeeds(part));
    return QJsonObject{{"fn", lineFeeds(fn)},
                       {"n", QJsonArray{"", lineFeeds(c.name)}},
                       {"org", lineFeeds(c.company)},
                       {"title", lineFeeds(c.title)},
                       {"email", lineFeeds(c.email)},
                       {"tel", tel},
                       {"pref", pref},
                       {"adr", hasAdr ? QJsonValue(adrJson) : QJsonValue()},
                       {"note", lineFeeds(c.note)},
                       {"url", lineFeeds(c.homePage)},
                       {"bday", isoBirthday(c.birthday)},
                       {"photo", photoOf(c)}};
}

// How a CSV cell shows a picture and a byte field.
QString pictureText(const QImage& photo) {
    return photo.isNull() ? QString() : QString("%1x%2").arg(photo.width()).arg(photo.height());
}
QString bytesText(const QByteArray& bytes) {
    return QString("%1 bytes sha256:%2")
        .arg(bytes.size())
        .arg(QString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

template <typename Node, typename Row>
QJsonDocument csvOf(const QStringList& header, const QList<Node*>& list, Row row) {
    QJsonArray rows;
    for (const Node* node : list)
        rows.append(QJsonArray::fromStringList(row(*node)));
    return QJsonDocument(QJsonObject{{"header", QJsonArray::fromStringList(header)}, {"rows", rows}});
}

} // namespace

QString exportRoundTripFindings(const BackupRecords& r, const QString& folder) {
    QString findings;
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
    check("vcf", "Contact/All contacts.vcf", QJsonDocument(cards));
    check("csv", "Contact/Contacts.csv",
          csvOf({"name", "company", "title", "photo", "email", "phoneNumber", "workPhone", "homePhone",
                 "mobilePhone", "pinNumber", "address", "address2", "address3", "address4", "address5",
                 "birthday", "homePage", "note"},
                r.contactList, [](const PRBlackBerryContactNode& c) {
                    return QStringList{c.name,        c.company,     c.title,     pictureText(c.photo),
                                       c.email,       c.phoneNumber, c.workPhone, c.homePhone,
                                       c.mobilePhone, c.pinNumber,   c.address,   c.address2,
                                       c.address3,    c.address4,    c.address5,  c.birthday,
                                       c.homePage,    c.note};
                }));

    check(
        "csv", "Message/Messages.csv",
        csvOf({"content", "phoneNumber", "messageType"}, r.smsList, [](const PRBlackBerrySMSMessageNode& m) {
            return QStringList{m.content, m.phoneNumber, m.messageType};
        }));
    QJsonArray sms;
    for (const PRBlackBerrySMSMessageNode* m : r.smsList)
        sms.append(QJsonObject{{"address", m->phoneNumber},
                               {"date", "0"},
                               {"type", m->messageType == "outgoing" ? "2" : "1"},
                               {"body", m->content},
                               {"readable_date", ""},
                               {"contact_name", "(Unknown)"}});
    check("xml", "Message/Messages.xml", QJsonDocument(sms));

    check("csv", "Note/Notes.csv", csvOf({"title", "content"}, r.noteList, [](const PRBlackBerryNoteNode& n) {
              return QStringList{n.title, n.content};
          }));
    check("csv", "Call History/Calls.csv",
          csvOf({"name", "phoneNumber", "callType", "duration"}, r.callLogList,
                [](const PRBlackBerryCallNode& c) {
                    return QStringList{c.name, c.phoneNumber, c.callType, c.duration};
                }));
    check("csv", "Calendar/Calendar.csv",
          csvOf({"subject", "information"}, r.calendarList, [](const PRBlackBerryCalenderNode& c) {
              return QStringList{c.subject, c.information};
          }));
    QJsonArray events;
    for (const PRBlackBerryCalenderNode* c : r.calendarList)
        events.append(QJsonObject{{"uid", QJsonValue()},
                                  {"start", QJsonValue()},
                                  {"end", QJsonValue()},
                                  {"allDay", false},
                                  {"summary", lineFeeds(c->subject)},
                                  {"description", lineFeeds(c->information)},
                                  {"location", ""}});
    check("ics", "Calendar/Calendar.ics", QJsonDocument(events));

    check("csv", "MMS Message/MMS.csv",
          csvOf({"number", "phoneNumber", "contentDataName", "contentType", "contentData"}, r.mmsList,
                [](const PRBlackBerryMMSMessageNode& m) {
                    return QStringList{m.number, m.phoneNumber, m.contentDataName, m.contentType,
                                       bytesText(m.contentData)};
                }));
    return findings;
}
