/*
 * Defines a small backup twice: once as input database records (databases), and once as the exact
 * bytes an export of it must write (exportTree). treeOf reads an export folder into the same
 * path-to-bytes form, and treeDifference compares the two trees. Shared helpers (photo, sunset,
 * kDocument) feed both the input and the expectation, so expected bytes are derived from the same
 * source. Local-time text is computed at run time through listed and the sms lambda, and the .ics
 * timestamp is masked by treeOf with kExportTime, which exportTree writes in its place.
 */
#include "SmallBackup.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QVector>

using namespace IpdFields;

namespace SmallBackup {

namespace {

// Writes the encoded image into memory through a QBuffer. A quality of -1 leaves the format's
// default.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A 64 by 48 gradient: red falls by 2 per row from 250 to 156, green rises by 1 per column from
// 120 to 183, and blue is fixed at 60. Because the pixels never change, exportTree can encode the
// same image again and compare it with the exported Content Store file.
QImage sunset() {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(250 - y * 2, 120 + x, 60));
    return image;
}

// Turned into a QByteArray from a C string, so the array holds the text without the terminating
// NUL.
const char kDocument[] = "Passport\nCharger\n";
// Stands in the expected .ics for the DTSTAMP line, and treeOf writes the same text over the real
// one.
const QByteArray kExportTime = "DTSTAMP:(export time)";

} // namespace

// Formats a UTC time as local "yyyy-MM-dd HH:mm" followed by its offset in hours and minutes. An
// offset of +330 minutes gives " +05:30", -300 gives " -05:00", and UTC gives " +00:00".
QByteArray listed(qint64 milliseconds) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    return (local.toString("yyyy-MM-dd HH:mm") +
            QString::asprintf(" %c%02d:%02d", offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60))
        .toUtf8();
}

// A solid 40 by 30 image, which is why Ann Lee's photo cell in the expected Contacts.csv is
// "40x30".
QImage photo() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(30, 144, 255));
    return image;
}

QStringList contactNames() {
    return {"Mia Park", "Ann Lee", QString::fromUtf8("Zoë Ångström"), "Bob Stone"};
}

QString homePhoneOf(const QString& name) {
    if (name == "Ann Lee")
        return "+44 20 7946 0102";
    if (name == "Mia Park")
        return "+1 555 0190";
    return QString();
}

// Contact fields are given by number. Ann Lee's company holds a comma and a semicolon, which the
// expected vCard escapes and the expected CSV quotes. No file in exportTree is built from the
// AutoText database.
QList<DatabaseRecords> databases() {
    DatabaseRecords contacts{"Address Book - All", {}};
    contacts.records
        << contactFields({text(32, "Mia Park"), text(1, "mia@example.com"), text(7, "+1 555 0190")})
        << contactFields({text(32, "Ann Lee"), text(33, "Lee, Sons; Co"), text(55, "Director"),
                          text(1, "ann@example.org"), text(6, "+44 20 7946 0101"),
                          text(7, "+44 20 7946 0102"), text(8, "+44 7700 900101"), text(10, "2A00F00"),
                          text(54, "http://example.org/ann"), text(64, "Met at the harbour"),
                          bytes(77, encoded(photo(), "PNG"))})
        << contactFields({text(32, QString::fromUtf8("Zoë Ångström")), text(8, "+46 70 000 02 02")})
        << contactFields({text(32, "Bob Stone"), text(6, "+1 555 0111")});
    DatabaseRecords calls{"Phone Call Logs", {}};
    // In the expected tree, 42 appears as "42seconds" with "Ingoing", and 125 appears as
    // "2minutes" with "Outgoing".
    calls.records << callLogFields("Ann Lee", "+447700900101", 0, 42)
                  << callLogFields("Bob Stone", "+15550111", 1, 125);
    DatabaseRecords sms{"SMS Messages", {}};
    // The times are one minute apart, from 2010-06-12T14:00:00Z onward as the expected CSV shows.
    // The third number matches no contact, so its contact name is empty in the CSV and "(Unknown)"
    // in the XML.
    sms.records << smsFields(true, "+447700900101", "Dinner at 7?", 1276351200000ull)
                << smsFields(false, "+447700900101", QString::fromUtf8("Ja! À ce soir 🍷"), 1276351260000ull)
                << smsFields(true, "+79160000101", QString::fromUtf8("Спасибо, до встречи"),
                             1276351320000ull);
    DatabaseRecords memos{"Memos", {}};
    memos.records << memoFields("Shopping", "Milk\nBread") << memoFields("Wi-Fi", "Ask Margaret");
    DatabaseRecords calendar{"Calendar - All", {}};
    calendar.records << calendarFields("Dentist", "Cedar Dental, check-up");
    DatabaseRecords mms{"MMS Messages", {}};
    mms.records << mmsFields({"+447700900101"}, "note.txt", "See you at the harbour");
    DatabaseRecords content{"Content Store", {}};
    content.records << contentStoreFields("/store/home/user/pictures/sunset.png", encoded(sunset(), "PNG"))
                    << contentStoreFields("/store/home/user/documents/list.txt", kDocument);
    DatabaseRecords other{"AutoText", {{text(1, "Renew passport")}}};
    return {contacts, other, calls, sms, mms, memos, calendar, content};
}

namespace {

// An ASCII content line folded the way vCard and iCalendar fold: 75 octets, then 74 after a blank.
QByteArray foldedAscii(const QByteArray& line) {
    // The first line holds 75 octets, and each continuation is a space plus 74 octets, so every
    // physical line is 75 octets. A 200-octet line folds into 75, 74 and 51 octets. Octets are
    // counted rather than characters, which is safe here only because the text is ASCII, such as
    // base64.
    QByteArray folded = line.left(75);
    for (int at = 75; at < line.size(); at += 74)
        folded += "\r\n " + line.mid(at, 74);
    return folded + "\r\n";
}

// CSV rows of fields that need no quoting (or are quoted already), each ended by CRLF.
QByteArray csvRows(const QList<QStringList>& rows) {
    // Cells are joined with commas and never quoted here, so a cell that needs quotes must already
    // carry them, as Ann Lee's company does.
    QByteArray text;
    for (const QStringList& row : rows)
        text += row.join(',').toUtf8() + "\r\n";
    return text;
}

} // namespace

// Maps each path relative to the export folder to the exact bytes the export must write there.
QMap<QString, QByteArray> exportTree() {
    // The same encoding of the same photo that databases stores for Ann Lee, so the base64 in her
    // PHOTO line matches.
    const QByteArray annPng = encoded(photo(), "PNG");
    const QByteArray mia = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Mia Park\r\nN:;Mia Park;;;\r\n"
                           "EMAIL;TYPE=INTERNET:mia@example.com\r\nTEL;TYPE=HOME,VOICE,PREF:+1 555 0190\r\n"
                           "END:VCARD\r\n";
    const QByteArray ann =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:;Ann Lee;;;\r\n"
        "ORG:Lee\\, Sons\\; Co\r\nTITLE:Director\r\nEMAIL;TYPE=INTERNET:ann@example.org\r\n"
        "TEL;TYPE=CELL,PREF:+44 7700 900101\r\nTEL;TYPE=WORK,VOICE:+44 20 7946 0101\r\n"
        "TEL;TYPE=HOME,VOICE:+44 20 7946 0102\r\nX-BLACKBERRY-PIN:2A00F00\r\n"
        "URL:http://example.org/ann\r\nNOTE:Met at the harbour\r\n" +
        foldedAscii("PHOTO;ENCODING=b;TYPE=PNG:" + annPng.toBase64()) + "END:VCARD\r\n";
    const QByteArray zoe = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoë Ångström\r\nN:;Zoë Ångström;;;\r\n"
                           "TEL;TYPE=CELL,PREF:+46 70 000 02 02\r\nEND:VCARD\r\n";
    const QByteArray bob = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Stone\r\nN:;Bob Stone;;;\r\n"
                           "TEL;TYPE=WORK,VOICE,PREF:+1 555 0111\r\nEND:VCARD\r\n";
    // The UTF-8 byte order mark that starts each expected CSV file.
    const QByteArray bom = "\xef\xbb\xbf";
    // The small backup's contacts are named by one field: no last name and none of the further fields.
    const QStringList noFurtherFields = QVector<QString>(16).toList();
    // The explicit length of 30 keeps the NUL between subject and information (7 + 1 + 22 bytes);
    // without it, the literal would stop at the NUL. The UID uses the first 16 hex digits of the
    // SHA-1.
    const QByteArray uid =
        QCryptographicHash::hash(QByteArray("Dentist\0Cedar Dental, check-up", 30), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    // The rest of a message's attributes after its body: its time as the app shows it and its contact.
    const auto sms = [](qint64 milliseconds, const QByteArray& contact) {
        const QByteArray readable =
            QLocale::c()
                .toString(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toLocalTime(),
                          "MMM d, yyyy h:mm:ss AP")
                .toUtf8();
        return "\" toa=\"null\" sc_toa=\"null\" service_center=\"null\" read=\"1\" status=\"-1\" "
               "locked=\"0\" readable_date=\"" +
               readable + "\" contact_name=\"" + contact + "\"/>\n";
    };
    // QMap orders entries by key, so the order written here does not affect comparison.
    return {
        {"Content Store/sunset.png", encoded(sunset(), "PNG")},
        {"Content Store/list.txt", kDocument},
        {"Contact/Mia Park.vcf", mia},
        {"Contact/Ann Lee.vcf", ann},
        {"Contact/Zoë Ångström.vcf", zoe},
        {"Contact/Bob Stone.vcf", bob},
        {"Contact/All contacts.vcf", mia + ann + zoe + bob},
        {"Contact/Contacts.csv",
         bom + csvRows({{"name",         "company",        "title",        "photo",        "email",
                         "phoneNumber",  "workPhone",      "homePhone",    "mobilePhone",  "pinNumber",
                         "address",      "address2",       "address3",     "address4",     "address5",
                         "birthday",     "homePage",       "note",         "firstName",    "lastName",
                         "nickname",     "mobilePhone2",   "otherPhone",   "pager",        "fax",
                         "homeFax",      "homeAddress1",   "homeAddress2", "homeAddress3", "homeCity",
                         "homeProvince", "homePostalCode", "homeCountry",  "categories",   "anniversary"},
                        QStringList{"Mia Park", "", "", "", "mia@example.com", "+1 555 0190", "",
                                    "+1 555 0190", "", "", "", "", "", "", "", "", "", "", "Mia Park"} +
                            noFurtherFields,
                        QStringList{"Ann Lee", "\"Lee, Sons; Co\"", "Director", "40x30", "ann@example.org",
                                    "+44 7700 900101", "+44 20 7946 0101", "+44 20 7946 0102",
                                    "+44 7700 900101", "2A00F00", "", "", "", "", "", "",
                                    "http://example.org/ann", "Met at the harbour", "Ann Lee"} +
                            noFurtherFields,
                        QStringList{"Zoë Ångström", "", "", "", "", "+46 70 000 02 02", "", "",
                                    "+46 70 000 02 02", "", "", "", "", "", "", "", "", "", "Zoë Ångström"} +
                            noFurtherFields,
                        QStringList{"Bob Stone", "", "", "", "", "+1 555 0111", "+1 555 0111", "", "", "", "",
                                    "", "", "", "", "", "", "", "Bob Stone"} +
                            noFurtherFields})},
        {"Message/Message.txt",
         "Phone: +447700900101  Type: Incoming  Content: Dinner at 7?  Date: " + listed(1276351200000) +
             "  \n\nPhone: +447700900101  Type: outgoing  Content: Ja! À ce soir 🍷  Date: " +
             listed(1276351260000) +
             "  \n\nPhone: +79160000101  Type: Incoming  Content: Спасибо, до встречи  Date: " +
             listed(1276351320000) + "  \n\n"},
        {"Message/Messages.csv",
         bom +
             "content,phoneNumber,messageType,dateTime,serviceCentreDateTime,status,contactName\r\n"
             "Dinner at 7?,+447700900101,Incoming,2010-06-12T14:00:00.000Z,2010-06-12T14:00:00.000Z,received,"
             "Ann Lee\r\n"
             "Ja! À ce soir 🍷,+447700900101,outgoing,2010-06-12T14:01:00.000Z,2010-06-12T14:01:00.000Z,sent,"
             "Ann Lee\r\n"
             "\"Спасибо, до встречи\",+79160000101,Incoming,2010-06-12T14:02:00.000Z,"
             "2010-06-12T14:02:00.000Z,received,\r\n"},
        {"Message/Messages.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<smses count=\"3\">\n"
         "    <sms protocol=\"0\" address=\"+447700900101\" date=\"1276351200000\" type=\"1\" "
         "subject=\"null\" body=\"Dinner at 7?" +
             sms(1276351200000, "Ann Lee") +
             "    <sms protocol=\"0\" address=\"+447700900101\" date=\"1276351260000\" type=\"2\" "
             "subject=\"null\" body=\"Ja! À ce soir 🍷" +
             sms(1276351260000, "Ann Lee") +
             "    <sms protocol=\"0\" address=\"+79160000101\" date=\"1276351320000\" type=\"1\" "
             "subject=\"null\" body=\"Спасибо, до встречи" +
             sms(1276351320000, "(Unknown)") + "</smses>\n"},
        {"Note/Note.txt",
         "Title: Shopping  Content: Milk\nBread  \n\nTitle: Wi-Fi  Content: Ask Margaret  \n\n"},
        {"Note/Notes.csv", bom + "title,content\r\nShopping,\"Milk\nBread\"\r\nWi-Fi,Ask Margaret\r\n"},
        {"Call History/Call Histroy.txt",
         "Name:  Ann Lee  Phone: +447700900101  Type: Ingoing  Duration: 42seconds  Date:   \n\n"
         "Name:  Bob Stone  Phone: +15550111  Type: Outgoing  Duration: 2minutes  Date:   \n\n"},
        {"Call History/Calls.csv", bom + "name,phoneNumber,callType,duration,dateTime\r\n"
                                         " Ann Lee,+447700900101,Ingoing,42seconds,\r\n"
                                         " Bob Stone,+15550111,Outgoing,2minutes,\r\n"},
        {"Calendar/Calendar.txt",
         "Subject: Dentist  Information: Cedar Dental, check-up  Start:   End:   Location:   \n\n"},
        {"Calendar/Calendar.csv", bom + "subject,information,start,end,allDay,location\r\n"
                                        "Dentist,\"Cedar Dental, check-up\",,,false,\r\n"},
        {"Calendar/Calendar.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quorvane//BlackBerry backup "
                                  "export//EN\r\nCALSCALE:GREGORIAN\r\nBEGIN:VEVENT\r\nUID:1-" +
                                      uid + "@quorvane\r\n" + kExportTime +
                                      "\r\nSUMMARY:Dentist\r\nDESCRIPTION:Cedar Dental\\, check-up\r\n"
                                      "END:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"MMS Message/note.txt", "See you at the harbour"},
        {"MMS Message/MMS Message.txt",
         "Number: +447700900101  ContentDataName: note.txt  ContentType:   \n\n"},
        {"MMS Message/MMS.csv",
         bom +
             "number,phoneNumber,contentDataName,contentType,contentData\r\n+447700900101,,note.txt,,22 "
             "bytes sha256:" +
             QCryptographicHash::hash("See you at the harbour", QCryptographicHash::Sha256).toHex() + "\r\n"},
    };
}

// Reports each expected path that is missing or whose bytes differ, showing both versions, and
// then each actual path that was not expected. An empty result means the trees are identical.
// Contents are shown as UTF-8 text, so binary files print unreadably.
QString treeDifference(const QMap<QString, QByteArray>& actual, const QMap<QString, QByteArray>& expected) {
    QString difference;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!actual.contains(it.key()))
            difference += "missing: " + it.key() + "\n";
        else if (actual.value(it.key()) != it.value())
            difference += "differs: " + it.key() + "\n--- actual:\n" +
                          QString::fromUtf8(actual.value(it.key())) + "\n--- expected:\n" +
                          QString::fromUtf8(it.value()) + "\n";
    }
    for (auto it = actual.begin(); it != actual.end(); ++it)
        if (!expected.contains(it.key()))
            difference += "unexpected: " + it.key() + "\n";
    return difference;
}

// Reads every file under folder recursively, including hidden and system files, keyed by path
// relative to folder. A file that cannot be opened is stored as "?", so it shows up as a
// difference rather than vanishing.
QMap<QString, QByteArray> treeOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
        // When the export was made differs from run to run.
        if (path.endsWith(".ics"))
            bytes =
                QString::fromUtf8(bytes)
                    .replace(QRegularExpression("DTSTAMP:\\d{8}T\\d{6}Z"), QString::fromLatin1(kExportTime))
                    .toUtf8();
        // relativeFilePath gives keys such as "Contact/Ann Lee.vcf", the same form exportTree
        // uses.
        files.insert(QDir(folder).relativeFilePath(path), bytes);
    }
    return files;
}

} // namespace SmallBackup
