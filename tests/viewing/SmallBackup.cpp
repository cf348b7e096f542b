#include "SmallBackup.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>

using namespace IpdFields;

namespace SmallBackup {

namespace {

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QImage sunset() {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(250 - y * 2, 120 + x, 60));
    return image;
}

const char kDocument[] = "Passport\nCharger\n";

} // namespace

QByteArray listed(qint64 milliseconds) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    return (local.toString("yyyy-MM-dd HH:mm") +
            QString::asprintf(" %c%02d:%02d", offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60))
        .toUtf8();
}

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
    calls.records << callLogFields("Ann Lee", "+447700900101", 0, 42)
                  << callLogFields("Bob Stone", "+15550111", 1, 125);
    DatabaseRecords sms{"SMS Messages", {}};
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

QMap<QString, QByteArray> exportTree() {
    // The photo goes out as the PNG it was stored as.
    const QByteArray annPhoto = encoded(photo(), "PNG").toBase64();
    return {
        {"Content Store/sunset.png", encoded(sunset(), "PNG")},
        {"Content Store/list.txt", kDocument},
        {"Contact/Mia Park.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Mia Park\r\nN:Mia Park\r\nORG:\r\n"
                                 "EMAIL;INTERNET;HOME;PREF:mia@example.com\r\nTEL;HOME;PREF:+1 555 0190\r\n"
                                 "TEL;WORK;PREF:\r\nTEL;CELL;PREF:\r\nURL:\r\nEND:VCARD\r\n"},
        {"Contact/Ann Lee.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Ann Lee\r\nORG:Lee\\, Sons\\; Co\r\n"
         "EMAIL;INTERNET;HOME;PREF:ann@example.org\r\nTEL;HOME;PREF:+44 20 7946 0102\r\n"
         "TEL;WORK;PREF:+44 20 7946 0101\r\nTEL;CELL;PREF:+44 7700 900101\r\n"
         "URL:http://example.org/ann\r\nPHOTO;ENCODING=b;TYPE=PNG:" +
             annPhoto + "\r\nEND:VCARD\r\n"},
        {"Contact/Zoë Ångström.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoë Ångström\r\nN:Zoë Ångström\r\nORG:\r\n"
         "EMAIL;INTERNET;HOME;PREF:\r\nTEL;HOME;PREF:\r\nTEL;WORK;PREF:\r\n"
         "TEL;CELL;PREF:+46 70 000 02 02\r\nURL:\r\nEND:VCARD\r\n"},
        {"Contact/Bob Stone.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Stone\r\nN:Bob Stone\r\nORG:\r\n"
         "EMAIL;INTERNET;HOME;PREF:\r\nTEL;HOME;PREF:\r\nTEL;WORK;PREF:+1 555 0111\r\n"
         "TEL;CELL;PREF:\r\nURL:\r\nEND:VCARD\r\n"},
        {"Message/Message.txt",
         "Phone: +447700900101  Type: Incoming  Content: Dinner at 7?  Date: " + listed(1276351200000) +
             "  \n\nPhone: +447700900101  Type: outgoing  Content: Ja! À ce soir 🍷  Date: " +
             listed(1276351260000) +
             "  \n\nPhone: +79160000101  Type: Incoming  Content: Спасибо, до встречи  Date: " +
             listed(1276351320000) + "  \n\n"},
        {"Note/Note.txt",
         "Title: Shopping  Content: Milk\nBread  \n\nTitle: Wi-Fi  Content: Ask Margaret  \n\n"},
        {"Call History/Call Histroy.txt",
         "Name:  Ann Lee  Phone: +447700900101  Type: Ingoing  Duration: 42seconds  Date:   \n\n"
         "Name:  Bob Stone  Phone: +15550111  Type: Outgoing  Duration: 2minutes  Date:   \n\n"},
        {"Calendar/Calendar.txt",
         "Subject: Dentist  Information: Cedar Dental, check-up  Start:   End:   Location:   \n\n"},
        {"MMS Message/note.txt", "See you at the harbour"},
        {"MMS Message/MMS Message.txt",
         "Number: +447700900101  ContentDataName: note.txt  ContentType:   \n\n"},
    };
}

QMap<QString, QByteArray> treeOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(QDir(folder).relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
    }
    return files;
}

} // namespace SmallBackup
