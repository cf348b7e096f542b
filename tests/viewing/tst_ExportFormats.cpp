// The format writers over plain values: content-line folding and escaping, CSV fields, birthdays, picture
// types, and whole files with hostile text read back by real readers (Python's csv module, icalendar, an XML
// parser, vobject) field by field.
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "ExportCheck.h"
#include "viewing/AndroidSmsXml.h"
#include "viewing/ContentLines.h"
#include "viewing/CsvWriter.h"
#include "viewing/ICalendarWriter.h"
#include "viewing/VCardBuilder.h"

using namespace BackupExport;

namespace {

// Texts that break writers that do not escape, quote, fold or filter.
QStringList hostileTexts() {
    // The last entry is a null QString, and the one before it has blanks at both ends. The vCard
    // test uses the null entry only as the second N part.
    return {
        QStringLiteral("plain"),
        QStringLiteral("He said \"hi\", then left"),
        QStringLiteral("a;b;c\\d,e"),
        QStringLiteral("two\nlines\r\nand a CR\ronly"),
        QStringLiteral("<tag attr='x'>&amp; & <&></tag>"),
        QString::fromUtf8(
            "emoji \xf0\x9f\x8d\xb7\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd and \xe2\x9d\xa4\xef\xb8\x8f"),
        QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd8\xa7\xd9\x84\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 "
                          "\xe2\x80\x8f(rtl)\xe2\x80\x8e"),
        QString(200, QChar(0x00e9)) + QString::fromUtf8("\xf0\x9f\x98\x80").repeated(30),
        QStringLiteral(" leading and trailing blanks "),
        QString(),
    };
}

// Returns the bytes whether or not the file could be written, so callers can also check the text
// in memory.
QByteArray writeTo(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return bytes;
}

} // namespace

class tst_ExportFormats : public QObject {
    Q_OBJECT
  private slots:
    void foldContentLine_data();
    void foldContentLine();
    void csvField_data();
    void csvField();
    void birthdayDate_data();
    void birthdayDate();
    void imageType_data();
    void imageType();
    void xmlCharactersAreReplaced();
    void csvFileReadsBack();
    void iCalendarFileReadsBack();
    void androidXmlReadsBack();
    void vCardReadsBackStrictly();
};

// The rows fix the folding rule. A line of up to 75 octets just gets CRLF. A longer line breaks
// after 75 octets, and each continuation starts with a blank and holds up to 74 more. A UTF-8
// sequence is never split: 150 octets give 75, 74 and 1.
void tst_ExportFormats::foldContentLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("folded");
    QTest::newRow("short") << QByteArray("FN:Ann") << QByteArray("FN:Ann\r\n");
    QTest::newRow("exactly 75 octets") << QByteArray(75, 'a') << QByteArray(75, 'a') + "\r\n";
    QTest::newRow("76 octets") << QByteArray(76, 'a') << QByteArray(75, 'a') + "\r\n a\r\n";
    QTest::newRow("continuation lines hold 74")
        << QByteArray(75 + 74 + 1, 'b') << QByteArray(75, 'b') + "\r\n " + QByteArray(74, 'b') + "\r\n b\r\n";
    // 74 ASCII octets, then a 2-octet letter that would end at octet 76: it moves whole to the next line.
    QTest::newRow("letter not split")
        << QByteArray(74, 'c') + "\xc3\xa9" << QByteArray(74, 'c') + "\r\n \xc3\xa9\r\n";
    // 73 ASCII octets plus a 4-octet sequence would end at octet 77, so the whole sequence moves
    // to the continuation line.
    QTest::newRow("emoji not split") << QByteArray(73, 'd') + "\xf0\x9f\x98\x80"
                                     << QByteArray(73, 'd') + "\r\n \xf0\x9f\x98\x80\r\n";
}

void tst_ExportFormats::foldContentLine() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, folded);
    QCOMPARE(BackupExport::foldContentLine(line), folded);
}

// A field is quoted when it holds a comma, a quote, LF or CR, and quotes inside are doubled. A
// semicolon does not force quotes, and text comes out as UTF-8.
void tst_ExportFormats::csvField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << "Ann" << QByteArray("Ann");
    QTest::newRow("empty") << "" << QByteArray("");
    QTest::newRow("comma") << "Lee, Ann" << QByteArray("\"Lee, Ann\"");
    QTest::newRow("quotes doubled") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("line feed") << "a\nb" << QByteArray("\"a\nb\"");
    QTest::newRow("carriage return") << "a\rb" << QByteArray("\"a\rb\"");
    QTest::newRow("semicolon needs no quotes") << "a;b" << QByteArray("a;b");
    QTest::newRow("UTF-8") << QString::fromUtf8("Zoë") << QByteArray("Zo\xc3\xab");
}

void tst_ExportFormats::csvField() {
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QCOMPARE(CsvWriter::field(text), field);
}

// Day/month/year with one- or two-digit parts becomes yyyy-MM-dd, and ISO input passes through
// unchanged. An impossible day, month 13, words or empty input give an empty string.
void tst_ExportFormats::birthdayDate_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("date");
    QTest::newRow("day first, as handsets store it") << "23/11/1988"
                                                     << "1988-11-23";
    QTest::newRow("day first, one digit") << "5/1/1990"
                                          << "1990-01-05";
    QTest::newRow("ISO") << "1979-04-12"
                         << "1979-04-12";
    QTest::newRow("no such day") << "31/02/1990"
                                 << "";
    // Rejecting month 13 shows that slashed dates are read day first only.
    QTest::newRow("month 13") << "01/13/1990"
                              << "";
    QTest::newRow("words") << "next Tuesday"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_ExportFormats::birthdayDate() {
    QFETCH(QString, stored);
    QFETCH(QString, date);
    QCOMPARE(BackupExport::birthdayDate(stored), date);
}

// The type comes from the leading bytes, and unknown or empty input gives an empty QByteArray.
void tst_ExportFormats::imageType_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("JPEG") << QByteArray("\xff\xd8\xff\xe0rest", 8) << QByteArray("JPEG");
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\nrest") << QByteArray("PNG");
    QTest::newRow("GIF") << QByteArray("GIF89a...") << QByteArray("GIF");
    // The explicit length 4 is needed because the literal starts with zero bytes. Without it the
    // QByteArray would stop at the first one and be empty.
    QTest::newRow("icon") << QByteArray("\x00\x00\x01\x00", 4) << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_ExportFormats::imageType() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, type);
    QCOMPARE(BackupExport::imageType(bytes), type);
}

// The control character 0x01, the lone surrogate 0xD800 and 0xFFFF each become U+FFFD. Tab, line
// feed and a valid surrogate pair are kept.
void tst_ExportFormats::xmlCharactersAreReplaced() {
    const QString in = QStringLiteral("a\x01z\tb\nc") + QChar(0xD800) + QChar(0xFFFF) +
                       QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString out = QStringLiteral("a\xfffdz\tb\nc\xfffd\xfffd") + QString::fromUtf8("\xf0\x9f\x98\x80");
    QCOMPARE(xmlCharacters(in), out);
}

// Writes the hostile texts through CsvWriter and has exportCheck read the file back against the
// expected header and rows.
void tst_ExportFormats::csvFileReadsBack() {
    const QStringList texts = hostileTexts();
    // The third header holds a comma, so it must come back quoted and whole.
    CsvWriter csv({"Text", "Quoted", QString::fromUtf8("Ünïcode, header")});
    QJsonArray rows;
    for (const QString& text : texts) {
        // The second column alternates by text length: an odd length gives "odd", so "plain" (5)
        // gives odd; an even length gives a quoted word, which tests doubled quotes.
        const QString quoted = text.size() % 2 ? QStringLiteral("odd") : QStringLiteral("\"even\"");
        csv.addRow({text, quoted, QString::number(text.size())});
        rows.append(QJsonArray{text, quoted, QString::number(text.size())});
    }
    QTemporaryDir dir;
    writeTo(dir.filePath("t.csv"), csv.bytes());
    const QJsonObject expected{{"header", QJsonArray{"Text", "Quoted", QString::fromUtf8("Ünïcode, header")}},
                               {"rows", rows}};
    const QString findings = exportCheck("csv", dir.filePath("t.csv"), QJsonDocument(expected));
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
}

void tst_ExportFormats::iCalendarFileReadsBack() {
    const QStringList texts = hostileTexts();
    // A fixed stamp makes the DTSTAMP line predictable, as the check after finish() shows.
    const QDateTime stamp(QDate(2026, 12, 13), QTime(3, 10), Qt::UTC);
    ICalendarWriter ics(stamp);
    QJsonArray expected;
    const auto iso = [](const QDateTime& t) { return t.toUTC().toString("yyyy-MM-ddTHH:mm:ssZ"); };
    for (int i = 0; i < texts.size(); ++i) {
        CalendarEvent event;
        event.uid = QStringLiteral("event-%1@quorvane").arg(i);
        // A start with a UTC offset of +02:00 must come out as UTC.
        event.start = QDateTime(QDate(2024, 3, 1 + i), QTime(9, 30), Qt::OffsetFromUTC, 7200);
        event.end = event.start.addSecs(3600);
        event.summary = texts.at(i);
        // Description and location take the next texts in the list, wrapping around, so every
        // hostile text passes through every property.
        event.description = texts.at((i + 1) % texts.size());
        event.location = texts.at((i + 2) % texts.size());
        ics.addEvent(event);
        expected.append(QJsonObject{{"uid", event.uid},
                                    {"start", iso(event.start)},
                                    {"end", iso(event.end)},
                                    {"allDay", false},
                                    {"summary", event.summary},
                                    {"description", event.description},
                                    {"location", event.location}});
    }
    CalendarEvent allDay;
    allDay.uid = "all-day@quorvane";
    allDay.allDay = true;
    // For the all-day event, the expected start and end are plain dates, with the end as stored.
    allDay.start = QDateTime(QDate(2024, 12, 24), QTime(0, 0), Qt::UTC);
    allDay.end = QDateTime(QDate(2024, 12, 26), QTime(0, 0), Qt::UTC);
    allDay.summary = "Holidays";
    ics.addEvent(allDay);
    expected.append(QJsonObject{{"uid", allDay.uid},
                                {"start", "2024-12-24"},
                                {"end", "2024-12-26"},
                                {"allDay", true},
                                {"summary", "Holidays"},
                                {"description", ""},
                                {"location", ""}});
    CalendarEvent oneDay = allDay;
    oneDay.uid = "one-day@quorvane";
    oneDay.end = oneDay.start; // an end on the start day still gives one whole day
    ics.addEvent(oneDay);
    // An end on the start day comes back one day after the start.
    expected.append(QJsonObject{{"uid", oneDay.uid},
                                {"start", "2024-12-24"},
                                {"end", "2024-12-25"},
                                {"allDay", true},
                                {"summary", "Holidays"},
                                {"description", ""},
                                {"location", ""}});
    // An end before the start is expected back as null, so no usable end is written.
    CalendarEvent backwards;
    backwards.uid = "backwards@quorvane";
    backwards.start = QDateTime(QDate(2024, 5, 5), QTime(10, 0), Qt::UTC);
    backwards.end = backwards.start.addSecs(-60);
    backwards.summary = "End before start";
    ics.addEvent(backwards);
    expected.append(QJsonObject{{"uid", backwards.uid},
                                {"start", "2024-05-05T10:00:00Z"},
                                {"end", QJsonValue()},
                                {"allDay", false},
                                {"summary", "End before start"},
                                {"description", ""},
                                {"location", ""}});
    QTemporaryDir dir;
    const QByteArray bytes = writeTo(dir.filePath("c.ics"), ics.finish());
    QVERIFY(bytes.contains("DTSTAMP:20261213T031000Z\r\n"));
    QVERIFY(bytes.contains("DTSTART:20240301T073000Z\r\n"));
    const QString findings = exportCheck("ics", dir.filePath("c.ics"), QJsonDocument(expected));
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
}

// Each hostile text goes through the body. Every third address is a hostile text; the others are
// padded numbers, so i = 1 gives "+44 7700 900001". type cycles through 1, 2 and 3, and dates step
// by 61001 ms.
void tst_ExportFormats::androidXmlReadsBack() {
    const QStringList texts = hostileTexts();
    QList<AndroidSms> messages;
    QJsonArray expected;
    for (int i = 0; i < texts.size(); ++i) {
        AndroidSms sms;
        sms.address = i % 3 ? QStringLiteral("+44 7700 900%1").arg(i, 3, 10, QChar('0')) : texts.at(i);
        sms.date = 1700000000000LL + i * 61001LL;
        sms.type = 1 + i % 3;
        sms.body = texts.at(i);
        sms.readableDate = QStringLiteral("Nov 14, 2023 10:13:%1 PM").arg(i, 2, 10, QChar('0'));
        sms.contactName = texts.at((i + 3) % texts.size());
        messages << sms;
        expected.append(QJsonObject{
            {"address", sms.address},
            {"date", QString::number(sms.date)},
            {"type", QString::number(sms.type)},
            // An XML reader gives every line break in an attribute back as it was written.
            {"body", sms.body},
            {"readable_date", sms.readableDate},
            {"contact_name", sms.contactName.isEmpty() ? QStringLiteral("(Unknown)") : sms.contactName}});
    }
    // A default AndroidSms shows the defaults written: empty address, date 0 and type 1. Its bell
    // character comes back as U+FFFD.
    AndroidSms control;
    control.body = QStringLiteral("bell\x07 and NUL-free control");
    messages << control;
    expected.append(QJsonObject{{"address", ""},
                                {"date", "0"},
                                {"type", "1"},
                                {"body", QStringLiteral("bell\xfffd and NUL-free control")},
                                {"readable_date", ""},
                                {"contact_name", "(Unknown)"}});
    QTemporaryDir dir;
    const QByteArray bytes = writeTo(dir.filePath("m.xml"), androidSmsXml(messages));
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    const QString findings = exportCheck("xml", dir.filePath("m.xml"), QJsonDocument(expected));
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
}

void tst_ExportFormats::vCardReadsBackStrictly() {
    const QStringList texts = hostileTexts();
    QByteArray file;
    QJsonArray expected;
    // The photo is the PNG signature plus 300 bytes, so its base64 line is long enough to need
    // folding. The reader must report type PNG and the SHA-256 of the raw bytes.
    const QByteArray photo = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'p');
    // The loop stops one short of the end so texts.at(i + 1) stays valid. The last, null text
    // appears only as the second N part.
    for (int i = 0; i + 1 < texts.size(); ++i) {
        const QString text = texts.at(i);
        VCardBuilder card;
        card.addText("FN", text);
        card.addStructured("N", {text, texts.at(i + 1), QString(), QString(), QString()}, true);
        card.addStructured("ORG", {text});
        card.addText("NICKNAME", text);
        card.addText("TITLE", text);
        card.addText("EMAIL;TYPE=INTERNET", QString());
        card.addText("TEL;TYPE=CELL,PREF", "+1 555 0100");
        // The expected tel list holds only the CELL number, so the empty HOME number must give no
        // tel entry.
        card.addText("TEL;TYPE=HOME,VOICE", QString());
        card.addStructured("ADR;TYPE=WORK", {QString(), QString(), text, "City", QString(), "12345", text});
        card.addText("NOTE", text);
        // The expected categories are trimmed, lose the empty entry and keep "Work;Home" as one
        // value. filter(".") drops the entry when the text is empty.
        card.addList("CATEGORIES", {" Friends ", "", text, "Work;Home"});
        card.addText("URL", QString());
        // birthdayDate turns the day-first text into the ISO date written raw into BDAY and
        // X-ANNIVERSARY.
        card.addRaw("BDAY", BackupExport::birthdayDate("05/01/1990").toLatin1());
        card.addRaw("X-ANNIVERSARY", BackupExport::birthdayDate("30/06/2001").toLatin1());
        card.addRaw("PHOTO;ENCODING=b;TYPE=PNG", photo.toBase64());
        file += card.finish();
        // In nickname, note, the address parts and categories, CRLF and lone CR are expected back
        // as LF.
        expected.append(QJsonObject{
            {"fn", text},
            {"n", QJsonArray{text, texts.at(i + 1)}},
            {"org", text},
            {"title", text},
            {"email", ""},
            {"nickname", QString(text).replace("\r\n", "\n").replace('\r', '\n')},
            {"tel", QJsonArray{QJsonArray{"CELL", "+1 555 0100"}}},
            {"pref", "+1 555 0100"},
            {"adr",
             QJsonObject{
                 {"WORK", QJsonArray{"", "", QString(text).replace("\r\n", "\n").replace('\r', '\n'), "City",
                                     "", "12345", QString(text).replace("\r\n", "\n").replace('\r', '\n')}}}},
            {"anniversary", "2001-06-30"},
            {"note", QString(text).replace("\r\n", "\n").replace('\r', '\n')},
            {"url", ""},
            {"categories",
             QJsonArray::fromStringList(QStringList{
                 "Friends", QString(text).replace("\r\n", "\n").replace('\r', '\n').trimmed(), "Work;Home"}
                                            .filter(QRegularExpression(".")))},
            {"bday", "1990-01-05"},
            {"photo",
             QJsonObject{
                 {"type", "PNG"},
                 {"sha256", QString(QCryptographicHash::hash(photo, QCryptographicHash::Sha256).toHex())}}}});
    }
    // vobject keeps line breaks of FN, N, ORG and TITLE as they were escaped.
    for (int i = 0; i < expected.size(); ++i) {
        // QJsonArray::at returns a copy, so each object is edited and stored back. The same
        // line-break rewrite is applied to fn, org, title and every N part.
        QJsonObject o = expected.at(i).toObject();
        for (const char* key : {"fn", "org", "title"})
            o[key] = o[key].toString().replace("\r\n", "\n").replace('\r', '\n');
        QJsonArray n = o["n"].toArray();
        for (int k = 0; k < n.size(); ++k)
            n[k] = n[k].toString().replace("\r\n", "\n").replace('\r', '\n');
        o["n"] = n;
        expected[i] = o;
    }
    QTemporaryDir dir;
    writeTo(dir.filePath("all.vcf"), file);
    const QString findings = exportCheck("vcf", dir.filePath("all.vcf"), QJsonDocument(expected));
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
}

QTEST_GUILESS_MAIN(tst_ExportFormats)
#include "tst_ExportFormats.moc"
