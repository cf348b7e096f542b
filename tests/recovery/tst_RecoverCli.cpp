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

class TestRecoverCli : public QObject {
    Q_OBJECT

  private slots:
    void confinesReportedPaths_data();
    void confinesReportedPaths();
    void listsImagesAsTheProgramWould();
    void recoversDeletedAndCarvedFiles();
    void failsWithOneLineReason();
    void damagedFilesAreMarkedAndCounted();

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
                                  << "/out";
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
    QVERIFY(result == "/out" || QDir::cleanPath(result).startsWith("/out/"));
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
