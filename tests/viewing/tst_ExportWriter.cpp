// The one writer of every export file: numbered names instead of overwriting (also across case and across
// exports), links and files in the way left alone, paths kept inside the export folder, failed files removed
// and the reason named.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/FileSizeLimit.h"
#include "viewing/ExportWriter.h"

using namespace BackupExport;

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a file that is absent never
// compares equal to expected contents, not even to empty ones.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only if the file opens and every byte is written; a short write counts as failure. The
// tests use it to plant files that the writer must not replace.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every entry below folder, relative to it, links included.
QStringList entriesBelow(const QString& folder) {
    QStringList entries;
    // Hidden and System are set so that dot files and links are listed too, dangling ones
    // included, so a stray file made through a link outside would show up.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    // Sorted so that the comparison does not depend on the order in which the iterator walks the
    // folder.
    entries.sort();
    return entries;
}

} // namespace

class tst_ExportWriter : public QObject {
    Q_OBJECT
  private slots:
    void takenNamesAreNumbered_data();
    void takenNamesAreNumbered();
    void manyEqualNamesStayDistinct();
    void nothingThereIsReplaced();
    void linksInTheWayAreLeftAlone();
    void hostileCategoryStaysInside_data();
    void hostileCategoryStaysInside();
    void failedWriteLeavesNoFile();
    void folderThatCannotBeMadeNamesTheReason();
    void summarySaysWhatHappened();
};

// Each row gives the names already taken, the names asked for in order, and the names each request
// must get back. In "case differs only", Photo.jpg is taken, so PHOTO.JPG becomes PHOTO_1.JPG;
// photo.jpg then clashes with Photo.jpg, and photo_1.jpg clashes with PHOTO_1.JPG, so it gets
// photo_2.jpg. The spelling and case asked for are kept.
void tst_ExportWriter::takenNamesAreNumbered_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("claimed");
    QTest::newRow("free name kept") << QStringList{} << QStringList{"a.jpg"} << QStringList{"a.jpg"};
    QTest::newRow("same name twice") << QStringList{} << QStringList{"a.jpg", "a.jpg"}
                                     << QStringList{"a.jpg", "a_1.jpg"};
    QTest::newRow("case differs only") << QStringList{"Photo.jpg"} << QStringList{"PHOTO.JPG", "photo.jpg"}
                                       << QStringList{"PHOTO_1.JPG", "photo_2.jpg"};
    // a.jpg and a_1.jpg are both taken, so the count goes on to a_2.jpg rather than stopping at
    // the first clash.
    QTest::newRow("numbered name already there")
        << QStringList{"a.jpg", "a_1.jpg"} << QStringList{"a.jpg"} << QStringList{"a_2.jpg"};
    // The third request, x_1.jpg, is already taken by the numbered second x.jpg. It gets its own
    // number before the extension, x_1_1.jpg, and the existing number is not raised.
    QTest::newRow("a wanted name that looks numbered")
        << QStringList{} << QStringList{"x.jpg", "x.jpg", "x_1.jpg"}
        << QStringList{"x.jpg", "x_1.jpg", "x_1_1.jpg"};
    QTest::newRow("no extension") << QStringList{"part"} << QStringList{"part"} << QStringList{"part_1"};
    // A name that starts with a dot has no extension, so the number goes at the end: .hidden_1,
    // not _1.hidden.
    QTest::newRow("leading dot is no extension")
        << QStringList{".hidden"} << QStringList{".hidden"} << QStringList{".hidden_1"};
    // Case folding must reach past ASCII: É and é count as the same letter.
    QTest::newRow("accented letters differ in case only")
        << QStringList{QString::fromUtf8("ÉMILE.txt")} << QStringList{QString::fromUtf8("émile.txt")}
        << QStringList{QString::fromUtf8("émile_1.txt")};
}

void tst_ExportWriter::takenNamesAreNumbered() {
    QFETCH(QStringList, present);
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, claimed);
    TakenNames taken;
    for (const QString& name : present)
        taken.insert(name);
    QStringList got;
    for (const QString& name : wanted)
        got << taken.claim(name);
    QCOMPARE(got, claimed);
    // Looking up the upper-cased form shows that every claimed name is recorded and that lookups
    // ignore case.
    for (const QString& name : claimed)
        QVERIFY(taken.contains(name.toUpper()));
}

// Two writers run one after the other on the same folder, and the second must see the first one's
// files on disk. With no file name each file is called Unkown. Round 0 writes Unkown to Unkown_299
// with contents "0" to "299". Round 1 goes on at Unkown_300, holding "1000", up to Unkown_599.
void tst_ExportWriter::manyEqualNamesStayDistinct() {
    QTemporaryDir root;
    for (int round = 0; round < 2; ++round) {
        ExportWriter writer(root.filePath("Quorvane"));
        for (int i = 0; i < 300; ++i)
            QVERIFY(!writer.write("Contact", QString(), QByteArray::number(round * 1000 + i)).isEmpty());
        // written() counts only this writer's files, so it is 300 in each round, not 600.
        QCOMPARE(writer.written(), 300);
    }
    const QStringList files = QDir(root.filePath("Quorvane/Contact")).entryList(QDir::Files);
    QCOMPARE(files.size(), 600);
    QVERIFY(files.contains("Unkown"));
    QVERIFY(files.contains("Unkown_599"));
    QCOMPARE(readAll(root.filePath("Quorvane/Contact/Unkown")), QByteArray("0"));
    QCOMPARE(readAll(root.filePath("Quorvane/Contact/Unkown_300")), QByteArray("1000"));
}

void tst_ExportWriter::nothingThereIsReplaced() {
    QTemporaryDir root;
    const QString folder = root.filePath("Quorvane");
    QVERIFY(QDir().mkpath(folder + "/Note"));
    QVERIFY(writeFile(folder + "/Note/Note.txt", "earlier export"));
    QVERIFY(writeFile(folder + "/Note/note_1.TXT", "earlier numbered"));
    ExportWriter writer(folder);
    // Note.txt is taken, and Note_1.txt clashes with note_1.TXT when case is ignored, so the new
    // file is Note_2.txt.
    QCOMPARE(writer.write("Note", "Note.txt", "new"), folder + "/Note/Note_2.txt");
    QCOMPARE(readAll(folder + "/Note/Note.txt"), QByteArray("earlier export"));
    QCOMPARE(readAll(folder + "/Note/note_1.TXT"), QByteArray("earlier numbered"));
    QCOMPARE(readAll(folder + "/Note/Note_2.txt"), QByteArray("new"));
    // A file that appears after the folder was read is not replaced either.
    QVERIFY(writeFile(folder + "/Note/late.txt", "someone else"));
    // late.txt is made after the writer has already written into this folder, and it must still
    // come out as late_1.txt.
    QCOMPARE(writer.write("Note", "late.txt", "ours"), folder + "/Note/late_1.txt");
    QCOMPARE(readAll(folder + "/Note/late.txt"), QByteArray("someone else"));
    // A taken name is numbered, not counted as a failure.
    QCOMPARE(writer.failures().size(), 0);
}

void tst_ExportWriter::linksInTheWayAreLeftAlone() {
    QTemporaryDir root;
    const QString folder = root.filePath("chosen/Quorvane");
    const QString outside = root.filePath("outside");
    QVERIFY(QDir().mkpath(folder + "/Message"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(outside + "/precious.txt", "keep me"));
    // A link where a listing goes, a dangling link, and a category folder that is a link out.
    QVERIFY(QFile::link(outside + "/precious.txt", folder + "/Message/Message.txt"));
    QVERIFY(QFile::link(outside + "/not-yet.txt", folder + "/Message/Messages.csv"));
    // Three traps: a link to a real file outside, a dangling link whose target would be made
    // outside if it were followed, and a category folder that is itself a link out.
    QVERIFY(QFile::link(outside, folder + "/Note"));
    ExportWriter writer(folder);
    // A file name held by a link is numbered around, just like a regular file.
    QCOMPARE(writer.write("Message", "Message.txt", "listing"), folder + "/Message/Message_1.txt");
    QCOMPARE(writer.write("Message", "Messages.csv", "csv"), folder + "/Message/Messages_1.csv");
    // A category folder that is a link is refused outright, and the failure's reason names the
    // link.
    QVERIFY(writer.write("Note", "Note.txt", "memo").isEmpty());
    QCOMPARE(writer.failures().size(), 1);
    QVERIFY(writer.failures().first().reason.contains("link"));
    QCOMPARE(readAll(outside + "/precious.txt"), QByteArray("keep me"));
    // Nothing new appeared outside, not even not-yet.txt through the dangling link.
    QCOMPARE(entriesBelow(outside), QStringList{"precious.txt"});
}

void tst_ExportWriter::hostileCategoryStaysInside_data() {
    QTest::addColumn<QString>("category");
    // Each category must be refused as a folder name, whether it climbs out, is absolute, or
    // nests.
    QTest::newRow("climbing") << "../up";
    QTest::newRow("absolute") << "/tmp";
    QTest::newRow("dot-dot") << "..";
    QTest::newRow("nested") << "a/b";
}

void tst_ExportWriter::hostileCategoryStaysInside() {
    QFETCH(QString, category);
    QTemporaryDir root;
    ExportWriter writer(root.filePath("chosen/Quorvane"));
    QVERIFY(writer.write(category, "x.txt", "x").isEmpty());
    QCOMPARE(writer.failures().size(), 1);
    QVERIFY(!QFileInfo::exists(root.filePath("up")));
    // For "a/b", not even the first level "a" may be made inside the export folder.
    QVERIFY(!QFileInfo::exists(root.filePath("chosen/Quorvane/a")));
}

void tst_ExportWriter::failedWriteLeavesNoFile() {
    QTemporaryDir root;
    const QString folder = root.filePath("Quorvane");
    ExportWriter writer(folder);
    {
        // The limit holds only inside this block. Every write after the block runs without it.
        FileSizeLimit limit(1000);
        QVERIFY(limit.active());
        // 64 KiB is far past the 1000-byte limit.
        QVERIFY(writer.write("Content Store", "big.jpg", QByteArray(64 * 1024, 'x')).isEmpty());
        // A file that would grow past the limit only with its last bytes fails too.
        QVERIFY(writer.write("Content Store", "medium.jpg", QByteArray(1500, 'y')).isEmpty());
        // Four bytes fit, so the writer keeps working after earlier failures.
        QCOMPARE(writer.write("Content Store", "small.jpg", "fits"), folder + "/Content Store/small.jpg");
    }
    // The two failed files were removed, so only small.jpg is left.
    QCOMPARE(QDir(folder + "/Content Store").entryList(QDir::Files), QStringList{"small.jpg"});
    QCOMPARE(writer.written(), 1);
    QCOMPARE(writer.failures().size(), 2);
    // A failure records the path the file was to have, here big.jpg.
    QCOMPARE(writer.failures().at(0).path, folder + "/Content Store/big.jpg");
    QVERIFY2(writer.failures().at(0).reason.contains("File too large"),
             qPrintable(writer.failures().at(0).reason));
    QVERIFY(writer.failures().at(1).reason.contains("File too large"));
}

void tst_ExportWriter::folderThatCannotBeMadeNamesTheReason() {
    QTemporaryDir root;
    // A file stands where the export folder would be made.
    QVERIFY(writeFile(root.filePath("Quorvane"), "a file"));
    // The writer is given the path of a regular file as its folder.
    ExportWriter writer(root.filePath("Quorvane"));
    QVERIFY(!writer.makeFolder(QString()));
    // Asking twice must not add a second failure.
    QVERIFY(!writer.makeFolder(QString()));
    QVERIFY(writer.write("Note", "Note.txt", "memo").isEmpty());
    QCOMPARE(writer.written(), 0);
    // The folder counts through the file that was to go there.
    QCOMPARE(writer.failures().size(), 1);
    QVERIFY2(
        writer.failures().first().reason.startsWith("cannot make the folder " + root.filePath("Quorvane")),
        qPrintable(writer.failures().first().reason));
    // The file that stood in the way is untouched.
    QCOMPARE(readAll(root.filePath("Quorvane")), QByteArray("a file"));
    // With nothing written, the summary is "Nothing was exported: " plus the first failure's
    // reason and a full stop.
    QCOMPARE(writer.summary(), "Nothing was exported: " + writer.failures().first().reason + ".");
}

void tst_ExportWriter::summarySaysWhatHappened() {
    QTemporaryDir root;
    const QString folder = root.filePath("Quorvane");
    ExportWriter one(folder);
    QVERIFY(!one.write("Note", "a.txt", "a").isEmpty());
    // The count is singular for one file.
    QCOMPARE(one.summary(), QString("Export written to %1 (1 file).").arg(folder));
    // A second writer on the same folder; its a.txt is numbered around the first writer's file and
    // still counts as written.
    ExportWriter some(folder);
    QVERIFY(!some.write("Note", "a.txt", "a").isEmpty());
    QVERIFY(!some.write("Note", "b.txt", "b").isEmpty());
    QVERIFY(some.write("../x", "c.txt", "c").isEmpty());
    // One failure against two written gives the "incomplete" form, which quotes the first
    // failure's reason.
    QCOMPARE(some.summary(), QString("Export incomplete: 1 file could not be written to %1, 2 written. First "
                                     "failure: ../x is no plain folder name.")
                                 .arg(folder));
}

QTEST_GUILESS_MAIN(tst_ExportWriter)
#include "tst_ExportWriter.moc"
