// Export of mail, tasks and bookmarks: records decoded from our writer's backup, written by the category
// rows, and read back by independent parsers (Python's email package, icalendar, csv, html.parser).
#include "backup/IpdReader.h"
#include "tools/ipdwriter/PimFields.h"
#include "viewing/BackupExport.h"
#include "viewing/BackupRecordCollector.h"
#include "viewing/PimExport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace IpdFields;

namespace {

const QDateTime lunchTime(QDate(2011, 5, 4), QTime(13, 37, 10), Qt::UTC);

// The shared sample without its received time: the sent time is the one shown.
MessageSample lunch() {
    MessageSample m = lunchMessage();
    m.received = QDateTime();
    return m;
}

// The backup every test reads: five messages of three kinds, three tasks and two bookmarks.
QByteArray pimBackup() {
    // The display name has a comma and non-ASCII letters, and the expectation wants it back as one
    // quoted name with a single address.
    MessageSample utf8 = lunch();
    utf8.from = {{QStringLiteral("Zoë Ørsted, Köln"), "zoe@example.com"}};
    // The subject is long enough to need more than one encoded word, and the checker must join
    // them back to exactly this text. The same text, en dash and umlauts included, also becomes
    // the file name.
    utf8.subject =
        QStringLiteral("Grüße – a long subject line that needs more than one encoded word to carry "
                       "all of its UTF-8 text, ärger included");
    // One short line, then a single line of 1200 characters. The plain part must come back
    // character for character, so any line splitting or transfer encoding the writer applies has
    // to be undone exactly.
    utf8.body = QStringLiteral("Bis bald! \u2603\n") + QString(1200, 'x');
    // With both a plain and an HTML body, the expectation holds the two parts separately.
    utf8.htmlBody = QStringLiteral("<p>Bis <b>bald</b>!</p>");
    // One day after the others, so this message's file name sorts after those of the first day.
    utf8.sent = lunchTime.addDays(1);

    MessageSample pin;
    // Bare identifiers with no display name and no at sign; the checker reads them back unchanged
    // as header text and as the address lists.
    pin.from = {{"", "2100000A"}};
    pin.to = {{"", "2100000B"}};
    // The expected file name turns the colon, each slash, the question mark and the asterisk into
    // underscores and keeps the dots, so the name stays a single path component inside the Mail
    // folder.
    pin.subject = QStringLiteral("Re: ../../etc/passwd?*");
    // HTML only: the expectation has no plain part, and the mail table's Body column gets this
    // HTML's text with &amp; turned back into &.
    pin.htmlBody =
        QStringLiteral("<html><head><style>p{}</style></head><body><p>See you &amp; bye</p></body></html>");
    // Two attachment names. The export lists them in a header of the .eml, and in Mail.csv as one
    // quoted field joined by a comma and a blank.
    pin.attachments = QStringList{"agenda.pdf", "map.png"};
    // There is no sent time, only a received one an hour after lunchTime, so the expected file
    // name and date follow the received time.
    pin.received = lunchTime.addSecs(3600);

    MessageSample undated = lunch();
    // Empty subject, with sent cleared here and received cleared by lunch(). The expected name is
    // the fixed "undated (no subject)", the date expectation is null and the subject an empty
    // string.
    undated.subject.clear();
    undated.sent = QDateTime();
    undated.fixedPart = false;

    // The leading number of each record lines up, in order, with the database names handed to
    // buildIpdFile below. That is how the pin sample is expected back with the kind PIN in the
    // mail table.
    const QVector<IpdRecord> records{
        messageRecord(0, lunch()),
        messageRecord(0, utf8),
        messageRecord(1, pin),
        messageRecord(2, undated),
        messageRecord(2, lunch()), // same date and subject as the first: a numbered sibling
        {3, taskFields("File taxes", "forms in the drawer, second shelf",
                       QDateTime(QDate(2012, 3, 9), QTime(17, 30), Qt::UTC), 1, 0, "Home")},
        {3, taskFields("Water plants", "", QDateTime(), 2, 2)},
        {3, taskFields(QString("Renew passport; bring photos, \"old\" one too ") + QString(90, 'y'),
                       "line one\nline two", QDateTime(), 0, 1)},
        {4, bookmarkFields("Home Page", "http://mobile.blackberry.com/")},
        {4, bookmarkFields("Q&A <forum>", "http://example.com/?a=1&b=\"2\"")},
    };
    return buildIpdFile({"Messages", "PIN Messages", "Saved Email Messages", "Tasks", "Browser Bookmarks"},
                        records);
}

// The whole buffer is read into the collector inside the constructor, while the caller's bytes are
// still alive. records() returns a reference into the collector, so the ReadBackup has to outlive
// every use of it.
struct ReadBackup {
    BackupRecordCollector collector;
    explicit ReadBackup(const QByteArray& bytes) {
        Backup::IpdReader reader;
        reader.readWholeFile(
            Backup::ByteCursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()), collector);
    }
    const BackupRecords& records() const { return collector.records(); }
};

// A missing or unreadable file reads as a visible marker instead of empty bytes. It then shows in
// failure output and cannot match the startsWith and contains checks.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lists every file under folder, including subfolders and hidden or system entries, as relative
// paths. They are sorted so the comparison does not depend on the order in which the directory is
// walked.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A null string becomes JSON null and an empty one stays an empty string. This lets the checker
// tell a missing header or body part from an empty one, as with the undated message's empty
// subject and null date.
QJsonValue orNull(const QString& text) {
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// Builds one message's expected read-back: the file path, the header texts, the plain and HTML
// parts, and the bare addresses of From and To.
QJsonObject mailExpectation(const QString& file, const QString& from, const QString& to, const QString& cc,
                            const QString& subject, const QString& date, const QString& plain,
                            const QString& html, const QStringList& fromAddresses,
                            const QStringList& toAddresses) {
    return {{"file", file},
            {"from", orNull(from)},
            {"to", orNull(to)},
            {"cc", orNull(cc)},
            {"subject", subject},
            {"date", orNull(date)},
            {"plain", orNull(plain)},
            {"html", orNull(html)},
            {"fromAddresses", QJsonArray::fromStringList(fromAddresses)},
            {"toAddresses", QJsonArray::fromStringList(toAddresses)}};
}

// Writes the expectations next to the export folder, not inside it, then runs the checker script
// named at build time with python3. Returns an empty string on success; otherwise it returns the
// script's combined output or a short reason.
QString runChecker(const QString& folder, const QJsonObject& expected) {
    QFile json(folder + "/../expected.json");
    if (!json.open(QIODevice::WriteOnly))
        return "cannot write expectations";
    json.write(QJsonDocument(expected).toJson());
    json.close();
    QProcess python;
    python.start("/usr/bin/python3", {QStringLiteral(QUORVANE_PIM_CHECK), json.fileName()});
    // waitForFinished also returns false when python3 cannot be started, so a missing interpreter
    // reports as not finished. The wait is capped at 60 seconds.
    if (!python.waitForFinished(60000))
        return "checker did not finish";
    const QString output = python.readAllStandardOutput() + python.readAllStandardError();
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0 ? QString() : output;
}

} // namespace

class tst_PimExport : public QObject {
    Q_OBJECT
  private slots:
    void exportReadsBackWithIndependentParsers();
    void secondExportNeverOverwrites();
    void emlFileNames_data();
    void emlFileNames();
    void rfc5322Date();
    void htmlText_data();
    void htmlText();
};

void tst_PimExport::exportReadsBackWithIndependentParsers() {
    ReadBackup backup(pimBackup());
    // All five messages survive reading, including the two that share a date and subject.
    QCOMPARE(backup.records().mailList.size(), 5);
    QTemporaryDir root;
    const QString folder = root.path() + "/Quorvane";
    const BackupExport::WriteTally tally = BackupExport::exportAll(backup.records(), folder);
    QCOMPARE(tally.failed, 0);

    const QString mail = folder + "/Mail/";
    // The second Lunch message gets the suffix _1 instead of replacing the first, and names keep
    // their non-ASCII letters and en dash. QStringList::sort orders by code units, so names
    // starting with a digit come before Mail.csv, and the lowercase undated name comes last.
    QCOMPARE(
        filesUnder(folder + "/Mail"),
        QStringList({"2011-05-04 133710 Lunch on Friday.eml", "2011-05-04 133710 Lunch on Friday_1.eml",
                     "2011-05-04 143710 Re_ .._.._etc_passwd__.eml",
                     QStringLiteral("2011-05-05 133710 Grüße – a long subject line that needs more than one "
                                    "encoded word to carry all of its UTF-8 text, ärger included.eml"),
                     "Mail.csv", "undated (no subject).eml"}));
    QCOMPARE(filesUnder(folder + "/Tasks"), QStringList({"Tasks.csv", "Tasks.ics"}));
    QCOMPARE(filesUnder(folder + "/Bookmarks"), QStringList({"Bookmarks.csv", "Bookmarks.html"}));

    const QString plainLunch = "Shall we meet at noon?\nAnn";
    QJsonArray mails{
        mailExpectation(mail + "2011-05-04 133710 Lunch on Friday.eml", "Ann Lee <ann@example.com>",
                        "Bob Stone <bob@example.com>, carol@example.com", "Dan <dan@example.com>",
                        "Lunch on Friday", "2011-05-04 13:37:10", plainLunch, QString(), {"ann@example.com"},
                        {"bob@example.com", "carol@example.com"}),
        mailExpectation(
            mail + QStringLiteral("2011-05-05 133710 Grüße – a long subject line that needs more than "
                                  "one encoded word to carry all of its UTF-8 text, ärger included.eml"),
            QStringLiteral("\"Zoë Ørsted, Köln\" <zoe@example.com>"),
            "Bob Stone <bob@example.com>, carol@example.com", "Dan <dan@example.com>",
            QStringLiteral("Grüße – a long subject line that needs more than one encoded word to carry "
                           "all of its UTF-8 text, ärger included"),
            "2011-05-05 13:37:10", QStringLiteral("Bis bald! \u2603\n") + QString(1200, 'x'),
            "<p>Bis <b>bald</b>!</p>", {"zoe@example.com"}, {"bob@example.com", "carol@example.com"}),
        mailExpectation(mail + "2011-05-04 143710 Re_ .._.._etc_passwd__.eml", "2100000A", "2100000B",
                        QString(), "Re: ../../etc/passwd?*", "2011-05-04 14:37:10", QString(),
                        "<html><head><style>p{}</style></head><body><p>See you &amp; bye</p></body></html>",
                        {"2100000A"}, {"2100000B"}),
        mailExpectation(mail + "undated (no subject).eml", "Ann Lee <ann@example.com>",
                        "Bob Stone <bob@example.com>, carol@example.com", "Dan <dan@example.com>", "",
                        QString(), plainLunch, QString(), {"ann@example.com"},
                        {"bob@example.com", "carol@example.com"}),
    };

    // Its semicolon, comma and double quotes need escaping in both the calendar and the CSV. With
    // the 90 y's it also passes iCalendar's 75-octet line length, so any folding must be undone on
    // reading.
    const QString longTitle = QString("Renew passport; bring photos, \"old\" one too ") + QString(90, 'y');
    // By these expectations, the status and priority numbers given to taskFields map as 0, 1, 2 to
    // Not Started, In Progress, Completed (NEEDS-ACTION, IN-PROCESS, COMPLETED in the calendar)
    // and to High, Normal, Low. An empty note reads back as no description, and only the task with
    // a due time has one, written in UTC.
    QJsonObject expected{
        {"mail", mails},
        {"tasks",
         QJsonObject{{"file", folder + "/Tasks/Tasks.ics"},
                     {"tasks", QJsonArray{QJsonObject{{"summary", "File taxes"},
                                                      {"description", "forms in the drawer, second shelf"},
                                                      {"due", "2012-03-09T17:30:00Z"},
                                                      {"status", "IN-PROCESS"}},
                                          QJsonObject{{"summary", "Water plants"},
                                                      {"description", QJsonValue()},
                                                      {"due", QJsonValue()},
                                                      {"status", "COMPLETED"}},
                                          QJsonObject{{"summary", longTitle},
                                                      {"description", "line one\nline two"},
                                                      {"due", QJsonValue()},
                                                      {"status", "NEEDS-ACTION"}}}}}},
        {"csv",
         QJsonArray{
             QJsonObject{
                 {"file", folder + "/Tasks/Tasks.csv"},
                 {"rows",
                  QJsonArray{QJsonArray{"Title", "Due", "Status", "Priority", "Categories", "Notes"},
                             QJsonArray{"File taxes", "2012-03-09 17:30", "In Progress", "High", "Home",
                                        "forms in the drawer, second shelf"},
                             QJsonArray{"Water plants", "", "Completed", "Low", "", ""},
                             QJsonArray{longTitle, "", "Not Started", "Normal", "", "line one\nline two"}}}},
             QJsonObject{
                 {"file", folder + "/Bookmarks/Bookmarks.csv"},
                 {"rows", QJsonArray{QJsonArray{"Name", "URL"},
                                     QJsonArray{"Home Page", "http://mobile.blackberry.com/"},
                                     QJsonArray{"Q&A <forum>", "http://example.com/?a=1&b=\"2\""}}}}}},
        {"bookmarks",
         QJsonObject{{"file", folder + "/Bookmarks/Bookmarks.html"},
                     {"links", QJsonArray{QJsonArray{"http://mobile.blackberry.com/", "Home Page"},
                                          QJsonArray{"http://example.com/?a=1&b=\"2\"", "Q&A <forum>"}}}}},
    };
    // Any failure text, including the script's own output, becomes the test's message.
    const QString failure = runChecker(folder, expected);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The mail table keeps every message with its kind and the text of an HTML-only body.
    const QByteArray csv = readAll(mail + "Mail.csv");
    // A header row ended by CRLF, the same line end the data rows use.
    QVERIFY(csv.startsWith("Kind,Date,From,To,Cc,Subject,Body,Attachments\r\n"));
    // The PIN row has an empty Cc, the HTML body's text with the entity decoded, and both
    // attachment names in one field, quoted because of the comma between them.
    QVERIFY(csv.contains("PIN,2011-05-04 14:37:10,2100000A,2100000B,,Re: ../../etc/passwd?*,See you & bye,"
                         "\"agenda.pdf, map.png\"\r\n"));
    // The same names, joined the same way, appear as a header line of the message file.
    QVERIFY(readAll(mail + "2011-05-04 143710 Re_ .._.._etc_passwd__.eml")
                .contains("X-BlackBerry-Attachments: agenda.pdf, map.png\r\n"));
}

// A second export into the same folder adds numbered siblings and leaves every earlier file as it was,
// also a link planted where a new file would go.
void tst_PimExport::secondExportNeverOverwrites() {
    ReadBackup backup(pimBackup());
    QTemporaryDir root;
    const QString folder = root.path() + "/Quorvane";
    QVERIFY(QDir().mkpath(folder + "/Mail"));
    // A dangling link whose name differs from Mail.csv only in case, pointing outside the export
    // folder. Writing through it would create outside.txt.
    QVERIFY(QFile::link(root.path() + "/outside.txt", folder + "/Mail/mail.CSV"));
    QCOMPARE(BackupExport::exportAll(backup.records(), folder).failed, 0);
    // The link was not followed and the table went to Mail_1.csv. So a name counts as taken
    // whatever its case, even when it is a link to nothing.
    QVERIFY(!QFileInfo::exists(root.path() + "/outside.txt"));
    QVERIFY(QFileInfo::exists(folder + "/Mail/Mail_1.csv"));

    // Kept to show that the second export leaves the first calendar byte for byte as it was.
    const QByteArray first = readAll(folder + "/Tasks/Tasks.ics");
    QCOMPARE(BackupExport::exportAll(backup.records(), folder).failed, 0);
    QCOMPARE(readAll(folder + "/Tasks/Tasks.ics"), first);
    QVERIFY(QFileInfo::exists(folder + "/Tasks/Tasks_1.ics"));
    QVERIFY(QFileInfo::exists(folder + "/Bookmarks/Bookmarks_1.html"));
    // The first export wrote the plain name and _1 for the two Lunch messages, so the second needs
    // _2 and _3.
    QVERIFY(QFileInfo::exists(folder + "/Mail/2011-05-04 133710 Lunch on Friday_3.eml"));
    // Mail_1.csv went to the first export because of the link, so the second gets Mail_2.csv.
    QVERIFY(QFileInfo::exists(folder + "/Mail/Mail_2.csv"));
}

void tst_PimExport::emlFileNames_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QDateTime>("sent");
    QTest::addColumn<QString>("name");
    // Each separator and each character refused by common file systems becomes one underscore, in
    // place.
    QTest::newRow("separators and refused characters")
        << "a/b\\c:d*e?f\"g<h>i|j" << lunchTime << "2011-05-04 133710 a_b_c_d_e_f_g_h_i_j.eml";
    // A subject of blanks only counts as no subject.
    QTest::newRow("blank subject") << "   " << lunchTime << "2011-05-04 133710 (no subject).eml";
    // Without a date the prefix is "undated" instead of the date and time.
    QTest::newRow("no date") << "Hi" << QDateTime() << "undated Hi.eml";
    // Dots at the end of the subject are dropped, so no dots come right before .eml.
    QTest::newRow("trailing dots stay before the extension")
        << "Hi..." << lunchTime << "2011-05-04 133710 Hi.eml";
    // Line feed and tab become underscores too.
    QTest::newRow("control characters") << QString("a\nb\tc") << lunchTime << "2011-05-04 133710 a_b_c.eml";
}

void tst_PimExport::emlFileNames() {
    QFETCH(QString, subject);
    QFETCH(QDateTime, sent);
    // Only subject and sent are set; every other field keeps its default.
    PRBlackBerryMailNode mail;
    mail.subject = subject;
    mail.sent = sent;
    QTEST(PimExport::emlFileName(mail), "name");
    PRBlackBerryMailNode longer;
    // 500 copies of a two-byte UTF-8 letter make 1000 bytes, beyond the 255-byte name length of
    // common file systems. The name must be cut below that and still end in .eml.
    longer.subject = QString(500, QChar(0x00e4));
    QVERIFY(PimExport::emlFileName(longer).endsWith(".eml"));
    QVERIFY(PimExport::emlFileName(longer).toUtf8().size() < 255);
}

void tst_PimExport::rfc5322Date() {
    // A UTC time is written with the zone -0000, which RFC 5322 reads as UTC with no local offset
    // known. Day and month names are the English three-letter forms.
    QCOMPARE(PimExport::rfc5322Date(lunchTime), QStringLiteral("Wed, 04 May 2011 13:37:10 -0000"));
    // A second instant, at the end of a year, with a different weekday and month.
    QCOMPARE(PimExport::rfc5322Date(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58), Qt::UTC)),
             QStringLiteral("Fri, 31 Dec 1999 23:59:58 -0000"));
}

void tst_PimExport::htmlText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    // Paragraph ends and br tags become single line feeds, with no empty line between paragraphs
    // and none at the end.
    QTest::newRow("paragraphs and breaks") << "<p>one</p><p>two<br>three</p>"
                                           << "one\ntwo\nthree";
    // Title, style and script contents are dropped, leaving only the text around them.
    QTest::newRow("styles and scripts hidden")
        << "<head><title>t</title></head><style>p{}</style>a<script>x()</script>b"
        << "ab";
    // Entities are decoded once: &nbsp; becomes a plain blank and &amp;lt; stays the text &lt;.
    QTest::newRow("entities") << "a&nbsp;&lt;b&gt; &amp;lt;"
                              << "a <b> &lt;";
    // A line feed in the source is whitespace and shows as a blank.
    QTest::newRow("source line breaks are blanks") << "one\ntwo"
                                                   << "one two";
}

void tst_PimExport::htmlText() {
    QFETCH(QString, html);
    QTEST(PimExport::htmlText(html), "text");
}

QTEST_GUILESS_MAIN(tst_PimExport)
#include "tst_PimExport.moc"
