// quorvane-extract BACKUP OUTDIR: every backup shape gives the same export tree, byte for byte, and the
// failures give exit code 2 (cannot open or unpack) or 1 (files not written) with one line.
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "SmallBackup.h"
#include "tests/FileSizeLimit.h"
#include "tools/extract/ExtractExport.h"
#include "tools/extract/ExtractModes.h"

Q_DECLARE_METATYPE(BbbShape)

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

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

const QByteArray kCounts = "Content Store: 2\nContact: 4\nMessage: 3\nNote: 2\nCall History: 2\nCalendar: 1\n"
                           "MMS Message: 1\n";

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
    void failures();
    void writeFailureIsNoSuccess();
};

void tst_ExtractExport::ipdGivesTheTree() {
    QTemporaryDir root;
    QVERIFY(writeBytes(root.filePath("small.ipd"), wholeIpdFile(SmallBackup::databases())));
    const Run run = extract({root.filePath("small.ipd"), root.filePath("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, kCounts);
    QCOMPARE(SmallBackup::treeOf(root.filePath("out/Quorvane")), SmallBackup::exportTree());
}

void tst_ExtractExport::bbbGivesTheTree_data() {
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
    QCOMPARE(SmallBackup::treeOf(root.filePath("out/Quorvane")), SmallBackup::exportTree());
    // The archive was unpacked elsewhere: nothing but the export lies beside it.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"out", "small.bbb"}));
}

void tst_ExtractExport::databaseFolderGivesTheTree() {
    QTemporaryDir root;
    const QString databases = root.filePath("Databases");
    QVERIFY(QDir().mkpath(databases));
    for (const ArchiveEntry& entry : bbbEntries(SmallBackup::databases(), BbbShape::NumberedFiles))
        if (entry.kind == ArchiveEntry::Kind::File && entry.name.startsWith("Databases/"))
            QVERIFY(writeBytes(root.filePath(entry.name), entry.data));
    const Run run = extract({databases, root.filePath("out")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, kCounts);
    QCOMPARE(SmallBackup::treeOf(root.filePath("out/Quorvane")), SmallBackup::exportTree());
}

void tst_ExtractExport::dumpReadsBbb() {
    QTemporaryDir root;
    QVERIFY(writeZipArchive(root.filePath("small.bbb"),
                            bbbEntries(SmallBackup::databases(), BbbShape::UidFiles)));
    const Run run = extract({"--dump", root.filePath("small.bbb")});
    QCOMPARE(run.code, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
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
        writeZipArchive(scratch.filePath("m.bbb"), {{"Manifest.xml", "<m/>", ArchiveEntry::Kind::File, {}}});
        QFile file(scratch.filePath("m.bbb"));
        file.open(QIODevice::ReadOnly);
        manifestOnly = file.readAll();
    }
    QTest::newRow("missing .ipd") << "" << QByteArray() << QByteArray("quorvane-extract: cannot open @\n");
    QTest::newRow("missing .bbb") << "x.bbb" << QByteArray()
                                  << QByteArray("quorvane-extract: @: The backup file cannot be read.\n");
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
    if (!bytes.isEmpty())
        QVERIFY(writeBytes(backup, bytes));
    const Run run = extract({backup, root.filePath("out")});
    QCOMPARE(run.code, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, message.replace("@", backup.toLocal8Bit()));
    QVERIFY(!QFileInfo::exists(root.filePath("out")));
}

void tst_ExtractExport::writeFailureIsNoSuccess() {
    QTemporaryDir root;
    QVERIFY(writeBytes(root.filePath("small.ipd"), wholeIpdFile(SmallBackup::databases())));
    // No file may hold a byte, and every file of the small backup has some.
    Run run;
    {
        FileSizeLimit limit(0);
        QVERIFY(limit.active());
        run = extract({root.filePath("small.ipd"), root.filePath("out")});
    }
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, kCounts);
    QVERIFY2(run.err.startsWith(QString("quorvane-extract: Nothing was exported to %1: ")
                                    .arg(root.filePath("out/Quorvane"))
                                    .toLocal8Bit()),
             run.err.constData());
    QVERIFY(run.err.endsWith("(File too large).\n"));
    QCOMPARE(SmallBackup::treeOf(root.filePath("out/Quorvane")), (QMap<QString, QByteArray>()));
}

QTEST_GUILESS_MAIN(tst_ExtractExport)
#include "tst_ExtractExport.moc"
