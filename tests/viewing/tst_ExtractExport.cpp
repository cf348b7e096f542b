// quorvane-extract BACKUP OUTDIR: every backup shape gives the same export tree, byte for byte, and the
// failures give exit code 2 (cannot open or unpack) or 1 (files not written) with one line.
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "ExportRoundTrip.h"
#include "SmallBackup.h"
#include "backup/IpdReader.h"
#include "tests/FileSizeLimit.h"
#include "tools/extract/ExtractExport.h"
#include "tools/extract/ExtractModes.h"
#include "viewing/BackupRecordCollector.h"

// Registered so that BbbShape can be a column in QTest data rows.
Q_DECLARE_METATYPE(BbbShape)

using namespace IpdFields;

namespace {

struct Run {
    // Starts at -1 so that a run which never set it differs from the exit codes 0, 1 and 2.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool in-process, with buffers standing in for stdout and stderr, so both can be
// compared byte for byte.
Run extract(const QStringList& arguments) {
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Run run;
    run.code = runExtract(arguments, out, err);
    run.out = out.data();
    run.err = err.data();
    return run;
}

// A backup whose texts break writers that do not quote, escape, fold or filter: quotes, commas, line
// breaks, semicolons, markup, emoji and right-to-left text, in every category.
QList<DatabaseRecords> hostileDatabases() {
    const QString quotes = QStringLiteral("He said \"hi\", then 'bye'");
    const QString lines = QStringLiteral("first line\nsecond; third,\nfourth\\ with a backslash");
    const QString markup = QStringLiteral("<b>bold</b> & <&> &amp; \"x\"");
    const QString emoji = QString::fromUtf8("Cheers \xf0\x9f\x8d\xb7\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd!");
    const QString rtl = QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d, \xd8\xa7\xd9\x84\xd8\xb3\xd9\x84"
                                          "\xd8\xa7\xd9\x85; \xe2\x80\x8fok\xe2\x80\x8e");
    // Forty ASCII letters followed by six copies of the emoji text and three of the right-to-left
    // text.
    const QString longText = QString("x").repeated(40) + emoji.repeated(6) + rtl.repeated(3);
    // Four contacts: a full one, two partial ones, and one with nothing but a company.
    DatabaseRecords contacts{"Address Book - All", {}};
    contacts.records << contactFields({text(32, quotes), text(33, "Acme, Inc.; Sales"), text(55, markup),
                                       text(1, "a;b@example.org"), text(8, "+1 (555) 0100"), text(35, lines),
                                       text(38, rtl), text(82, "29/02/2000"),
                                       text(54, "http://x.example/a,b;c"), text(64, longText),
                                       bytes(77, pngPicture(20, 10))})
                     << contactFields({text(32, rtl), text(6, "+972 3 000 0000"), text(82, "31/02/2000"),
                                       text(64, lines)})
                     << contactFields({text(32, emoji), text(7, "+44 20 7946 0000"), text(33, markup)})
                     << contactFields({text(33, "Only A Company, Ltd.")});
    DatabaseRecords calls{"Phone Call Logs", {}};
    calls.records << callLogFields(quotes, "+15550100", 0, 61) << callLogFields(rtl, "+97230000000", 1, 3600);
    DatabaseRecords sms{"SMS Messages", {}};
    // The four timestamps are in milliseconds and 60000 apart, so the messages keep a fixed order.
    sms.records << smsFields(true, "+15550100", lines, 1276351200000ull)
                << smsFields(false, "+15550100", markup + emoji, 1276351260000ull)
                << smsFields(true, "+97230000000", rtl + quotes, 1276351320000ull)
                << smsFields(false, "+15550100", longText, 1276351380000ull);
    DatabaseRecords memos{"Memos", {}};
    memos.records << memoFields(quotes, lines) << memoFields(emoji, markup + rtl);
    DatabaseRecords calendar{"Calendar - All", {}};
    calendar.records << calendarFields(quotes, lines) << calendarFields(rtl, markup + longText);
    DatabaseRecords mms{"MMS Messages", {}};
    // The first part's name holds a comma, a semicolon and quotes. The second is named like the
    // MMS list file, which makes it clash (checked in hostileTextRoundTrips).
    mms.records << mmsFields({"+15550100"}, "a,b;c \"d\".txt", "part")
                << mmsFields({rtl}, "MMS.csv", "named like the list");
    return {contacts, calls, sms, memos, calendar, mms};
}

// The exact stdout for SmallBackup: one line per category in a fixed order, with empty categories
// still listed as 0.
const QByteArray kCounts = "Content Store: 2\nContact: 4\nMessage: 3\nNote: 2\nCall History: 2\nCalendar: 1\n"
                           "MMS Message: 1\nMail: 0\nTasks: 0\nBookmarks: 0\n";

} // namespace

class tst_ExtractExport : public QObject {
    Q_OBJECT
  private slots:
    void ipdGivesTheTree();
    void bbbGivesTheTree_data();
    void bbbGivesTheTree();
    void databaseFolderGivesTheTree();
    void dumpReadsBbb();
    void failures_data();
    void unknownFormatIsRefused();
    void failures();
    void writeFailureIsNoSuccess();
    void unusableTemporaryFolderIsNamed_data();
    void unusableTemporaryFolderIsNamed();
    void damagedBackupIsWrittenInPart();
    void hostileTextRoundTrips();
    void formatsLimitTheTree_data();
    void formatsLimitTheTree();
};

void tst_ExtractExport::ipdGivesTheTree() {
    QTemporaryDir root;
    QVERIFY(writeBytes(root.filePath("small.ipd"), wholeIpdFile(SmallBackup::databases())));
    const Run run = extract({root.filePath("small.ipd"), root.filePath("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, kCounts);
    // treeDifference returns an empty string when the tree on disk and the expected map agree;
    // otherwise its text is shown as the failure message.
    const QString difference = SmallBackup::treeDifference(SmallBackup::treeOf(root.filePath("out/Quorvane")),
                                                           SmallBackup::exportTree());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_ExtractExport::bbbGivesTheTree_data() {
    // The three layouts a .bbb archive can have for its databases; each must give the same tree as
    // the .ipd.
    QTest::addColumn<BbbShape>("shape");
    QTest::newRow("Databases/Databases.ipd") << BbbShape::WholeFile;
    QTest::newRow("Databases/1.dat ...") << BbbShape::NumberedFiles;
    QTest::newRow("Databases/<uid>.dat with a manifest") << BbbShape::UidFiles;
}

void tst_ExtractExport::bbbGivesTheTree() {
    QFETCH(BbbShape, shape);
    QTemporaryDir root;
    QVERIFY(writeZipArchive(root.filePath("small.bbb"), bbbEntries(SmallBackup::databases(), shape)));
    const Run run = extract({root.filePath("small.bbb"), root.filePath("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, kCounts);
    const QString difference = SmallBackup::treeDifference(SmallBackup::treeOf(root.filePath("out/Quorvane")),
                                                           SmallBackup::exportTree());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The archive was unpacked elsewhere: nothing but the export lies beside it.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"out", "small.bbb"}));
}

void tst_ExtractExport::databaseFolderGivesTheTree() {
    QTemporaryDir root;
    const QString databases = root.filePath("Databases");
    QVERIFY(QDir().mkpath(databases));
    // Only the file entries under Databases/ are copied, with no archive and no manifest, and the
    // folder itself is passed as the backup.
    for (const ArchiveEntry& entry : bbbEntries(SmallBackup::databases(), BbbShape::NumberedFiles))
        if (entry.kind == ArchiveEntry::Kind::File && entry.name.startsWith("Databases/"))
            QVERIFY(writeBytes(root.filePath(entry.name), entry.data));
    const Run run = extract({databases, root.filePath("out")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, kCounts);
    const QString difference = SmallBackup::treeDifference(SmallBackup::treeOf(root.filePath("out/Quorvane")),
                                                           SmallBackup::exportTree());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_ExtractExport::dumpReadsBbb() {
    QTemporaryDir root;
    QVERIFY(writeZipArchive(root.filePath("small.bbb"),
                            bbbEntries(SmallBackup::databases(), BbbShape::UidFiles)));
    // --dump takes the backup alone, with no output folder.
    const Run run = extract({"--dump", root.filePath("small.bbb")});
    QCOMPARE(run.code, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    // Sixteen lines in all; the last one carries the contact count.
    QCOMPARE(lines.size(), 4 + 2 + 3 + 1 + 2 + 1 + 2 + 1);
    QVERIFY(lines.last().contains("\"contact\": 4"));
}

void tst_ExtractExport::failures_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("message");
    QByteArray manifestOnly;
    {
        QTemporaryDir scratch;
        // The archive holds only a manifest. Its bytes are read inside the block, before the
        // scratch folder is deleted.
        writeZipArchive(scratch.filePath("m.bbb"), {{"Manifest.xml", "<m/>", ArchiveEntry::Kind::File, {}}});
        QFile file(scratch.filePath("m.bbb"));
        file.open(QIODevice::ReadOnly);
        manifestOnly = file.readAll();
    }
    // An empty file name stands for a .ipd path that is never written. Each "@" in a message is
    // replaced with the backup's path.
    QTest::newRow("missing .ipd") << "" << QByteArray() << QByteArray("quorvane-extract: cannot open @\n");
    QTest::newRow("missing .bbb") << "x.bbb" << QByteArray()
                                  << QByteArray("quorvane-extract: @: The backup file cannot be read.\n");
    // 300 bytes of 'x' are no zip archive.
    QTest::newRow("not an archive") << "x.bbb" << QByteArray(300, 'x')
                                    << QByteArray("quorvane-extract: @: The archive cannot be unpacked.\n");
    QTest::newRow("archive without backup")
        << "x.bbb" << manifestOnly << QByteArray("quorvane-extract: @: The archive holds no backup.\n");
}

void tst_ExtractExport::failures() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, message);
    QTemporaryDir root;
    const QString backup = root.filePath(fileName.isEmpty() ? "missing.ipd" : fileName);
    // Empty bytes mean the file is left missing.
    if (!bytes.isEmpty())
        QVERIFY(writeBytes(backup, bytes));
    const Run run = extract({backup, root.filePath("out")});
    QCOMPARE(run.code, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, message.replace("@", backup.toLocal8Bit()));
    // On exit code 2 the output folder is not even created.
    QVERIFY(!QFileInfo::exists(root.filePath("out")));
}

void tst_ExtractExport::unknownFormatIsRefused() {
    QTemporaryDir root;
    QVERIFY(writeBytes(root.filePath("small.ipd"), wholeIpdFile(SmallBackup::databases())));
    // The known csv does not let the unknown pdf through: the whole request is refused.
    const Run run = extract({"--format", "csv,pdf", root.filePath("small.ipd"), root.filePath("out")});
    QCOMPARE(run.code, 2);
    QCOMPARE(run.err,
             QByteArray("quorvane-extract: unknown format \"pdf\" (known: csv, ics, vcf, xml, txt)\n"));
    // The format is checked before any folder is made.
    QVERIFY(!QFileInfo::exists(root.filePath("out")));
}

void tst_ExtractExport::writeFailureIsNoSuccess() {
    QTemporaryDir root;
    QVERIFY(writeBytes(root.filePath("small.ipd"), wholeIpdFile(SmallBackup::databases())));
    // No file may hold a byte, and every file of the small backup has some.
    Run run;
    {
        // A limit of 0 makes every write fail.
        FileSizeLimit limit(0);
        QVERIFY(limit.active());
        run = extract({root.filePath("small.ipd"), root.filePath("out")});
    }
    // Reading worked, so the counts are still printed, but the exit code is 1 because files were
    // not written.
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, kCounts);
    // The one error line uses the summary form and names the first failed file under out/Quorvane.
    QVERIFY2(run.err.startsWith(QString("quorvane-extract: Nothing was exported: %1/")
                                    .arg(root.filePath("out/Quorvane"))
                                    .toLocal8Bit()),
             run.err.constData());
    QVERIFY(run.err.endsWith("(File too large).\n"));
    // Every failed file was removed, so no file is left in the tree.
    QCOMPARE(SmallBackup::treeOf(root.filePath("out/Quorvane")), (QMap<QString, QByteArray>()));
}

void tst_ExtractExport::hostileTextRoundTrips() {
    QTemporaryDir root;
    QVERIFY(writeBytes(root.filePath("hostile.ipd"), wholeIpdFile(hostileDatabases())));
    const Run run = extract({root.filePath("hostile.ipd"), root.filePath("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.code, 0);
    BackupRecordCollector collector;
    Backup::IpdReader reader;
    // The backup is read again on its own, and the records are compared field by field with what
    // the export wrote.
    QVERIFY(reader.scanBackupFile(root.filePath("hostile.ipd"), collector));
    QCOMPARE(collector.records().contactList.size(), 4);
    QCOMPARE(collector.records().smsList.size(), 4);
    const QString findings = exportRoundTripFindings(collector.records(), root.filePath("out/Quorvane"));
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
    // The part named like the MMS list did not take its name.
    QCOMPARE(SmallBackup::treeOf(root.filePath("out/Quorvane")).value("MMS Message/MMS_1.csv"),
             QByteArray("named like the list"));
}

// Format names ignore case and order; "TXT,xml" means txt and xml.
void tst_ExtractExport::formatsLimitTheTree_data() {
    QTest::addColumn<QString>("formats");
    QTest::addColumn<QStringList>("suffixes");
    QTest::newRow("csv") << "csv" << QStringList{"csv"};
    QTest::newRow("ics,vcf") << "ics,vcf" << QStringList{"ics", "vcf"};
    QTest::newRow("xml and txt, any case and order") << "TXT,xml" << QStringList{"txt", "xml"};
    QTest::newRow("all") << "csv,ics,vcf,xml,txt" << QStringList{"csv", "ics", "vcf", "xml", "txt"};
}

void tst_ExtractExport::formatsLimitTheTree() {
    QFETCH(QString, formats);
    QFETCH(QStringList, suffixes);
    QTemporaryDir root;
    QVERIFY(writeBytes(root.filePath("small.ipd"), wholeIpdFile(SmallBackup::databases())));
    const Run run = extract({"--format", formats, root.filePath("small.ipd"), root.filePath("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.code, 0);
    // The raw files are always written; of the rest, exactly the files of the formats asked for.
    QMap<QString, QByteArray> expected;
    const QMap<QString, QByteArray> all = SmallBackup::exportTree();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QString suffix = QFileInfo(it.key()).suffix();
        // The raw files under Content Store and MMS Message/note.txt are written whatever formats
        // are asked for. So the csv row expects every .csv file plus these.
        const bool raw = it.key().startsWith("Content Store/") || it.key() == "MMS Message/note.txt";
        if (raw || suffixes.contains(suffix))
            expected.insert(it.key(), it.value());
    }
    const QString difference =
        SmallBackup::treeDifference(SmallBackup::treeOf(root.filePath("out/Quorvane")), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_ExtractExport::unusableTemporaryFolderIsNamed_data() {
    QTest::addColumn<bool>("dump");
    QTest::newRow("--dump") << true;
    QTest::newRow("export") << false;
}

void tst_ExtractExport::unusableTemporaryFolderIsNamed() {
    QFETCH(bool, dump);
    QTemporaryDir root;
    const QString backup = root.filePath("small.bbb");
    QVERIFY(writeZipArchive(backup, bbbEntries(SmallBackup::databases(), BbbShape::UidFiles)));
    // Nobody can make a folder in /proc, not even root (for whom a read-only folder is no obstacle).
    const QString temporary = "/proc";
    // Skipped where there is no /proc, because the failure could not be forced.
    if (!QFileInfo(temporary).isDir())
        QSKIP("no /proc on this system");
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.toLocal8Bit());
    const Run run = dump ? extract({"--dump", backup}) : extract({backup, root.filePath("out")});
    // TMPDIR is restored before any check, so a failed comparison does not leave it pointing at
    // /proc for the tests that follow.
    qputenv("TMPDIR", previous);
    QCOMPARE(run.code, 2);
    const QByteArray prefix = "quorvane-extract: " + backup.toLocal8Bit() +
                              ": cannot create a temporary folder in " + temporary.toLocal8Bit() + ": ";
    // After the prefix there must be a reason, at least one character before the newline.
    QVERIFY2(run.err.startsWith(prefix) && run.err.size() > prefix.size() + 1, run.err.constData());
    // The whole error is exactly one line.
    QVERIFY(run.err.endsWith('\n') && run.err.count('\n') == 1);
}

void tst_ExtractExport::damagedBackupIsWrittenInPart() {
    QTemporaryDir root;
    const QByteArray whole = wholeIpdFile(SmallBackup::databases());
    const QString backup = root.filePath("cut.ipd");
    // The last three bytes are cut off, so reading stops partway through.
    QVERIFY(writeBytes(backup, whole.left(whole.size() - 3)));
    const Run run = extract({backup, root.filePath("out")});
    // A damaged backup gives exit code 1, not 2: what could be read is still exported.
    QCOMPARE(run.code, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("quorvane-extract: " + backup.toLocal8Bit() + ": damaged at byte "),
             run.err.constData());
    QVERIFY2(run.err.endsWith(" records read\n"), run.err.constData());
    // What came before the damage is in the tree.
    QVERIFY(QFileInfo(root.filePath("out/Quorvane/Message/Message.txt")).size() > 0);
}

QTEST_GUILESS_MAIN(tst_ExtractExport)
#include "tst_ExtractExport.moc"
