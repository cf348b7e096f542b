// quorvane-recover: its listing, a scan written to a folder, failures, and the confinement of
// reported paths to the chosen folder.
#include "card/CardRecovery.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/SampleFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvane::card;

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
    void damagedFilesAreMarkedAndCounted();
    void reportMatchesTheCardAndTheWrittenFiles();
    void recoveredFilesKeepTheirDates();
    void theCardImageIsNeverWritten();
    void imagesACardBeforeScanningIt();

  private:
    int runTool(const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& images = {});
};

int TestRecoverCli::runTool(const QStringList& args, QByteArray* out, QByteArray* err,
                            const QByteArray& images) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain path") << "/DCIM/photo.jpg"
                                << "/out/DCIM/photo.jpg";
    QTest::newRow("climbing out") << "/../../etc/passwd"
                                  << "/out/etc/passwd";
    QTest::newRow("dot folders") << "/./a/./b.txt"
                                 << "/out/a/b.txt";
    QTest::newRow("backslashes") << "\\Windows\\..\\x.txt"
                                 << "/out/Windows/x.txt";
    QTest::newRow("doubled separators") << "//a///b"
                                        << "/out/a/b";
    QTest::newRow("control characters") << QString("/a\x01"
                                                   "b\x7f.txt")
                                        << "/out/a_b_.txt";
    QTest::newRow("nothing left") << "/"
                                  << "/out/unnamed";
    QTest::newRow("stream name") << "/doc.txt:Zone.Identifier"
                                 << "/out/doc.txt_Zone.Identifier";
    QTest::newRow("over-long name") << "/" + QString(300, QChar(0x00E9))
                                    << "/out/" + QString(127, QChar(0x00E9));
}

void TestRecoverCli::confinesReportedPaths() {
    QFETCH(QString, reported);
    QFETCH(QString, expected);
    const QString result = ConfinedRecoveryPath("/out", reported);
    QCOMPARE(result, expected);
    QVERIFY(QDir::cleanPath(result).startsWith("/out/"));
}

void TestRecoverCli::listsImagesAsTheProgramWould() {
    QTemporaryDir dir;
    const QString image = dir.filePath("list.img");
    if (!DiskImageBuilder::makeFat(image, 4096, "LISTME", 16))
        QSKIP("dosfstools is needed");
    QByteArray out, err;
    QCOMPARE(runTool({"--list"}, &out, &err, image.toLocal8Bit()), 0);
    QVERIFY2(out.contains("LISTME\t4.00 MB\tFAT16 (MS-DOS)\t" + image.toLocal8Bit()), out.constData());
}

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
    QCOMPARE(runTool({image, outDir}, &out, &err), 0);
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QCOMPARE(read(outDir + "/Quorvane/DCIM/Summer Photo.jpg"), photo);
    QCOMPARE(read(outDir + "/Quorvane/DCIM/Summer Photo.png"), twin);
    const QStringList carved = QDir(outDir + "/Quorvane/Carved").entryList(QDir::Files);
    QVERIFY2(carved.size() == 1, out.constData());
    QVERIFY(carved[0].endsWith(".xlsx"));
    QCOMPARE(read(outDir + "/Quorvane/Carved/" + carved[0]), sheet);

    // Only the requested types.
    QByteArray out2, err2;
    QCOMPARE(runTool({image, dir.filePath("out2"), "--types", "png"}, &out2, &err2), 0);
    QCOMPARE(QDir(dir.filePath("out2/Quorvane/DCIM")).entryList(QDir::Files),
             QStringList{"Summer Photo.png"});
    QVERIFY(!QDir(dir.filePath("out2/Quorvane/Carved")).exists());
}

void TestRecoverCli::failsWithOneLineReason() {
    QTemporaryDir dir;
    QByteArray out, err;
    QCOMPARE(runTool({dir.filePath("nothing.img"), dir.filePath("out")}, &out, &err), 2);
    QVERIFY2(err.startsWith("quorvane-recover: Cannot open"), err.constData());
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(runTool({"only-one-argument"}, &out, &err), 2);
    QCOMPARE(runTool({"a", "b", "--frobnicate"}, &out, &err), 2);
}

void TestRecoverCli::helpVersionAndExitCodesInTheUsage() {
    QByteArray out, err;
    QCOMPARE(runTool({"--help"}, &out, &err), 0);
    QVERIFY2(out.startsWith("Usage: quorvane-recover"), out.constData());
    QVERIFY(out.contains("\n  0  done"));
    QVERIFY(out.contains("\n  1  partly done"));
    QVERIFY(out.contains("\n  2  nothing done"));
    QVERIFY(err.isEmpty());
    QCOMPARE(runTool({"a.img", "--help"}, &out, &err), 0);
    QCOMPARE(runTool({"--version"}, &out, &err), 0);
    QVERIFY2(out.startsWith("quorvane-recover ") && out.endsWith("\n") && out.count('\n') == 1,
             out.constData());
    QCOMPARE(runTool({"--list", "extra"}, &out, &err), 2);
}

namespace {

// A FAT16 card with two deleted pictures in DCIM: the small one's clusters come first.
struct TwoPictureCard {
    QString image;
    QByteArray small;
    QByteArray large;
    qint64 smallOffset = -1;
    qint64 largeOffset = -1;
};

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
    card->smallOffset = bytes.indexOf(card->small.left(4096));
    card->largeOffset = bytes.indexOf(card->large.left(4096));
    return card->smallOffset > 0 && card->largeOffset > card->smallOffset;
}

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
    QVERIFY2(err.contains("2 files written"), err.constData());
    // The user edits one of them; a second run must not replace it.
    QVERIFY(DiskImageBuilder::writeFile(folder + "/_MALL.JPG", "mine"));
    QCOMPARE(runTool({card.image, outDir, "--types", "jpg"}, &out, &err), 0);
    QCOMPARE(readFile(folder + "/_MALL.JPG"), QByteArray("mine"));
    QCOMPARE(readFile(folder + "/_MALL (2).JPG"), card.small);
    QCOMPARE(readFile(folder + "/_ARGE (2).JPG"), card.large);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
}

void TestRecoverCli::exitCodeSaysWhatWasLost_data() {
    QTest::addColumn<QString>("cut"); // where the image ends
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("listed"); // files listed as written on stdout
    QTest::addColumn<QStringList>("files");
    QTest::newRow("whole image: done") << "nowhere" << 0 << 2 << QStringList{"_ARGE.JPG", "_MALL.JPG"};
    // The image ends inside the large picture: the part read is kept, marked as damaged since the
    // picture is cut short, and the run is partly done.
    QTest::newRow("cut inside a file: partly done")
        << "inside large" << 1 << 1 << QStringList{"_ARGE.damaged.JPG", "_MALL.JPG"};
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
    if (cut == "inside large")
        QVERIFY(QFile::resize(card.image, card.largeOffset + 100000));
    else if (cut == "before small")
        QVERIFY(QFile::resize(card.image, card.smallOffset));
    const QString outDir = dir.filePath("out");
    QByteArray out, err;
    QCOMPARE(runTool({card.image, outDir, "--types", "jpg"}, &out, &err), exitCode);
    QCOMPARE(QDir(outDir + "/Quorvane/DCIM").entryList(QDir::Files, QDir::Name), files);
    QVERIFY2(out.count('\n') == listed, out.constData());
    if (exitCode != 0) {
        // A card that cannot be read says so; it is not a folder that cannot be written.
        QVERIFY2(err.contains("quorvane-recover: could not read /DCIM/"), err.constData());
        QVERIFY2(!err.contains("could not write"), err.constData());
    }
    if (exitCode == 1)
        QCOMPARE(readFile(outDir + "/Quorvane/DCIM/_ARGE.damaged.JPG"), card.large.left(100000));
}

void TestRecoverCli::damagedFilesAreMarkedAndCounted() {
    QTemporaryDir dir;
    const QString image = dir.filePath("damaged.img");
    if (!DiskImageBuilder::makeFat(image, 8192, "DAMAGED", 16))
        QSKIP("dosfstools and mtools are needed");
    // A name that promises a picture over bytes that are none, and a whole picture.
    const QByteArray noise = QByteArray(5000, 'n');
    const QByteArray picture = SampleFiles::make("png", 9000, 4);
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("Broken.jpg"), noise));
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("Whole.png"), picture));
    QVERIFY(DiskImageBuilder::copyIn(image, {dir.filePath("Broken.jpg"), dir.filePath("Whole.png")}, "::/"));
    QVERIFY(DiskImageBuilder::remove(image, {"::/Broken.jpg", "::/Whole.png"}));
    const QString outDir = dir.filePath("out");
    QByteArray out, err;
    QCOMPARE(runTool({image, outDir}, &out, &err), 1);
    const QList<QByteArray> lines = out.split('\n');
    QVERIFY2(lines.contains("/Broken.jpg\t5000\tdamaged\tBroken.damaged.jpg"), out.constData());
    QVERIFY2(lines.contains("/Whole.png\t" + QByteArray::number(picture.size()) + "\tverified\tWhole.png"),
             out.constData());
    QVERIFY(!QFile::exists(outDir + "/Quorvane/Broken.jpg"));
    QFile damaged(outDir + "/Quorvane/Broken.damaged.jpg");
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QCOMPARE(damaged.readAll(), noise);
    QVERIFY2(err.contains("1 damaged"), err.constData());
}

QTEST_GUILESS_MAIN(TestRecoverCli)
#include "tst_RecoverCli.moc"

// Checked by Python's own CSV and XML readers: every kept file hashes to its row's SHA-256, and
// the bytes at the row's ranges of the image (one file system, so partition offsets are image
// offsets) are the bytes written; the DFXML file objects say the same.
static const char kReportCheck[] = R"(
import csv, hashlib, sys, xml.etree.ElementTree as ET
root, image = sys.argv[1], sys.argv[2]
img = open(image, 'rb').read()
def from_card(runs):
    out = b''
    for where, n in runs:
        out += bytes(n) if where is None else img[where:where + n]
    return out
rows = [r for r in csv.DictReader(open(root + '/recovery-report.csv', newline='', encoding='utf-8'))
        if r['Output path']]
for r in rows:
    data = open(root + '/' + r['Output path'], 'rb').read()
    assert hashlib.sha256(data).hexdigest() == r['SHA-256'], r
    runs = []
    for run in r['Byte ranges'].split('; '):
        where, n = run.split('+')
        runs.append((None if where == 'zeros' else int(where), int(n)))
    assert from_card(runs) == data, r['Original path']
ns = {'d': 'http://www.forensicswiki.org/wiki/Category:Digital_Forensics_XML'}
objs = ET.parse(root + '/report.xml').getroot().findall('d:fileobject', ns)
assert len(objs) == len(rows)
for o, r in zip(objs, rows):
    assert o.find('d:filename', ns).text == r['Original path']
    assert int(o.find('d:filesize', ns).text) == int(r['Size'])
    assert o.find('d:hashdigest', ns).get('type') == 'sha256'
    assert o.find('d:hashdigest', ns).text == r['SHA-256']
    runs = [(None if b.get('fill') else int(b.get('fs_offset')), int(b.get('len')))
            for b in o.find('d:byte_runs', ns)]
    assert hashlib.sha256(from_card(runs)).hexdigest() == r['SHA-256']
print(len(rows))
)";

void TestRecoverCli::reportMatchesTheCardAndTheWrittenFiles() {
    QTemporaryDir dir;
    const QString image = dir.filePath("report.img");
    if (!DiskImageBuilder::makeFat(image, 8192, "REPORT", 16, 1))
        QSKIP("dosfstools and mtools are needed");
    // Two deleted files the folder still names, and one whose entry was reused: only carving
    // finds it.
    const QByteArray a = SampleFiles::make("jpg", 5000, 11);
    const QByteArray b = SampleFiles::make("png", 7000, 12);
    const QByteArray c = SampleFiles::make("xlsx", 15000, 13);
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("A.JPG"), a));
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("B.PNG"), b));
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("C.XLS"), c));
    QVERIFY(DiskImageBuilder::copyIn(image, {dir.filePath("A.JPG"), dir.filePath("B.PNG")}, "::/"));
    QVERIFY(DiskImageBuilder::copyIn(image, {dir.filePath("C.XLS")}, "::/"));
    QVERIFY(DiskImageBuilder::remove(image, {"::/A.JPG", "::/B.PNG", "::/C.XLS"}));
    for (int k = 0; k < 3; ++k)
        QVERIFY(DiskImageBuilder::touch(image, QString("::/NEW%1.TXT").arg(k), dir.path()));
    QByteArray out, err;
    QCOMPARE(runTool({image, dir.filePath("out")}, &out, &err), 0);
    QVERIFY2(err.contains("Report: "), err.constData());
    QProcess check;
    check.start("/usr/bin/python3", {"-c", kReportCheck, dir.filePath("out/Quorvane"), image});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
    QCOMPARE(check.readAllStandardOutput().trimmed(), QByteArray("3"));

    // A second run into the same folder keeps the first report and numbers its own.
    const QByteArray firstReport = DiskImageBuilder::sha256([&] {
        QFile f(dir.filePath("out/Quorvane/recovery-report.csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    QCOMPARE(runTool({image, dir.filePath("out")}, &out, &err), 0);
    QVERIFY(QFile::exists(dir.filePath("out/Quorvane/recovery-report (2).csv")));
    QVERIFY(QFile::exists(dir.filePath("out/Quorvane/report (2).xml")));
    QFile again(dir.filePath("out/Quorvane/recovery-report.csv"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(DiskImageBuilder::sha256(again.readAll()), firstReport);
}

void TestRecoverCli::recoveredFilesKeepTheirDates() {
    if (!DiskImageBuilder::haveTool("fls"))
        QSKIP("The Sleuth Kit's fls is needed");
    QTemporaryDir dir;
    const QString image = dir.filePath("dates.img");
    if (!DiskImageBuilder::makeFat(image, 8192, "DATES", 16))
        QSKIP("dosfstools and mtools are needed");
    // Two deleted files with old dates (mcopy -m keeps them), and a photo whose entry is reused:
    // carving finds it, and only its EXIF says when it was taken.
    const QByteArray first = SampleFiles::make("png", 6000, 21);
    const QByteArray second = SampleFiles::make("pdf", 9000, 22);
    const QByteArray photo =
        SampleFiles::withExifDate(SampleFiles::make("jpg", 12000, 23), "2009:07:14 16:42:05");
    const QDateTime firstTime(QDate(2011, 6, 15), QTime(10, 20, 30));
    const QDateTime secondTime(QDate(2003, 1, 2), QTime(3, 4, 6));
    for (const auto& file : {std::make_tuple(QString("FIRST.PNG"), first, firstTime),
                             std::make_tuple(QString("SECOND.PDF"), second, secondTime)}) {
        QVERIFY(DiskImageBuilder::writeFile(dir.filePath(std::get<0>(file)), std::get<1>(file)));
        QFile f(dir.filePath(std::get<0>(file)));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(std::get<2>(file), QFileDevice::FileModificationTime));
    }
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("PHOTO.JPG"), photo));
    QVERIFY(DiskImageBuilder::mkdir(image, "::/OLD"));
    QVERIFY(DiskImageBuilder::run(
        "mcopy", {"-i", image, "-m", "-o", dir.filePath("FIRST.PNG"), dir.filePath("SECOND.PDF"), "::/OLD"}));
    QVERIFY(DiskImageBuilder::copyIn(image, {dir.filePath("PHOTO.JPG")}, "::/"));
    QVERIFY(DiskImageBuilder::remove(image, {"::/OLD/FIRST.PNG", "::/OLD/SECOND.PDF", "::/PHOTO.JPG"}));
    QVERIFY(DiskImageBuilder::touch(image, "::/NEW0.TXT", dir.path())); // takes the photo's entry

    // The body file: MD5|name|inode|mode|UID|GID|size|atime|mtime|ctime|crtime.
    QProcess fls;
    fls.start("fls", {"-r", "-d", "-p", "-m", "/", image});
    QVERIFY(fls.waitForFinished(60000) && fls.exitCode() == 0);
    QHash<QString, QStringList> body;
    for (const QByteArray& line : fls.readAllStandardOutput().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split('|');
        if (fields.size() == 11)
            body.insert(QString(fields[1]).remove(" (deleted)"), fields);
    }
    const QString outDir = dir.filePath("out");
    QByteArray out, err;
    QCOMPARE(runTool({image, outDir}, &out, &err), 0);
    QFile reportFile(outDir + "/Quorvane/recovery-report.csv");
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = reportFile.readAll().split('\n');
    const QList<QByteArray> header = lines[0].trimmed().split(',');
    auto rowFor = [&](const QString& path) {
        for (const QByteArray& line : lines)
            if (line.startsWith(path.toUtf8() + ','))
                return line.trimmed().split(',');
        return QList<QByteArray>();
    };
    auto secs = [](const QByteArray& iso) {
        return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
    };
    int checked = 0;
    for (const QString& name : {QString("/OLD/_IRST.PNG"), QString("/OLD/_ECOND.PDF")}) {
        QVERIFY2(body.contains(name), qPrintable(body.keys().join(' ')));
        const qint64 mtime = body[name][8].toLongLong();
        const qint64 crtime = body[name][10].toLongLong();
        QVERIFY(mtime > 0);
        const QList<QByteArray> row = rowFor(name);
        QVERIFY2(!row.isEmpty(), qPrintable(name));
        QCOMPARE(secs(row[header.indexOf("Modified")]), mtime);
        QCOMPARE(secs(row[header.indexOf("Created")]), crtime);
        // The file on disk carries the time the card gave it.
        QCOMPARE(QFileInfo(outDir + "/Quorvane" + name).lastModified().toSecsSinceEpoch(), mtime);
        ++checked;
    }
    QCOMPARE(QFileInfo(outDir + "/Quorvane/OLD/_IRST.PNG").lastModified(), firstTime);
    const QStringList carved = QDir(outDir + "/Quorvane/Carved").entryList({"*.jpg"}, QDir::Files);
    QCOMPARE(carved.size(), 1);
    const QDateTime taken(QDate(2009, 7, 14), QTime(16, 42, 5));
    QCOMPARE(QFileInfo(outDir + "/Quorvane/Carved/" + carved[0]).lastModified(), taken);
    QCOMPARE(secs(rowFor("/Carved/" + carved[0])[header.indexOf("Modified")]), taken.toSecsSinceEpoch());
    QCOMPARE(checked, 2);
}

void TestRecoverCli::theCardImageIsNeverWritten() {
    QTemporaryDir dir;
    const QString image = dir.filePath("readonly.img");
    if (!DiskImageBuilder::makeFat(image, 4096, "RO", 16))
        QSKIP("dosfstools and mtools are needed");
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("GONE.JPG"), SampleFiles::make("jpg", 8000, 31)));
    QVERIFY(DiskImageBuilder::copyIn(image, {dir.filePath("GONE.JPG")}, "::/"));
    QVERIFY(DiskImageBuilder::remove(image, {"::/GONE.JPG"}));
    QFile file(image);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = DiskImageBuilder::sha256(file.readAll());
    file.close();
    const QDateTime touched = QFileInfo(image).lastModified();
    // Opened read-only: a card whose write protection is on (here: no write permission) scans.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
    QByteArray out, err;
    QCOMPARE(runTool({image, dir.filePath("out")}, &out, &err), 0);
    QVERIFY(out.contains("/_ONE.JPG"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(DiskImageBuilder::sha256(file.readAll()), before);
    QCOMPARE(QFileInfo(image).lastModified(), touched);
}

void TestRecoverCli::imagesACardBeforeScanningIt() {
    QTemporaryDir dir;
    const QString card = dir.filePath("card.img");
    if (!DiskImageBuilder::makeFat(card, 3000, "IMAGEME", 16))
        QSKIP("dosfstools is needed");
    QFile source(card);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString copy = dir.filePath("copy.img");
    QByteArray out, err;
    QCOMPARE(runTool({"--image", card, copy}, &out, &err), 0);
    QVERIFY2(err.contains("every sector read"), err.constData());
    QFile image(copy);
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), bytes);
    image.close();
    QFile map(copy + ".map");
    QVERIFY(map.open(QIODevice::ReadOnly));
    QVERIFY(map.readAll().contains(QByteArray("0x0 0x") + QByteArray::number(bytes.size(), 16) + " +\n"));
    // Run again: nothing is missing, the image stays as it is.
    QCOMPARE(runTool({"--image", card, copy}, &out, &err), 0);
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), bytes);
    // A file that is no image of ours is never written over.
    QVERIFY(DiskImageBuilder::writeFile(dir.filePath("mine.img"), "mine"));
    QCOMPARE(runTool({"--image", card, dir.filePath("mine.img")}, &out, &err), 2);
    QVERIFY2(err.contains("no map"), err.constData());
    QFile mine(dir.filePath("mine.img"));
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
    // The scan then reads the image as it would the card.
    QCOMPARE(runTool({copy, dir.filePath("out")}, &out, &err), 0);
}
