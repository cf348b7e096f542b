// Export of the record lists: the tree file by file, names that stay inside their folder, collisions,
// UTF-8 listings, vCards that python3-vobject parses with every field intact, write failures.
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "SmallBackup.h"

#include "ExportRoundTrip.h"
#include "OwnedRecords.h"
#include "tests/FileSizeLimit.h"
#include "viewing/BackupExport.h"
#include "viewing/ExportWriter.h"

using namespace BackupExport;

namespace {

// Returns "<missing>" for a file that cannot be opened, so an expected empty listing never matches
// a file that is absent.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file under folder with its bytes, by path relative to folder.
QMap<QString, QByteArray> treeOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden is needed because safe names such as ".._.._evil" begin with a dot and would
    // otherwise be skipped; System also brings in special entries, so nothing under the folder
    // goes unlisted.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys use '/' separators and are relative to folder (for example "Contact/Ann Lee.vcf");
        // QMap keeps them sorted, so comparing two trees does not depend on the order the iterator
        // walks the disk.
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

// Lists every subfolder, empty ones included, which treeOf cannot show; sorting makes the list
// comparable whatever order the disk returns.
QStringList foldersOf(const QString& folder) {
    QStringList folders;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << QDir(folder).relativeFilePath(it.next());
    folders.sort();
    return folders;
}

// A plain one-colour picture, so a photo can be checked after it goes through an image file and
// back.
QImage testPhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    return image;
}

// The listings and vCards alone: the files every export has written from the start.
ExportOptions listingsAndCards() {
    // Only the text listings and the vCards are enabled; the folder and file counts checked below
    // rest on this choice.
    ExportOptions options;
    options.formats = FileFormat::Text | FileFormat::VCard;
    return options;
}

} // namespace

class tst_BackupExport : public QObject {
    Q_OBJECT
  private slots:
    void emptyExportMakesFoldersAndEmptyListings();
    void exportTreeFileByFile();
    void contactNamesCollideIntoNumberedSiblings();
    void rawFilesCollideIntoNumberedNames();
    void hostileNamesStayInsideTheirFolder_data();
    void hostileNamesStayInsideTheirFolder();
    void safeFileNameShortensLongNames();
    void escapeVCardValue_data();
    void escapeVCardValue();
    void vCardsParseWithEveryField();
    void vCardHoldsNamePartsAndFurtherFields();
    void uniqueFileNameSkipsEveryTakenNumber();
    void listingsShowTimesWithTheirOffset();
    void writeFailuresAreCounted();
    void emptyExportFolderWritesNothing();
    void undecodedPhotoOfAnotherTypeGoesInAsPng();
};

// Even with no records, every category folder is made and each listing is written, empty.
void tst_BackupExport::emptyExportMakesFoldersAndEmptyListings() {
    QTemporaryDir root;
    const QString folder = exportFolderFor(root.path());
    const WriteTally tally = exportAll(BackupRecords(), folder, listingsAndCards());
    QCOMPARE(tally.failed, 0);
    // Six files: the five text listings (messages, notes, calls, calendar, MMS) and the combined
    // "All contacts.vcf".
    QCOMPARE(tally.written, 6);
    // Bookmarks, Mail and Tasks get folders although these options write no file into them.
    QCOMPARE(foldersOf(folder),
             (QStringList{"Bookmarks", "Calendar", "Call History", "Contact", "Content Store", "MMS Message",
                          "Mail", "Message", "Note", "Tasks"}));
    const QMap<QString, QByteArray> expected{
        {"Message/Message.txt", ""},           {"Note/Note.txt", ""},
        {"Call History/Call Histroy.txt", ""}, {"Calendar/Calendar.txt", ""},
        {"MMS Message/MMS Message.txt", ""},   {"Contact/All contacts.vcf", ""}};
    QCOMPARE(treeOf(folder), expected);
}

void tst_BackupExport::exportTreeFileByFile() {
    OwnedRecords owned;
    BackupRecords& r = owned.records;
    PRBlackBerryContactNode* ann = owned.contact("Ann Lee");
    ann->company = "Lee & Sons";
    ann->email = "ann@example.org";
    ann->homePhone = "+44 20 7946 0001";
    ann->workPhone = "+44 20 7946 0002";
    ann->mobilePhone = "+44 7700 900003";
    ann->phoneNumber = ann->workPhone; // the last group the record extended, not the mobile number
    ann->homePage = "http://example.org/ann";
    PRBlackBerryContactNode* zoe = owned.contact(QString::fromUtf8("Zoë Ångström"));
    zoe->photo = testPhoto(40, 30);

    auto* sms = new PRBlackBerrySMSMessageNode;
    sms->phoneNumber = "+4915112345678";
    sms->messageType = "Incoming";
    sms->content = QString::fromUtf8("Привет, 你好!\nSee you");
    r.smsList << sms;
    auto* note = new PRBlackBerryNoteNode;
    note->title = "A";
    note->content = "B";
    r.noteList << note;
    auto* call = new PRBlackBerryCallNode;
    // The leading blank is kept, so the listing reads "Name:  Ann Lee": each field is written as
    // "Label: value" followed by two blanks, and each record ends with a blank line.
    call->name = " Ann Lee";
    call->phoneNumber = "+442079460001";
    call->callType = "Outgoing";
    call->duration = "2min";
    r.callLogList << call;
    auto* cal = new PRBlackBerryCalenderNode;
    cal->subject = QString::fromUtf8("Café");
    cal->information = "Room 4";
    r.calendarList << cal;
    PRBlackBerryMMSMessageNode* mms = owned.mms("photo.jpg", "JPEGDATA");
    mms->number = "+15550100";
    // A named part with no bytes still writes a file, an empty one.
    owned.mms("empty.txt", QByteArray());
    // Only the last path component names the file, so this lands as "Content Store/IMG_0001.jpg".
    owned.content("/store/home/user/pictures/IMG_0001.jpg", "image bytes");

    QTemporaryDir root;
    const QString folder = exportFolderFor(root.path());
    const WriteTally tally = exportAll(r, folder, listingsAndCards());
    QCOMPARE(tally.failed, 0);

    // A picture without stored bytes of a type vCard readers know goes in as PNG.
    QByteArray zoePhoto;
    QBuffer buffer(&zoePhoto);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(zoe->photo.save(&buffer, "PNG"));
    // With no first or last name set, N puts the whole name in the given-name slot; the "&" in ORG
    // is not escaped, and PREF marks the work number, the one that phoneNumber repeats.
    const QByteArray annCard =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:;Ann Lee;;;\r\nORG:Lee & Sons\r\n"
        "EMAIL;TYPE=INTERNET:ann@example.org\r\nTEL;TYPE=CELL:+44 7700 900003\r\n"
        "TEL;TYPE=WORK,VOICE,PREF:+44 20 7946 0002\r\nTEL;TYPE=HOME,VOICE:+44 20 7946 0001\r\n"
        "URL:http://example.org/ann\r\nEND:VCARD\r\n";
    // The same name as UTF-8 bytes; Zoë has only a decoded picture, so her PHOTO is the PNG built
    // above, folded into continuation lines.
    const QByteArray zoeCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m\r\n"
                               "N:;Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m;;;\r\n" +
                               foldContentLine("PHOTO;ENCODING=b;TYPE=PNG:" + zoePhoto.toBase64()) +
                               "END:VCARD\r\n";
    // "All contacts.vcf" is every single card joined in record order. Empty dates still leave
    // their label followed by three blanks.
    const QMap<QString, QByteArray> expected{
        {"Content Store/IMG_0001.jpg", "image bytes"},
        {"Contact/Ann Lee.vcf", annCard},
        {QString::fromUtf8("Contact/Zoë Ångström.vcf"), zoeCard},
        {"Contact/All contacts.vcf", annCard + zoeCard},
        {"Message/Message.txt",
         "Phone: +4915112345678  Type: Incoming  Content: \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2"
         "\xd0\xb5\xd1\x82, \xe4\xbd\xa0\xe5\xa5\xbd!\nSee you  Date:   \n\n"},
        {"Note/Note.txt", "Title: A  Content: B  \n\n"},
        {"Call History/Call Histroy.txt",
         "Name:  Ann Lee  Phone: +442079460001  Type: Outgoing  Duration: 2min  Date:   \n\n"},
        {"Calendar/Calendar.txt",
         "Subject: Caf\xc3\xa9  Information: Room 4  Start:   End:   Location:   \n\n"},
        {"MMS Message/photo.jpg", "JPEGDATA"},
        {"MMS Message/empty.txt", ""},
        {"MMS Message/MMS Message.txt", "Number: +15550100  ContentDataName: photo.jpg  ContentType:   \n\n"
                                        "Number:   ContentDataName: empty.txt  ContentType:   \n\n"},
    };
    const QMap<QString, QByteArray> actual = treeOf(folder);
    // Keys are compared first, so a missing or extra file is reported by name before any contents
    // are compared.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(actual.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(tally.written, expected.size());
}

// Each round writes two cards and the combined file, which makes 3. The second round uses a new
// writer, yet it does not replace the first round's files. It takes Ann_2, Ann_3 and "All
// contacts_1", so numbering also skips names already on disk.
void tst_BackupExport::contactNamesCollideIntoNumberedSiblings() {
    OwnedRecords owned;
    owned.contact("Ann");
    owned.contact("Ann");
    QTemporaryDir root;
    const QString folder = exportFolderFor(root.path());
    ExportOptions cardsOnly;
    cardsOnly.formats = FileFormat::VCard;
    for (int round = 0; round < 2; ++round) {
        ExportWriter writer(folder);
        writeContactCards(owned.records.contactList, writer, cardsOnly);
        QCOMPARE(writer.written(), 3);
    }
    QCOMPARE(QDir(folder + "/Contact").entryList(QDir::Files),
             (QStringList{"All contacts.vcf", "All contacts_1.vcf", "Ann.vcf", "Ann_1.vcf", "Ann_2.vcf",
                          "Ann_3.vcf"}));
}

void tst_BackupExport::rawFilesCollideIntoNumberedNames() {
    OwnedRecords owned;
    // "a/x.jpg" and "b/x.jpg" both reduce to x.jpg; the second becomes x_1.jpg. "X.JPG" clashes
    // with x.jpg and, with case ignored, X_1.JPG clashes with x_1.jpg, so it gets X_2.JPG. A
    // literal "x_1.jpg" is already taken and gets _1 added to its whole stem: x_1_1.jpg.
    owned.content("a/x.jpg", "first");
    owned.content("b/x.jpg", "second");
    owned.content("c/X.JPG", "third");
    owned.content("x_1.jpg", "fourth");
    owned.mms("part", "one");
    owned.mms("part", "two");
    // This part's name is the MMS listing's own name; the listing keeps "MMS Message.txt" and the
    // part gets the _1 name.
    owned.mms("MMS Message.txt", "not the listing");
    // A part without a name and without bytes writes no file.
    owned.mms("", "");
    QTemporaryDir root;
    const QString folder = exportFolderFor(root.path());
    QCOMPARE(exportAll(owned.records, folder).failed, 0);
    const QMap<QString, QByteArray> tree = treeOf(folder);
    QCOMPARE(tree.value("Content Store/x.jpg"), QByteArray("first"));
    QCOMPARE(tree.value("Content Store/x_1.jpg"), QByteArray("second"));
    QCOMPARE(tree.value("Content Store/X_2.JPG"), QByteArray("third"));
    QCOMPARE(tree.value("Content Store/x_1_1.jpg"), QByteArray("fourth"));
    QCOMPARE(tree.value("MMS Message/part"), QByteArray("one"));
    QCOMPARE(tree.value("MMS Message/part_1"), QByteArray("two"));
    QCOMPARE(tree.value("MMS Message/MMS Message_1.txt"), QByteArray("not the listing"));
    QVERIFY(tree.value("MMS Message/MMS Message.txt").startsWith("Number: "));
    // A part with no name and no bytes leaves no "Unkown" file, although a nameless content file
    // with bytes does get that name (see the hostile-names rows).
    QVERIFY(!tree.contains("MMS Message/Unkown"));
    // A second export into the same folder replaces nothing: every file of the first one stays as it was,
    // and the second one's files stand beside them under numbered names.
    const WriteTally second = exportAll(owned.records, folder);
    QCOMPARE(second.failed, 0);
    const QMap<QString, QByteArray> both = treeOf(folder);
    for (auto it = tree.begin(); it != tree.end(); ++it)
        QCOMPARE(both.value(it.key()), it.value());
    // Every file is written again under a new name, so the tree doubles and the second tally
    // counts exactly the first tree's files.
    QCOMPARE(both.size(), 2 * tree.size());
    QCOMPARE(second.written, tree.size());
    // x.jpg, x_1.jpg and X_2.JPG are all on disk (case ignored), so the next free number for x.jpg
    // is 3.
    QCOMPARE(both.value("Content Store/x_3.jpg"), QByteArray("first"));
    QCOMPARE(both.value("Message/Message_1.txt"), tree.value("Message/Message.txt"));
    // _1 went to the part named like the listing in the first run, so the second listing moves on
    // to _2.
    QCOMPARE(both.value("MMS Message/MMS Message_2.txt"), tree.value("MMS Message/MMS Message.txt"));
}

// name feeds a contact, an MMS part and a content file. contentFile is what the content store
// writes, from the last path component only. safeName is safeFileName of the whole name, which the
// MMS part and the contact card use.
void tst_BackupExport::hostileNamesStayInsideTheirFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contentFile");
    QTest::addColumn<QString>("safeName");
    QTest::newRow("climbing path") << "../../evil"
                                   << "evil"
                                   << ".._.._evil";
    QTest::newRow("absolute path") << "/etc/passwd"
                                   << "passwd"
                                   << "_etc_passwd";
    QTest::newRow("backslash path") << "..\\..\\evil.txt"
                                    << "evil.txt"
                                    << ".._.._evil.txt";
    // Names that reduce to nothing, ".", ".." or empty, become "Unkown" both ways.
    QTest::newRow("dot-dot alone") << ".."
                                   << "Unkown"
                                   << "Unkown";
    QTest::newRow("dot alone") << "."
                               << "Unkown"
                               << "Unkown";
    QTest::newRow("empty") << ""
                           << "Unkown"
                           << "Unkown";
    // The last component of "pictures/" is empty, so the content file falls back to "Unkown",
    // while the whole name keeps its separator as "_".
    QTest::newRow("trailing separator") << "pictures/"
                                        << "Unkown"
                                        << "pictures_";
    QTest::newRow("refused characters") << "a:b*c?d\"e<f>g|h"
                                        << "a_b_c_d_e_f_g_h"
                                        << "a_b_c_d_e_f_g_h";
    // Line feed, tab and the 0x01 byte each become '_'.
    QTest::newRow("control characters") << QString("line\nbreak\ttab\x01") << "line_break_tab_"
                                        << "line_break_tab_";
    // Trailing dots and blanks are stripped: "name. . " becomes "name".
    QTest::newRow("trailing dots and blanks") << "name. . "
                                              << "name"
                                              << "name";
}

void tst_BackupExport::hostileNamesStayInsideTheirFolder() {
    QFETCH(QString, name);
    QFETCH(QString, contentFile);
    QFETCH(QString, safeName);
    QCOMPARE(safeFileName(name), safeName);
    OwnedRecords owned;
    owned.contact(name);
    owned.mms(name, "mms");
    owned.content(name, "content");
    QTemporaryDir root;
    // Exporting under a subfolder of the temporary folder lets the walk below see anything that
    // climbs one or more levels out.
    const QString chosen = root.path() + "/chosen";
    const QString folder = exportFolderFor(chosen);
    QCOMPARE(exportAll(owned.records, folder).failed, 0);
    // Everything lies in the export folder, exactly one level below its category folder.
    QDirIterator all(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        // Any entry other than "chosen" and the export tree beneath it means a name escaped its
        // folder.
        const QString path = QDir(root.path()).relativeFilePath(all.next());
        QVERIFY2(path == "chosen" || path.startsWith("chosen/Quorvane"), qPrintable(path));
    }
    const QMap<QString, QByteArray> tree = treeOf(folder);
    QCOMPARE(tree.value("Content Store/" + contentFile), QByteArray("content"));
    QCOMPARE(tree.value("MMS Message/" + safeName), QByteArray("mms"));
    QVERIFY(tree.contains("Contact/" + safeName + ".vcf"));
    // Exactly one '/' means category folder plus file; no name may make a nested folder.
    for (const QString& path : tree.keys())
        QCOMPARE(path.count('/'), 1);
}

void tst_BackupExport::safeFileNameShortensLongNames() {
    // 300 × "é" is 600 UTF-8 bytes plus ".jpeg"; the result must fit in 200 bytes yet keep both
    // the extension and the start.
    const QString longName = QString(300, QChar(0x00e9)) + ".jpeg";
    const QString safe = safeFileName(longName);
    QVERIFY(safe.toUtf8().size() <= 200);
    QVERIFY(safe.endsWith(".jpeg"));
    QVERIFY(safe.startsWith(QChar(0x00e9)));
    // A surrogate pair is never cut in half.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80").repeated(80);
    const QString safeEmoji = safeFileName(emoji);
    QVERIFY(safeEmoji.toUtf8().size() <= 200);
    // A lone surrogate would not survive a trip through UTF-8 unchanged, so equality here proves
    // that no pair was split.
    QCOMPARE(QString::fromUtf8(safeEmoji.toUtf8()), safeEmoji);
    QVERIFY(!safeEmoji.isEmpty());
}

void tst_BackupExport::escapeVCardValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Ann Lee"
                           << "Ann Lee";
    QTest::newRow("comma") << "Lee, Ann"
                           << "Lee\\, Ann";
    QTest::newRow("semicolon") << "a;b"
                               << "a\\;b";
    QTest::newRow("backslash") << "C:\\x"
                               << "C:\\\\x";
    QTest::newRow("line feed") << "a\nb"
                               << "a\\nb";
    // CR LF and a lone CR each become a single "\n", so line breaks from either platform escape
    // the same way.
    QTest::newRow("CR LF is one break") << "a\r\nb"
                                        << "a\\nb";
    QTest::newRow("lone CR") << "a\rb"
                             << "a\\nb";
    QTest::newRow("colon stays") << "http://x"
                                 << "http://x";
}

void tst_BackupExport::escapeVCardValue() {
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    // The qualified name is needed because, inside this slot, the unqualified name finds the
    // test's own member function first.
    QCOMPARE(BackupExport::escapeVCardValue(value), escaped);
}

// vCard N needs the name parts; the further fields of real records come as their own properties, and a
// record without them writes the same card as before.
void tst_BackupExport::vCardHoldsNamePartsAndFurtherFields() {
    PRBlackBerryContactNode contact;
    contact.name = "Lee Ann";
    contact.firstName = "Ann";
    contact.lastName = "Lee; Jr";
    contact.nickname = "Annie";
    contact.mobilePhone2 = "+44 7700 900999";
    contact.otherPhone = "555 1";
    contact.pager = "555 2";
    contact.fax = "555 3";
    contact.homeFax = "555 4";
    contact.homeAddress1 = "1 Road";
    contact.homeAddress2 = "Flat 2";
    contact.homeCity = "Bath";
    contact.homePostalCode = "BA1";
    contact.homeCountry = "UK";
    contact.categories = "Family";
    contact.anniversary = "2001-06-30";
    // N is "last;first;;;" with the ';' inside "Lee; Jr" escaped; the two address lines are joined
    // with ", " into the street part of ADR, and the comma is escaped; ADR leaves the region slot
    // empty.
    QCOMPARE(vCardText(contact),
             QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lee Ann\r\nN:Lee\\; Jr;Ann;;;\r\nNICKNAME:Annie\r\n"
                        "TEL;TYPE=CELL:+44 7700 900999\r\nTEL;TYPE=VOICE:555 1\r\nTEL;TYPE=PAGER:555 2\r\n"
                        "TEL;TYPE=WORK,FAX:555 3\r\nTEL;TYPE=HOME,FAX:555 4\r\n"
                        "ADR;TYPE=HOME:;;1 Road\\, Flat 2;Bath;;BA1;UK\r\nX-ANNIVERSARY:2001-06-30\r\n"
                        "CATEGORIES:Family\r\nEND:VCARD\r\n"));
}

// Numbered names go on from the last one handed out for their name, and never reuse one already taken
// (case ignored), however the names were taken.
void tst_BackupExport::uniqueFileNameSkipsEveryTakenNumber() {
    // a_2.txt is taken beforehand. "a.txt" is free; "A.TXT" clashes when case is ignored and keeps
    // its own case as A_1.TXT. The next "a.txt" skips the taken a_2 and gets a_3, then a_4 after
    // it. Names without an extension number as b_1.
    TakenNames taken;
    taken.insert("a_2.txt");
    QStringList names;
    for (const char* name : {"a.txt", "A.TXT", "a.txt", "a.txt", "b", "b"})
        names << taken.claim(name);
    QCOMPARE(names, (QStringList{"a.txt", "A_1.TXT", "a_3.txt", "a_4.txt", "b", "b_1"}));
    // A name already handed out gets _1 added to its whole stem, not the next a_ number.
    QCOMPARE(taken.claim("a_3.txt"), QString("a_3_1.txt"));
}

// Listings carry the dates in local time with the offset from UTC, so they read the same anywhere.
void tst_BackupExport::listingsShowTimesWithTheirOffset() {
    PRBlackBerrySMSMessageNode message;
    message.phoneNumber = "1";
    message.content = "hi";
    message.dateTime = QDateTime::fromMSecsSinceEpoch(1276351205250, Qt::UTC);
    const QDateTime local = message.dateTime.toLocalTime();
    // The offset is in minutes. For example, -330 gives "-05:30" and 0 gives "+00:00"; the
    // expected text is built from the machine's own zone, so the test holds in any zone.
    const int offset = local.offsetFromUtc() / 60;
    // The format stops at minutes, so the seconds and milliseconds of the time are dropped.
    const QString expected =
        local.toString("yyyy-MM-dd HH:mm") +
        QString::asprintf(" %c%02d:%02d", offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60);
    QCOMPARE(messageListing({&message}),
             ("Phone: 1  Type:   Content: hi  Date: " + expected + "  \n\n").toUtf8());
    PRBlackBerryCalenderNode entry;
    entry.subject = "S";
    // A calendar start uses the same format; an unset end leaves its label empty.
    entry.start = message.dateTime;
    entry.location = "Room 4";
    QCOMPARE(calendarListing({&entry}),
             ("Subject: S  Information:   Start: " + expected + "  End:   Location: Room 4  \n\n").toUtf8());
}

void tst_BackupExport::vCardsParseWithEveryField() {
    OwnedRecords owned;
    struct Row {
        const char* name;
        const char* company;
        const char* email;
        const char* home;
        const char* work;
        const char* mobile;
        const char* url;
        int photoWidth;
    };
    // The rows cover characters that vCard must escape, Cyrillic text, line breaks inside values
    // and an all-empty contact. photoWidth 64 stores JPEG, 17 stores BMP, and 0 means no photo.
    const Row rows[] = {
        {"Ann Lee", "Lee & Sons", "ann@example.org", "+44 20 7946 0001", "+44 20 7946 0002",
         "+44 7700 900003", "http://example.org/ann", 0},
        {"Lee, Ann; \"Annie\"", "Acme, Inc.; Sales", "a;b@example.org", "1\\2", "", "+1 555 0100",
         "http://example.org/a,b;c", 64},
        {"Мария Иванова", "ООО «Ромашка»", "maria@example.ru", "", "+7 495 000-00-00", "", "", 17},
        {"Line\nBreak", "Two\r\nLines", "", "", "", "", "", 0},
        {"", "", "", "", "", "", "", 0},
    };
    for (const Row& row : rows) {
        PRBlackBerryContactNode* c = owned.contact(QString::fromUtf8(row.name));
        c->company = QString::fromUtf8(row.company);
        c->email = QString::fromUtf8(row.email);
        c->homePhone = QString::fromUtf8(row.home);
        c->workPhone = QString::fromUtf8(row.work);
        c->mobilePhone = QString::fromUtf8(row.mobile);
        // As in the real records, phoneNumber repeats the work number.
        c->phoneNumber = c->workPhone;
        c->homePage = QString::fromUtf8(row.url);
        if (row.photoWidth) {
            // One photo stored as JPEG (handed on as stored), one as BMP (handed on decoded, as PNG).
            c->photo = testPhoto(row.photoWidth, 48);
            c->photoSize = c->photo.size();
            QBuffer buffer(&c->photoData);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(c->photo.save(&buffer, row.photoWidth == 64 ? "JPEG" : "BMP"));
        }
    }
    QTemporaryDir root;
    const QString folder = exportFolderFor(root.path());
    QCOMPARE(exportAll(owned.records, folder).failed, 0);

    for (const PRBlackBerryContactNode* c : owned.records.contactList) {
        // Each contact's file is the one its safe name gives (no two rows share a name).
        const QString file = folder + "/Contact/" + safeFileName(c->name) + ".vcf";
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    }
    // Empty when the exported cards read back with every field intact; otherwise the text is
    // printed as the failure message.
    const QString findings = exportRoundTripFindings(owned.records, folder);
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
}

void tst_BackupExport::writeFailuresAreCounted() {
    OwnedRecords owned;
    owned.content("photo.jpg", QByteArray(64 * 1024, 'x'));
    auto* sms = new PRBlackBerrySMSMessageNode;
    sms->content = "hello";
    owned.records.smsList << sms;
    QTemporaryDir root;
    const QString folder = exportFolderFor(root.path());
    {
        // Every file may hold 3 bytes: the photo and the listing fail, the empty listings are written.
        FileSizeLimit limit(3);
        // Checked so the counts below are really measured under the 3-byte limit.
        QVERIFY(limit.active());
        const WriteTally all = exportAll(owned.records, folder, listingsAndCards());
        // Seven files are attempted: the six listings and cards plus the photo. The 64 KB photo
        // and the nonempty message listing exceed the limit; the four empty listings and "All
        // contacts.vcf" fit.
        QCOMPARE(all.failed, 2);
        QCOMPARE(all.written, 5);
    }
    // Nothing cut short is left behind.
    QVERIFY(!QFileInfo::exists(folder + "/Content Store/photo.jpg"));
    QVERIFY(!QFileInfo::exists(folder + "/Message/Message.txt"));
    // An empty listing fits any limit, so Note.txt exists with size 0.
    QCOMPARE(QFileInfo(folder + "/Note/Note.txt").size(), 0);

    // A link to a device that refuses every write stands where the listing goes: it is left alone and the
    // listing is written beside it.
    QTemporaryDir linked;
    const QString other = exportFolderFor(linked.path());
    QVERIFY(QDir().mkpath(other + "/Message"));
    // The link stands where the message listing would go.
    QVERIFY(QFile::link("/dev/full", other + "/Message/Message.txt"));
    ExportWriter writer(other);
    writeMessageListing(owned.records.smsList, writer);
    // The writer does not write through the link; it writes Message_1.txt beside it, so nothing
    // fails.
    QCOMPARE(writer.failures().size(), 0);
    QVERIFY(QFileInfo(other + "/Message/Message.txt").isSymLink());
    QCOMPARE(QFileInfo(other + "/Message/Message_1.txt").size(),
             qint64(strlen("Phone:   Type:   Content: hello  Date:   \n\n")));

    // A category folder that cannot be made (a file stands in its place) fails its writer.
    QTemporaryDir blockedRoot;
    const QString blocked = exportFolderFor(blockedRoot.path());
    QVERIFY(QDir().mkpath(blocked));
    // A plain file named Note takes the place of the category folder.
    QFile blocker(blocked + "/Note");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportWriter blockedWriter(blocked);
    // An empty note list still writes a listing, so the folder is needed and the single failure is
    // counted.
    writeNoteListing({}, blockedWriter, listingsAndCards());
    QCOMPARE(blockedWriter.failures().size(), 1);
}

void tst_BackupExport::emptyExportFolderWritesNothing() {
    OwnedRecords owned;
    owned.contact("Ann");
    // An empty export folder writes nothing and counts no failure, both through exportAll and
    // through a writer used directly.
    const WriteTally tally = exportAll(owned.records, QString());
    QCOMPARE(tally.written, 0);
    QCOMPARE(tally.failed, 0);
    // Braces are needed: with parentheses this line would declare a function instead of a writer.
    ExportWriter writer{QString()};
    writeContactCards(owned.records.contactList, writer);
    QCOMPARE(writer.written(), 0);
    QCOMPARE(writer.failures().size(), 0);
}

// The command line's reader keeps a photo's bytes undecoded; one stored as BMP, which vCard readers do
// not know, is decoded for the card then, and goes in as PNG like a decoded one.
void tst_BackupExport::undecodedPhotoOfAnotherTypeGoesInAsPng() {
    PRBlackBerryContactNode contact;
    contact.name = "Ann";
    QImage picture = testPhoto(40, 30);
    // One differing pixel means the decoded card photo must match pixel for pixel, not just in
    // colour.
    picture.setPixelColor(3, 4, Qt::blue);
    QBuffer buffer(&contact.photoData);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "BMP"));
    contact.photoSize = picture.size();
    // Only the BMP bytes are set; no decoded picture exists, so the card must decode the bytes
    // itself.
    QVERIFY(contact.photo.isNull());
    const QByteArray card = vCardText(contact);
    const int at = card.indexOf("PHOTO;ENCODING=b;TYPE=PNG:");
    QVERIFY(at >= 0);
    // The folded Base64 value, up to the end of the card.
    const int from = at + int(strlen("PHOTO;ENCODING=b;TYPE=PNG:"));
    QByteArray value = card.mid(from, card.indexOf("\r\nEND:VCARD") - from);
    // Removing the fold breaks (CR LF and one blank) gives back the unbroken Base64 text.
    value.replace("\r\n ", "");
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(value), "PNG");
    // PNG is lossless, so after converting to the original's format the images must be equal.
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), picture);
}

// Runs every private slot as a test case with a QCoreApplication, without a window system.
QTEST_GUILESS_MAIN(tst_BackupExport)
#include "tst_BackupExport.moc"
