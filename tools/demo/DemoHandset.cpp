/*
 * Builds the demo handset's backup as a list of DatabaseRecords: contacts, SMS, calls, memos,
 * calendar, MMS, content store, email, PIN, saved mail, tasks, bookmarks and AutoText. Fixed
 * tables of people, one SMS conversation and calls feed the PIM field builders. Pictures are
 * painted with QPainter and saved as JPEG or PNG with a fixed resolution. Values come from those
 * tables or from an index, and times count from fixed UTC instants rather than from the clock.
 */
#include "tools/demo/DemoHandset.h"

#include "backup/BackupLayout.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include "tools/ipdwriter/PimFields.h"

using namespace IpdFields;

namespace DemoHandset {

namespace {

// A fixed resolution: the default one depends on how the application was started, and it is written
// into the picture's header.
QImage withFixedResolution(QImage image) {
    // 3780 dots per metre is about 96 dpi.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

// The quality (0 to 100) goes to Qt's JPEG writer, and the buffer collects the encoded bytes.
QByteArray jpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// A portrait silhouette on a coloured background, a different colour pair for every index.
QImage avatar(int index) {
    QImage image(96, 96, QImage::Format_RGB32);
    const QColor background = QColor::fromHsv((index * 47) % 360, 90, 230);
    const QColor figure = QColor::fromHsv((index * 47 + 180) % 360, 120, 120);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(figure);
    painter.drawEllipse(QPointF(48, 38), 18 + index % 4, 20 + index % 3);
    QPainterPath shoulders;
    shoulders.moveTo(10, 96);
    shoulders.cubicTo(14, 66, 82, 66, 86, 96);
    painter.drawPath(shoulders);
    painter.end();
    return withFixedResolution(image);
}

// A landscape: sky, sun, two mountain ranges and a lake, varied by index.
QImage landscape(int index) {
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int hue = (200 + index * 23) % 360;
    QLinearGradient sky(0, 0, 0, 220);
    sky.setColorAt(0, QColor::fromHsv(hue, 160, 200));
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 60, 250));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 160));
    // The remainder binds after the product: for index 7 the sun sits at x = 90 + 385 % 300 = 175
    // and y = 70 + 91 % 50 = 111.
    painter.drawEllipse(QPointF(90 + index * 55 % 300, 70 + index * 13 % 50), 28, 28);
    for (int range = 0; range < 2; ++range) {
        QPainterPath mountains;
        mountains.moveTo(0, 240);
        for (int x = 0; x <= 480; x += 60) {
            // Peaks come every 60 pixels with a dip 30 pixels later. The front range's peaks sit
            // 40 pixels lower, from 160 to 229 against 120 to 189.
            const int peak = 120 + range * 40 + ((x * 7 + index * 31 + range * 17) % 70);
            mountains.lineTo(x, peak);
            mountains.lineTo(x + 30, peak + 35);
        }
        mountains.lineTo(480, 360);
        mountains.lineTo(0, 360);
        painter.setBrush(QColor::fromHsv((100 + index * 11 + range * 20) % 360, 90, 110 - range * 30));
        painter.drawPath(mountains);
    }
    QLinearGradient lake(0, 260, 0, 360);
    lake.setColorAt(0, QColor::fromHsv(hue, 120, 170));
    lake.setColorAt(1, QColor::fromHsv(hue, 160, 90));
    painter.fillRect(QRect(0, 260, 480, 100), lake);
    painter.end();
    return withFixedResolution(image);
}

// Empty strings mean the person has no such value; contactRecord skips them.
struct Person {
    const char* name;
    const char* company;
    const char* title;
    const char* email;
    const char* work;
    const char* home;
    const char* mobile;
    const char* address;
    const char* city;
    const char* birthday;
    const char* note;
};

// Fictional people; numbers are from ranges set aside for drama and examples.
const Person kPeople[] = {
    {"Ann Lee", "Lee & Sons", "Director", "ann.lee@example.org", "+44 20 7946 0100", "+44 20 7946 0101",
     "+44 7700 900102", "12 Harbour Row", "Bristol", "1979-04-12", "Met at the harbour festival"},
    {"Bruno Costa", "Costa Imports", "Buyer", "bruno@example.com", "+351 21 000 0103", "", "+351 91 000 0105",
     "Rua das Flores 8", "Lisboa", "1984-09-30", ""},
    {"Chloé Martin", "Atelier Lumière", "Designer", "chloe.martin@example.fr", "", "+33 1 99 00 01 07",
     "+33 6 99 00 01 08", "4 rue du Bac", "Paris", "1990-01-05", "Prefers e-mail, not calls"},
    {"Daniel Okafor", "Northwind Logistics", "Dispatcher", "d.okafor@example.net", "+1 555 0109", "",
     "+1 555 0111", "77 Lake Shore Dr", "Chicago", "", ""},
    {"Eva Novák", "", "", "eva.novak@example.cz", "", "+420 2 0000 0113", "+420 6 0000 0114", "Na Příkopě 3",
     "Praha", "1988-11-23", "Sister-in-law"},
    {"Farid Haddad", "Cedar Dental", "Dentist", "farid@example.org", "+961 1 000 115", "", "", "Rue Hamra 21",
     "Beirut", "", "Check-up every March"},
    {"Greta Lindqvist", "Nordljus AB", "Engineer", "greta.l@example.se", "+46 8 000 01 18", "",
     "+46 70 000 01 20", "Strandvägen 5", "Stockholm", "1982-06-17", ""},
    {"Hiroshi Tanaka", "Sakura Electronics", "Sales Manager", "h.tanaka@example.jp", "+81 3 0000 0121", "",
     "+81 90 0000 0123", "2-1 Marunouchi", "Tokyo", "1975-02-02", "Business cards in the desk drawer"},
    {"Isabel García", "Clínica Sol", "Nurse", "isabel.garcia@example.es", "", "+34 91 000 01 25",
     "+34 600 000 126", "Calle Mayor 15", "Madrid", "1993-08-08", ""},
    {"Jonas Becker", "Becker Bau GmbH", "Site Manager", "jonas@example.de", "+49 30 0000 0127", "",
     "+49 151 0000 0129", "Hauptstraße 40", "Berlin", "1980-12-24", "Football on Thursdays"},
    {"Kateryna Shevchenko", "", "", "kateryna@example.ua", "", "", "+380 50 000 0132", "", "", "1996-03-19",
     ""},
    {"Liam O'Brien", "Green Isle Tours", "Guide", "liam@example.ie", "+353 1 000 0133", "",
     "+353 85 000 0135", "3 Quay Street", "Galway", "", "Boat trip in June"},
    {"Mei Chen", "Jade Garden", "Owner", "mei.chen@example.cn", "+86 10 0000 0136", "", "+86 139 0000 0138",
     "", "", "1986-10-01", "Orders for the office lunch"},
    {"Νίκος Παπαδόπουλος", "Aegean Ferries", "Captain", "nikos@example.gr", "", "+30 21 0000 0140",
     "+30 69 0000 0141", "Akti Miaouli 9", "Piraeus", "1970-07-07", ""},
    {"Olivia Brown", "", "", "olivia.b@example.com", "", "+1 555 0143", "+1 555 0144", "19 Maple Ave",
     "Toronto", "2001-05-14", "Babysitter"},
    {"Павел Иванов", "Уральские металлы", "Analyst", "p.ivanov@example.ru", "+7 495 000-01-45", "",
     "+7 916 000-01-47", "ul. Tverskaya 10", "Moskva", "", ""},
    {"Qiu Ling", "", "", "qiu.ling@example.cn", "", "", "+86 138 0000 0150", "", "", "", ""},
    {"Rosa Rossi", "Trattoria da Rosa", "Chef", "rosa@example.it", "+39 06 0000 0151", "", "+39 333 000 0153",
     "Via Appia 120", "Roma", "1978-03-03", "Table for 6 on Fridays"},
    {"Samuel Mensah", "Gold Coast Radio", "Presenter", "samuel@example.gh", "+233 30 000 0154", "",
     "+233 24 000 0156", "", "", "1991-09-09", ""},
    {"Tuğba Yılmaz", "Boğaziçi Tekstil", "Accountant", "tugba@example.com.tr", "+90 212 000 01 57", "",
     "+90 532 000 01 59", "İstiklal Cd. 55", "İstanbul", "", ""},
    {"Ursula Meier", "", "", "ursula@example.ch", "", "+41 44 000 01 61", "", "Bahnhofstrasse 2", "Zürich",
     "1959-10-10", "Piano teacher"},
    {"Vikram Nair", "Spice Route Ltd", "Founder", "vikram@example.in", "+91 22 0000 0163", "",
     "+91 98 0000 0165", "Marine Drive 14", "Mumbai", "1983-01-26", ""},
    {"Wanjiru Kamau", "Savannah Safaris", "Ranger", "wanjiru@example.ke", "", "", "+254 700 000 168", "", "",
     "", "Met on the Mara trip"},
    {"Xavier Dubois", "Dubois & Fils", "Notary", "x.dubois@example.be", "+32 2 000 01 69", "", "",
     "Grand-Place 1", "Bruxelles", "", ""},
    {"Yasmin Rahman", "City Library", "Librarian", "yasmin@example.org", "+44 161 496 0172", "",
     "+44 7700 900174", "1 St Peter's Sq", "Manchester", "1989-02-14", "Book club, first Monday"},
    {"Zoë Ångström", "", "", "zoe@example.se", "", "", "+46 70 000 01 77", "", "", "1999-12-31", ""},
    {"Mum", "", "", "", "", "+44 20 7946 0179", "+44 7700 900180", "8 Orchard Lane", "Bath", "1955-05-05",
     ""},
    {"Dentist (Dr. Haddad)", "Cedar Dental", "", "reception@example.org", "+961 1 000 181", "", "", "", "",
     "", ""},
    {"Taxi Rapid", "", "", "", "+44 20 7946 0184", "", "", "", "", "", "24 hours"},
    {"Aunt Margaret", "", "", "", "", "+44 1632 960188", "", "Ivy Cottage", "Cotswolds", "1948-08-30",
     "Send a card in August"},
};

// Adds fields in a fixed order, with the index choosing which optional ones appear, and passes
// them to contactFields under a record id that grows with the index.
QVector<IpdField> contactRecord(const Person& p, int index) {
    // Handsets store the first and the last name as two name fields, each in Windows-1252 when it fits
    // and as the high-bit UTF-8 type when it does not.
    const QString fullName = QString::fromUtf8(p.name);
    const int blank = fullName.indexOf(' ');
    QVector<IpdField> ordinary;
    // The name is split at its first space, and only for the first 26 people: "Liam O'Brien" gives
    // "Liam" and "O'Brien", while "Mum" and "Taxi Rapid" stay one field.
    if (blank > 0 && index < 26) {
        ordinary << handsetText(32, fullName.left(blank)) << handsetText(32, fullName.mid(blank + 1));
    } else {
        ordinary << handsetText(32, fullName);
    }
    const auto add = [&](quint8 type, const char* value) {
        if (*value)
            ordinary << handsetText(type, QString::fromUtf8(value));
    };
    add(33, p.company);
    add(55, p.title);
    add(1, p.email);
    add(6, p.work);
    add(7, p.home);
    add(8, p.mobile);
    // Every third index gets a hex number: for index 3, 0x2a00f00 + 12297 gives "2A03F09".
    if (index % 3 == 0)
        ordinary << text(10, QString::number(0x2a00f00 + index * 4099, 16).toUpper());
    if (index % 2 == 0) {
        // Later address lines are stored in front of earlier ones, so the city comes first.
        add(35, p.city);
        add(35, p.address);
    } else {
        // Odd indices keep address and city in two different field types rather than two lines of
        // one type.
        add(61, p.address);
        add(69, p.city);
    }
    add(82, p.birthday);
    if (index % 4 == 1)
        ordinary << text(54,
                         "http://www.example.org/~" + QString::fromUtf8(p.name).section(' ', 0, 0).toLower());
    add(64, p.note);
    if (index % 6 == 0)
        ordinary << handsetText(86, fullName.left(blank > 0 ? blank : fullName.size()).left(3));
    if (index % 7 == 2)
        ordinary << text(83, "2008-09-20");
    if (index % 5 == 0)
        ordinary << text(59, index % 2 ? "Business" : "Personal");
    if (index % 8 == 3 && *p.work)
        ordinary << text(3, QString::fromUtf8(p.work).chopped(1) + "9");
    if (index % 9 == 4 && *p.mobile)
        ordinary << text(19, QString::fromUtf8(p.mobile).chopped(1) + "8");
    // Most people have a photo; a few were never given one.
    if (index % 5 != 4)
        ordinary << bytes(77, jpeg(avatar(index), 85));
    return contactFields(ordinary, quint32(0x4a000100 + index));
}

// received true marks a message from Ann, false one sent to her.
struct Sms {
    bool received;
    const char* body;
};

// One conversation with Ann, hopping between the languages both of them speak.
const Sms kConversation[] = {
    {true, "Hi! Are we still on for dinner tonight?"},
    {false, "Yes! 7pm at Rosa's?"},
    {true, "Perfect. Ich bringe den Wein mit 🍷"},
    {false, "Super, danke! À ce soir alors."},
    {true, "Oui oui. ¿Reservaste la mesa?"},
    {false, "Sí, mesa para dos a las siete."},
    {true, "Спасибо! Я немного опоздаю, минут на десять."},
    {false, "Без проблем. I'll order the starters."},
    {true, "ありがとう！すぐ行きます。"},
    {false, "好的，我们在门口等你。"},
    {true, "Σε πέντε λεπτά εκεί!"},
    {false, "شكرا، نراك قريبا"},
    {true, "Running late, the bus is stuck at the bridge 🚌"},
    {false, "No rush, we are fine 😊"},
    {true, "Here now. Which table?"},
    {false, "By the window, on the left."},
    {true, "Thanks for a lovely evening! Let's do it again soon.\nxx Ann"},
};

struct Call {
    int person;
    quint8 type;
    quint32 seconds;
};

const Call kCalls[] = {{0, 0, 185},  {26, 1, 642}, {3, 0, 58},   {9, 1, 17},   {0, 1, 230},   {28, 1, 45},
                       {12, 0, 96},  {7, 3, 0},    {24, 0, 312}, {18, 1, 9},   {26, 0, 1400}, {2, 1, 75},
                       {11, 0, 240}, {5, 3, 0},    {0, 0, 33},   {20, 1, 190}, {14, 0, 61},   {21, 1, 505}};

} // namespace

QList<DatabaseRecords> databases() {
    DatabaseRecords contacts{"Address Book - All", {}};
    int index = 0;
    for (const Person& person : kPeople)
        contacts.records << contactRecord(person, index++);

    DatabaseRecords sms{"SMS Messages", {}};
    // Spaces are removed, giving "+447700900102" for every message in the conversation.
    const QString annMobile = QString::fromUtf8(kPeople[0].mobile).remove(' ');
    quint64 when = 1276351200000ull; // 12 June 2010, 14:00 UTC
    for (const Sms& message : kConversation) {
        SmsMessage stored;
        stored.received = message.received;
        stored.number = annMobile;
        stored.body = QString::fromUtf8(message.body);
        stored.milliseconds = when;
        // A received message carries the time the service centre had it, a few seconds earlier.
        stored.serviceCentreMilliseconds = message.received ? when - 4000 : when;
        sms.records << smsFields(stored);
        // Messages are 7 minutes 13 seconds (433000 ms) apart, so after 17 messages when is
        // 7361000 ms past the start.
        when += 7 * 60 * 1000 + 13 * 1000;
    }
    SmsMessage parcel;
    parcel.number = "+447700900555";
    parcel.body = "Your parcel will be delivered tomorrow between 9 and 12. Reply STOP to opt out @ no cost.";
    // The parcel notice comes one day after the conversation, the draft two days after and the
    // failed message three.
    parcel.milliseconds = when + 86400000ull;
    parcel.serviceCentreMilliseconds = parcel.milliseconds - 2000;
    sms.records << smsFields(parcel);
    SmsMessage draft;
    draft.received = false;
    // kPeople[26] is "Mum" and kPeople[9] is Jonas Becker.
    draft.number = QString::fromUtf8(kPeople[26].mobile).remove(' ');
    draft.body = QString::fromUtf8("Grüße aus Bristol! See you on Sunday {12:30} at the café?");
    draft.milliseconds = when + 2 * 86400000ull;
    draft.status = Backup::Layout::SmsStatusDraft;
    sms.records << smsFields(draft);
    SmsMessage failed;
    failed.received = false;
    failed.number = QString::fromUtf8(kPeople[9].mobile).remove(' ');
    failed.body = "Running 10 min late [train delayed] - sorry!";
    failed.milliseconds = when + 3 * 86400000ull;
    failed.status = Backup::Layout::SmsStatusSendError;
    sms.records << smsFields(failed);

    DatabaseRecords calls{"Phone Call Logs", {}};
    quint64 called = 1276178400000ull; // 10 June 2010, 14:00 UTC
    int callIndex = 0;
    for (const Call& call : kCalls) {
        const Person& person = kPeople[call.person];
        // The handset keeps the name with the call only when the contact existed then.
        const QString name = callIndex % 3 == 1 ? QString() : QString::fromUtf8(person.name);
        // The mobile number is used, or the work number when there is none, as for Taxi Rapid.
        calls.records << callLogFields(name, QString::fromUtf8(*person.mobile ? person.mobile : person.work),
                                       call.type, call.seconds, called);
        // The next call starts (5 + callIndex × 37 % 300) minutes plus this call's length later:
        // after call 1 that is 42 minutes and 642 seconds, and after call 9 it is 38 minutes and 9
        // seconds.
        called += quint64(5 + callIndex * 37 % 300) * 60 * 1000 + call.seconds * 1000ull;
        ++callIndex;
    }
    // One last unnamed call, an hour after the run.
    calls.records << callLogFields(QString(), "+44 20 7946 0000", 0, 12, called + 3600 * 1000ull);

    DatabaseRecords memos{"Memos", {}};
    memos.records << memoFields("Shopping", "Milk\nBread\nTomatoes\nBasil\nWine for Rosa's")
                  << memoFields("Packing list", "Passport\nCharger\nSunglasses\nBook for the flight")
                  << memoFields("Gift ideas", "Mum: scarf, garden gloves\nAnn: cookbook (Japanese)")
                  << memoFields("Wi-Fi at the cottage", "Network: IvyCottage\nAsk Margaret for the password")
                  << memoFields("Recette — tarte aux pommes",
                                "4 pommes, 200 g de farine, 100 g de beurre, sucre")
                  << memoFields("Car", "Service due at 60,000 km; tyres checked in May");

    DatabaseRecords calendar{"Calendar - All", {}};
    const auto at = [](const char* utc) {
        // The strings end in Z, so the parsed times are UTC.
        return QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate);
    };
    const auto entry = [&](const char* subject, const char* information, const char* location,
                           const char* start, const char* end, bool allDay = false) {
        CalendarEntry e;
        e.subject = QString::fromUtf8(subject);
        e.information = QString::fromUtf8(information);
        e.location = QString::fromUtf8(location);
        e.start = at(start);
        e.end = at(end);
        e.allDay = allDay;
        // All-day entries get −1 for no reminder; the others get one 15 minutes before.
        e.reminderMinutesBefore = allDay ? -1 : 15;
        return e;
    };
    const CalendarEntry entries[] = {
        entry("Dinner at Rosa's", "Table for two at 7pm", "Trattoria da Rosa, Via Appia 120",
              "2010-06-12T18:00:00Z", "2010-06-12T20:30:00Z"),
        entry("Dentist", "Check-up", "Cedar Dental", "2010-06-15T08:30:00Z", "2010-06-15T09:00:00Z"),
        entry("Book club", "First Monday of the month", "City Library, room 2", "2010-07-05T17:00:00Z",
              "2010-07-05T19:00:00Z"),
        entry("Flight to Lisbon", "TP 1357, check in 2 hours early", "Terminal 2", "2010-07-16T06:40:00Z",
              "2010-07-16T09:05:00Z"),
        entry("Mum's birthday", "Call in the morning, flowers sent", "", "2010-05-05T00:00:00Z",
              "2010-05-06T00:00:00Z", true),
        entry("Football", "Thursday 6pm with Jonas", "Sportplatz Mitte", "2010-06-17T16:00:00Z",
              "2010-06-17T17:30:00Z"),
        entry("Team meeting", "Quarterly review", "Room 4", "2010-06-21T09:00:00Z", "2010-06-21T10:00:00Z"),
        entry("Κρουαζιέρα — boat trip", "Galway bay with Liam", "Galway harbour", "2010-06-26T10:00:00Z",
              "2010-06-26T14:00:00Z"),
    };
    // Ids rise by one per entry from the first.
    quint32 calendarId = 0x5c000001;
    for (const CalendarEntry& e : entries)
        calendar.records << calendarFields(e, calendarId++);

    DatabaseRecords mms{"MMS Messages", {}};
    // One picture to one recipient, a UTF-8 text part, and a picture to two recipients.
    mms.records << mmsFields({annMobile}, "harbour.jpg", jpeg(landscape(7), 80))
                << mmsFields({QString::fromUtf8(kPeople[9].mobile).remove(' ')}, "text.txt",
                             QString::fromUtf8("Tor! 3:1 ⚽ Bis Donnerstag").toUtf8())
                << mmsFields({QString::fromUtf8(kPeople[26].mobile).remove(' '), annMobile}, "garden.jpg",
                             jpeg(landscape(8), 80));

    DatabaseRecords content{"Content Store", {}};
    const char* const photos[] = {"IMG00012-20100612-1404.jpg", "IMG00013-20100612-1410.jpg",
                                  "IMG00021-20100704-0930.jpg", "IMG00022-20100704-0931.jpg",
                                  "IMG00030-20100801-1822.jpg", "IMG00031-20100801-1825.jpg"};
    int photo = 0;
    for (const char* name : photos)
        content.records << contentStoreFields("/store/home/user/camera/" + QString::fromLatin1(name),
                                              jpeg(landscape(photo++), 80));
    content.records << contentStoreFields("/store/home/user/documents/Packing list.txt",
                                          "Passport\r\nCharger\r\nSunglasses\r\nBook for the flight\r\n");
    // The lambda runs at once and yields avatar 3 as PNG bytes.
    content.records << contentStoreFields("/store/home/user/pictures/avatar.png", [] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        avatar(3).save(&buffer, "PNG");
        return png;
    }());

    const auto onJune = [](int day, int hour, int minute, int second) {
        return QDateTime(QDate(2010, 6, day), QTime(hour, minute, second), Qt::UTC);
    };
    // messageRecord returns the fields and their leading bytes. Both are appended together so
    // leading[i] stays with records[i], the pairing wholeIpdFile and bbbEntries read by index.
    const auto addMessage = [](DatabaseRecords& database, const MessageSample& message) {
        const IpdRecord record = messageRecord(0, message);
        database.records << record.fields;
        database.leading << record.leading;
    };
    DatabaseRecords mail{"Messages", {}};
    {
        MessageSample m;
        m.from = {{"Margaret Ellis", "margaret.ellis@example.com"}};
        m.to = {{"Tom Harlow", "tom.harlow@example.org"}, {"", "crew@example.net"}};
        m.cc = {{"Jonas Weber", "jonas.weber@example.de"}};
        m.subject = QStringLiteral("Ferry times for Saturday");
        m.body = QStringLiteral("Hi all,\n\nthe 9:40 ferry is the one. Tickets are at the harbour office; "
                                "bring a jacket, it gets windy on deck.\n\nSee you there,\nMargaret");
        m.received = onJune(9, 18, 4, 12);
        m.sent = onJune(9, 18, 3, 50);
        addMessage(mail, m);
        MessageSample news;
        news.from = {{"Harbour Café", "news@harbour-cafe.example"}};
        news.to = {{"Tom Harlow", "tom.harlow@example.org"}};
        news.subject = QStringLiteral("This week at the Harbour Café");
        news.htmlBody =
            QStringLiteral("<html><body><h2>Summer menu</h2><p>Fresh <b>fish &amp; chips</b> every "
                           "Friday.</p><p>Live music on Saturday from 8 pm.</p></body></html>");
        news.received = onJune(10, 7, 30, 0);
        news.sent = onJune(10, 7, 29, 44);
        addMessage(mail, news);
        MessageSample photos;
        photos.from = {{"Tom Harlow", "tom.harlow@example.org"}};
        photos.to = {{"Margaret Ellis", "margaret.ellis@example.com"}};
        photos.subject = QStringLiteral("Re: Ferry times for Saturday");
        photos.body = QStringLiteral("Great, I'll be there. Attached the map and the tide table.\nTom");
        photos.attachments = QStringList{"harbour-map.pdf", "tides-june.png"};
        photos.sent = onJune(9, 19, 12, 6);
        // Messages the user sent get the same received and sent time.
        photos.received = photos.sent;
        addMessage(mail, photos);
        MessageSample german;
        german.from = {{QStringLiteral("Jonas Weber"), "jonas.weber@example.de"}};
        german.to = {{"Tom Harlow", "tom.harlow@example.org"}};
        german.subject = QStringLiteral("Grüße aus München");
        german.body = QStringLiteral("Hallo Tom,\n\nbin erst Sonntag zurück – schöne Grüße an alle!\nJonas");
        german.received = onJune(11, 21, 45, 30);
        german.sent = onJune(11, 21, 44, 58);
        addMessage(mail, german);
    }
    DatabaseRecords pin{"PIN Messages", {}};
    {
        MessageSample m;
        m.from = {{"Margaret Ellis", "2100A1B2"}};
        m.to = {{"Tom Harlow", "2100C3D4"}};
        m.subject = QStringLiteral("Running late");
        m.body = QStringLiteral("Running 10 minutes late, save me a seat!");
        m.received = onJune(12, 9, 31, 2);
        m.sent = onJune(12, 9, 30, 58);
        addMessage(pin, m);
        MessageSample reply;
        reply.from = {{"Tom Harlow", "2100C3D4"}};
        reply.to = {{"Margaret Ellis", "2100A1B2"}};
        reply.subject = QStringLiteral("Re: Running late");
        reply.body = QStringLiteral("No problem, front row.");
        reply.sent = onJune(12, 9, 32, 40);
        reply.received = reply.sent;
        addMessage(pin, reply);
    }
    DatabaseRecords saved{"Saved Email Messages", {}};
    {
        MessageSample m;
        m.from = {{"Booking Desk", "bookings@ferry.example"}};
        m.to = {{"Tom Harlow", "tom.harlow@example.org"}};
        m.subject = QStringLiteral("Your booking 4471-QX");
        m.body = QStringLiteral("Booking 4471-QX confirmed: 2 adults, Saturday 12 June, 09:40 sailing.\n"
                                "Please arrive 20 minutes before departure.");
        m.attachments = QStringList{"ticket-4471-QX.pdf"};
        m.received = onJune(8, 14, 2, 20);
        m.sent = onJune(8, 14, 2, 18);
        addMessage(saved, m);
    }
    DatabaseRecords tasks{"Tasks", {}};
    // The third task has a null QDateTime as its due time.
    tasks.records << taskFields("Renew passport", "Photos from the shop on Mill Lane; form in the drawer.",
                                QDateTime(QDate(2010, 7, 1), QTime(9, 0), Qt::UTC), 1, 0, "Personal")
                  << taskFields("Book the ferry", "", QDateTime(QDate(2010, 6, 8), QTime(17, 0), Qt::UTC), 2,
                                1)
                  << taskFields("Water the plants", "Balcony and kitchen", QDateTime(), 0, 2);
    DatabaseRecords bookmarks{"Browser Bookmarks", {}};
    bookmarks.records << bookmarkFields("Home Page", "http://mobile.blackberry.com/", 0x13caed9b)
                      << bookmarkFields("Ferry timetable", "http://ferry.example/timetable?route=7",
                                        0x13caed9c)
                      << bookmarkFields("Weather", "http://weather.example/coast", 0x13caed9d);
    // A database the program does not read, as every real backup has many of.
    DatabaseRecords autoText{"AutoText", {{text(1, "brb"), text(2, "be right back")}}};

    // The order of this list sets each database's id in wholeIpdFile and its file number and uid
    // in bbbEntries; calls come before SMS here even though they are built after them.
    return {contacts, calls, sms,   mms,   memos,     calendar, content,
            mail,     pin,   saved, tasks, bookmarks, autoText};
}

} // namespace DemoHandset
