// quorvane-recover: its listing, a scan written to a folder, failures, and the confinement of
// reported paths to the chosen folder.
#include "card/CardRecovery.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/SampleFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each test starts the built tool as a separate process, except the path check, which calls
// ConfinedRecoveryPath directly.
class TestRecoverCli : public QObject {
    Q_OBJECT

  private slots:
    void confinesReportedPaths_data();
    void confinesReportedPaths();
    void listsImagesAsTheProgramWould();
    void recoversDeletedAndCarvedFiles();
    void failsWithOneLineReason();
    void helpVersionAndExitCodesInTheUsage();
    void secondRunKeepsTheFirstRunsFiles();
    void exitCodeSaysWhatWasLost_data();
    void exitCodeSaysWhatWasLost();

  private:
    int runTool(const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& images = {});
};

// Starts quorvane-recover from the test binary's folder with args and waits up to 300 seconds. It
// returns the exit code, or -1 on a timeout or an abnormal exit. out and err are filled only when
// the process ends in time.
int TestRecoverCli::runTool(const QStringList& args, QByteArray* out, QByteArray* err,
                            const QByteArray& images) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no images given, the variable is removed, so the tool does not pick up images from the
    // calling environment.
    if (images.isEmpty())
        env.remove("QUORVANE_DISK_IMAGES");
    else
        env.insert("QUORVANE_DISK_IMAGES", QString::fromLocal8Bit(images));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/quorvane-recover", args);
    if (!p.waitForFinished(300000))
        return -1;
    *out = p.readAllStandardOutput();
    *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestRecoverCli::confinesReportedPaths_data() {
    // Each row pairs a path as a scan reports it with where it must land under /out.
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain path") << "/DCIM/photo.jpg"
                                << "/out/DCIM/photo.jpg";
    // ".." parts are dropped rather than applied, so they cannot climb above /out.
    QTest::newRow("climbing out") << "/../../etc/passwd"
                                  << "/out/etc/passwd";
    QTest::newRow("dot folders") << "/./a/./b.txt"
                                 << "/out/a/b.txt";
    // Backslashes count as separators, and the ".." after Windows is dropped as well, giving
    // Windows/x.txt rather than x.txt.
    QTest::newRow("backslashes") << "\\Windows\\..\\x.txt"
                                 << "/out/Windows/x.txt";
    QTest::newRow("doubled separators") << "//a///b"
                                        << "/out/a/b";
    // \x01 and \x7f each become one underscore.
    QTest::newRow("control characters") << QString("/a\x01"
                                                   "b\x7f.txt")
                                        << "/out/a_b_.txt";
    // A path with no name left gets "unnamed".
    QTest::newRow("nothing left") << "/"
                                  << "/out/unnamed";
    // The colon becomes an underscore, so the result stays one plain file name.
    QTest::newRow("stream name") << "/doc.txt:Zone.Identifier"
                                 << "/out/doc.txt_Zone.Identifier";
    // 300 copies of a two-byte character are cut to 127 copies, which take 254 bytes in UTF-8.
    QTest::newRow("over-long name") << "/" + QString(300, QChar(0x00E9))
                                    << "/out/" + QString(127, QChar(0x00E9));
}

void TestRecoverCli::confinesReportedPaths() {
    QFETCH(QString, reported);
    QFETCH(QString, expected);
    const QString result = ConfinedRecoveryPath("/out", reported);
    QCOMPARE(result, expected);
    // Cleaning the result must not move it out of /out either.
    QVERIFY(QDir::cleanPath(result).startsWith("/out/"));
}

void TestRecoverCli::listsImagesAsTheProgramWould() {
    QTemporaryDir dir;
    const QString image = dir.filePath("list.img");
    // The image is 4096 KiB, shown as 4.00 MB.
    if (!DiskImageBuilder::makeFat(image, 4096, "LISTME", 16))
        QSKIP("dosfstools is needed");
    QByteArray out, err;
    QCOMPARE(runTool({"--list"}, &out, &err, image.toLocal8Bit()), 0);
    // Each listed line gives the label, the size, the file system name and the path, separated by
    // tabs.
    QVERIFY2(out.contains("LISTME\t4.00 MB\tFAT16 (MS-DOS)\t" + image.toLocal8Bit()), out.constData());
}

// The two pictures have long names, so they come back by name under DCIM. The sheet is stored
// under an 8.3 name and is found only by carving.
void TestRecoverCli::recoversDeletedAndCarvedFiles() {
    QTemporaryDir dir;
    const QString image = dir.filePath("scan.img");
    if (!DiskImageBuilder::makeFat(image, 8192, "SCAN", 16))
        QSKIP("dosfstools and mtools are needed");
    const QByteArray photo = SampleFiles::make("jpg", 20000, 1);
    const QByteArray sheet = SampleFiles::make("xlsx", 15000, 2);
    const QByteArray twin = SampleFiles::make("png", 9000, 3);
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("Summer Photo.jpg"), photo));
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("SHEET.XLS"), sheet));
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("Summer Photo.png"), twin));
    QVERIFY(DiskImageBuilder::mkdir(image, "::/DCIM"));
    QVERIFY(DiskImageBuilder::copyIn(
        image, {dir.filePath("Summer Photo.jpg"), dir.filePath("Summer Photo.png")}, "::/DCIM"));
    QVERIFY(DiskImageBuilder::copyIn(image, {dir.filePath("SHEET.XLS")}, "::/"));
    QVERIFY(DiskImageBuilder::remove(
        image, {"::/DCIM/Summer Photo.jpg", "::/DCIM/Summer Photo.png", "::/SHEET.XLS"}));
    for (int k = 0; k < 3; ++k) // the sheet's entry is reused: only its signature remains
        QVERIFY(DiskImageBuilder::touch(image, QString("::/NEW%1.TXT").arg(k), dir.path()));
    const QString outDir = dir.filePath("out");
    QByteArray out, err;
    // 0 is the "done" exit code the usage text lists.
    QCOMPARE(runTool({image, outDir}, &out, &err), 0);
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QCOMPARE(read(outDir + "/Quorvane/DCIM/Summer Photo.jpg"), photo);
    QCOMPARE(read(outDir + "/Quorvane/DCIM/Summer Photo.png"), twin);
    // Exactly one carved file, named by what its content is, xlsx, not by the XLS it was saved as.
    const QStringList carved = QDir(outDir + "/Quorvane/Carved").entryList(QDir::Files);
    QVERIFY2(carved.size() == 1, out.constData());
    QVERIFY(carved[0].endsWith(".xlsx"));
    QCOMPARE(read(outDir + "/Quorvane/Carved/" + carved[0]), sheet);

    // Only the requested types.
    QByteArray out2, err2;
    // With --types png only the PNG comes back. With nothing carved, the Carved folder is not
    // created.
    QCOMPARE(runTool({image, dir.filePath("out2"), "--types", "png"}, &out2, &err2), 0);
    QCOMPARE(QDir(dir.filePath("out2/Quorvane/DCIM")).entryList(QDir::Files),
             QStringList{"Summer Photo.png"});
    QVERIFY(!QDir(dir.filePath("out2/Quorvane/Carved")).exists());
}

void TestRecoverCli::failsWithOneLineReason() {
    QTemporaryDir dir;
    QByteArray out, err;
    // A missing image gives exit code 2 and one stderr line that starts with the program name.
    QCOMPARE(runTool({dir.filePath("nothing.img"), dir.filePath("out")}, &out, &err), 2);
    QVERIFY2(err.startsWith("quorvane-recover: Cannot open"), err.constData());
    QCOMPARE(err.count('\n'), 1);
    // Too few arguments and an unknown option also give exit code 2.
    QCOMPARE(runTool({"only-one-argument"}, &out, &err), 2);
    QCOMPARE(runTool({"a", "b", "--frobnicate"}, &out, &err), 2);
}

void TestRecoverCli::helpVersionAndExitCodesInTheUsage() {
    QByteArray out, err;
    QCOMPARE(runTool({"--help"}, &out, &err), 0);
    // Usage goes to stdout and lists the three exit codes.
    QVERIFY2(out.startsWith("Usage: quorvane-recover"), out.constData());
    QVERIFY(out.contains("\n  0  done"));
    QVERIFY(out.contains("\n  1  partly done"));
    QVERIFY(out.contains("\n  2  nothing done"));
    QVERIFY(err.isEmpty());
    // --help wins over the other arguments given with it.
    QCOMPARE(runTool({"a.img", "--help"}, &out, &err), 0);
    QCOMPARE(runTool({"--version"}, &out, &err), 0);
    // The version is a single line.
    QVERIFY2(out.startsWith("quorvane-recover ") && out.endsWith("\n") && out.count('\n') == 1,
             out.constData());
    // --list takes no further argument.
    QCOMPARE(runTool({"--list", "extra"}, &out, &err), 2);
}

namespace {

// A FAT16 card with two deleted pictures in DCIM: the small one's clusters come first.
struct TwoPictureCard {
    QString image;
    QByteArray small;
    QByteArray large;
    // Byte offsets in the raw image of each picture's first 4096 bytes, -1 until they are found.
    qint64 smallOffset = -1;
    qint64 largeOffset = -1;
};

// Builds the card, deletes both pictures, and finds where each picture's first 4096 bytes lie in
// the image. It returns false when a tool step fails or the small picture is not found before the
// large one, and callers then skip.
bool makeTwoPictureCard(const QTemporaryDir& dir, TwoPictureCard* card) {
    card->image = dir.filePath("card.img");
    card->small = SampleFiles::make("jpg", 20000, 7);
    card->large = SampleFiles::make("jpg", 300000, 8);
    if (!DiskImageBuilder::makeFat(card->image, 8192, "CARD", 16) ||
        !DiskImageBuilder::writeFile(dir.filePath("SMALL.JPG"), card->small) ||
        !DiskImageBuilder::writeFile(dir.filePath("LARGE.JPG"), card->large) ||
        !DiskImageBuilder::mkdir(card->image, "::/DCIM") ||
        !DiskImageBuilder::copyIn(card->image, {dir.filePath("SMALL.JPG"), dir.filePath("LARGE.JPG")},
                                  "::/DCIM") ||
        !DiskImageBuilder::remove(card->image, {"::/DCIM/SMALL.JPG", "::/DCIM/LARGE.JPG"}))
        return false;
    QFile image(card->image);
    if (!image.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = image.readAll();
    // 4096 bytes rather than a short prefix make a match at some other place in the image
    // unlikely.
    card->smallOffset = bytes.indexOf(card->small.left(4096));
    card->largeOffset = bytes.indexOf(card->large.left(4096));
    return card->smallOffset > 0 && card->largeOffset > card->smallOffset;
}

// Returns "<missing>" for a file that cannot be opened, so an absent output never equals expected
// bytes.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

void TestRecoverCli::secondRunKeepsTheFirstRunsFiles() {
    QTemporaryDir dir;
    TwoPictureCard card;
    if (!makeTwoPictureCard(dir, &card))
        QSKIP("dosfstools and mtools are needed");
    const QString outDir = dir.filePath("out");
    QByteArray out, err;
    QCOMPARE(runTool({card.image, outDir, "--types", "jpg"}, &out, &err), 0);
    const QString folder = outDir + "/Quorvane/DCIM";
    // A deleted FAT entry has lost its first letter.
    QCOMPARE(readFile(folder + "/_MALL.JPG"), card.small);
    QCOMPARE(readFile(folder + "/_ARGE.JPG"), card.large);
    // The count of files written is reported on stderr.
    QVERIFY2(err.contains("2 files written"), err.constData());
    // The user edits one of them; a second run must not replace it.
    QVERIFY(DiskImageBuilder::writeFile(folder + "/_MALL.JPG", "mine"));
    QCOMPARE(runTool({card.image, outDir, "--types", "jpg"}, &out, &err), 0);
    QCOMPARE(readFile(folder + "/_MALL.JPG"), QByteArray("mine"));
    // The second run writes next to the existing names, with " (2)" before the extension. This
    // holds for both pictures, including the large one, which was not edited.
    QCOMPARE(readFile(folder + "/_MALL (2).JPG"), card.small);
    QCOMPARE(readFile(folder + "/_ARGE (2).JPG"), card.large);
    // Two files from each run.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
}

void TestRecoverCli::exitCodeSaysWhatWasLost_data() {
    QTest::addColumn<QString>("cut"); // where the image ends
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("listed"); // files listed as written on stdout
    QTest::addColumn<QStringList>("files");
    QTest::newRow("whole image: done") << "nowhere" << 0 << 2 << QStringList{"_ARGE.JPG", "_MALL.JPG"};
    // The image ends inside the large picture: the part read is kept, and the run is partly done.
    QTest::newRow("cut inside a file: partly done")
        << "inside large" << 1 << 1 << QStringList{"_ARGE.JPG", "_MALL.JPG"};
    // The image ends where the pictures begin: nothing is written and no empty file is left.
    QTest::newRow("cut before every file: nothing done") << "before small" << 2 << 0 << QStringList{};
}

void TestRecoverCli::exitCodeSaysWhatWasLost() {
    QFETCH(QString, cut);
    QFETCH(int, exitCode);
    QFETCH(int, listed);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    TwoPictureCard card;
    if (!makeTwoPictureCard(dir, &card))
        QSKIP("dosfstools and mtools are needed");
    // Cutting at largeOffset + 100000 keeps the whole small picture and the first 100000 bytes of
    // the large one. Cutting at smallOffset removes the data of both.
    if (cut == "inside large")
        QVERIFY(QFile::resize(card.image, card.largeOffset + 100000));
    else if (cut == "before small")
        QVERIFY(QFile::resize(card.image, card.smallOffset));
    const QString outDir = dir.filePath("out");
    QByteArray out, err;
    QCOMPARE(runTool({card.image, outDir, "--types", "jpg"}, &out, &err), exitCode);
    // Sorted by name, so it compares in order with the row's list: _ARGE before _MALL.
    QCOMPARE(QDir(outDir + "/Quorvane/DCIM").entryList(QDir::Files, QDir::Name), files);
    // In the partly done row both files exist but one line is listed, so the cut large picture is
    // not counted on stdout.
    QVERIFY2(out.count('\n') == listed, out.constData());
    if (exitCode != 0) {
        // A card that cannot be read says so; it is not a folder that cannot be written.
        QVERIFY2(err.contains("quorvane-recover: could not read /DCIM/"), err.constData());
        QVERIFY2(!err.contains("could not write"), err.constData());
    }
    if (exitCode == 1)
        QCOMPARE(readFile(outDir + "/Quorvane/DCIM/_ARGE.JPG"), card.large.left(100000));
}

QTEST_GUILESS_MAIN(TestRecoverCli)
#include "tst_RecoverCli.moc"
