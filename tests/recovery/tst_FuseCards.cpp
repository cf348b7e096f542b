// exFAT and NTFS cards written through the file systems' own drivers (FUSE): files saved in turn,
// deleted, and on some cards the card is then formatted, so that only carving can find them. The exFAT
// driver puts each file in two fragments with the others' clusters between; ntfs-3g keeps each file
// whole (it allocates a run for what is written at once), so the NTFS cards check the NTFS paths only. Every
// deleted file must come back with its exact bytes and marked verified, and nothing marked verified may hold
// other bytes.
#include "recovery/RecoveryLib.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/FuseCardWriter.h"
#include "tests/recovery/SampleFiles.h"
#include "tests/recovery/ScanCollector.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace recovery;

class tst_FuseCards : public QObject {
    Q_OBJECT

  private slots:
    void deletedFilesSavedInTurnComeBackExact_data();
    void deletedFilesSavedInTurnComeBackExact();
};

void tst_FuseCards::deletedFilesSavedInTurnComeBackExact_data() {
    QTest::addColumn<int>("fs");
    QTest::addColumn<bool>("formatted");
    QTest::newRow("exFAT, entries kept") << int(FuseCardWriter::FileSystem::Exfat) << false;
    QTest::newRow("exFAT, formatted: carving only") << int(FuseCardWriter::FileSystem::Exfat) << true;
    QTest::newRow("NTFS (files whole), records kept") << int(FuseCardWriter::FileSystem::Ntfs) << false;
    QTest::newRow("NTFS (files whole), formatted") << int(FuseCardWriter::FileSystem::Ntfs) << true;
}

void tst_FuseCards::deletedFilesSavedInTurnComeBackExact() {
    QFETCH(int, fs);
    QFETCH(bool, formatted);
    const auto fileSystem = FuseCardWriter::FileSystem(fs);
    if (!FuseCardWriter::available(fileSystem))
        QSKIP("mounting a card image through FUSE needs root, /dev/fuse and the drivers");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A picture, a screenshot and a document saved at once: the first half of each, then the rest,
    // so that each lies in two fragments with the others' clusters between.
    const QList<QPair<QString, QByteArray>> files{{"IMG_0001.JPG", SampleFiles::make("jpg", 300000, 61)},
                                                  {"Screenshot.png", SampleFiles::make("png", 200000, 62)},
                                                  {"Report.docx", SampleFiles::make("docx", 150000, 63)}};
    QList<FuseCardWriter::Write> writes = FuseCardWriter::inHalves(files);
    writes.append({"kept.txt", QByteArray(50000, 'k')});
    QStringList deleted;
    for (const auto& file : files)
        deleted << file.first;
    const QString image = dir.filePath("card.img");
    QString log;
    if (!FuseCardWriter::build(image, fileSystem, 64, writes, deleted, &log))
        QSKIP(qPrintable("the card could not be written through FUSE here: " + log));
    if (formatted)
        QVERIFY2(FuseCardWriter::reformat(image, fileSystem, &log), qPrintable(log));

    RecoveryLib lib(ScanCollector::noDevices(dir.path()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scanImage(&lib, image, &scanner));
    QMap<QByteArray, QString> originals;
    for (const auto& file : files)
        originals.insert(QCryptographicHash::hash(file.second, QCryptographicHash::Sha256), file.first);
    QSet<QString> exact;
    QSet<QString> named; // came back under their own names
    for (const auto& found : scan.files) {
        const QByteArray bytes = ScanCollector::read(scanner, found.file);
        const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        const bool verified = found.file->GetStatus() == kFileVerified;
        if (originals.contains(hash) && verified)
            exact.insert(originals.value(hash));
        // With the entries kept, each file comes back under its own name: read from its first cluster
        // on it holds the others' clusters, and its two fragments are joined to exactly its size.
        if (!formatted && deleted.contains(found.path.section('/', -1))) {
            QVERIFY2(verified && originals.value(hash) == found.path.section('/', -1),
                     qPrintable(found.path + " is not the verified whole file"));
            named.insert(found.path.section('/', -1));
        }
        // A file under one of the deleted names, or carved as one of their kinds, that is marked
        // verified holds exactly that file.
        const QString suffix = found.path.section('.', -1).toLower();
        if (verified &&
            (deleted.contains(found.path.section('/', -1)) ||
             (found.path.startsWith("/Carved/") && QStringList{"jpg", "png", "docx"}.contains(suffix))))
            QVERIFY2(originals.contains(hash),
                     qPrintable(found.path + " is marked verified but holds other bytes"));
    }
    if (!formatted)
        QCOMPARE(named.size(), deleted.size());
    for (const QString& name : deleted)
        QVERIFY2(exact.contains(name),
                 qPrintable(name + " did not come back exact; found: " + scan.paths().join(", ")));
}

QTEST_GUILESS_MAIN(tst_FuseCards)
#include "tst_FuseCards.moc"
