// Files whose directory entries were overwritten after deletion: only their signatures find them.
#include "recovery/DiskScanner.h"
#include "recovery/MemorySource.h"
#include "recovery/RecoveryLib.h"
#include "recovery/TskVolume.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/HostileImages.h"
#include "tests/recovery/SampleFiles.h"
#include "tests/recovery/ScanCollector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace recovery;

// Exercises carving, which finds files by their signatures, through two routes: whole FAT images
// opened via RecoveryLib and raw zero-filled cards read directly by a DiskScanner over a
// MemorySource.
class TestSignatureCarving : public QObject {
    Q_OBJECT

  private slots:
    void carvesFilesWhoseEntriesAreGone();
    void carvingHonoursTheRequestedTypes();
    void claimedLengthDoesNotHideFiles_data();
    void claimedLengthDoesNotHideFiles();
    void damagedDeletedFileDoesNotHideWhatLiesThere();
    void joinsFilesInTwoFragments_data();
    void joinsFilesInTwoFragments();

  private:
    QString buildImage(QTemporaryDir& dir, QMap<QString, QByteArray>* originals);
};

// Builds a FAT image, copies in one sample of each carvable type plus LIVE.TXT, deletes the
// samples, then reuses their directory slots. It records each sample's bytes in originals under
// its extension. It returns an empty string when any image tool step fails, and every caller
// treats that as a reason to skip.
QString TestSignatureCarving::buildImage(QTemporaryDir& dir, QMap<QString, QByteArray>* originals) {
    const QString image = dir.filePath("carve.img");
    if (!DiskImageBuilder::makeFat(image, 32768, "CARVE", 16, 4))
        return {};
    const QString src = dir.filePath("src");
    QDir().mkpath(src);
    QStringList files;
    QStringList inImage;
    int i = 0;
    for (const QString& ext : SampleFiles::extensions()) {
        // For example, i = 3 with extension png gives "F03.PNG", a short upper-case name.
        const QString name = QString("F%1.%2").arg(i, 2, 10, QChar('0')).arg(ext.toUpper());
        // The size (20000 + 3000·i, so 29000 bytes at i = 3) and the seed both differ per file, so
        // no two samples share content.
        const QByteArray bytes = SampleFiles::make(ext, 20000 + 3000 * i, quint32(100 + i));
        originals->insert(ext, bytes);
        DiskImageBuilder::writeFile(src + "/" + name, bytes);
        files << src + "/" + name;
        inImage << "::/" + name;
        ++i;
    }
    // LIVE.TXT is never removed, so its clusters stay allocated. The first test then expects it
    // not to appear among the results.
    DiskImageBuilder::writeFile(src + "/LIVE.TXT", QByteArray(10000, 'L'));
    // The order matters: copying first puts the data in clusters, and removing afterwards leaves
    // those clusters unreferenced.
    if (!DiskImageBuilder::copyIn(image, files, "::/") ||
        !DiskImageBuilder::copyIn(image, {src + "/LIVE.TXT"}, "::/") ||
        !DiskImageBuilder::remove(image, inImage))
        return {};
    // New empty files take the freed directory slots and no clusters.
    for (int k = 0; k < inImage.size() + 4; ++k)
        if (!DiskImageBuilder::touch(image, QString("::/E%1.TXT").arg(k, 2, 10, QChar('0')), src))
            return {};
    return image;
}

// Each sample must come back only under /Carved/, named after the 512-byte sector where its data
// starts, with its content unchanged.
void TestSignatureCarving::carvesFilesWhoseEntriesAreGone() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMap<QString, QByteArray> originals;
    const QString image = buildImage(dir, &originals);
    // Building the image needs external FAT tools, so the test skips rather than fails when they
    // are absent.
    if (image.isEmpty())
        QSKIP("dosfstools and mtools are needed");
    QFile f(image);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();

    RecoveryLib lib(ScanCollector::noDevices(dir.path()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scanImage(&lib, image, &scanner));
    const auto hashes = scan.hashes(scanner);
    // The file system no longer names them.
    for (const auto& found : scan.files)
        QVERIFY2(found.path.startsWith("/Carved/"), qPrintable(found.path));
    for (auto it = originals.begin(); it != originals.end(); ++it) {
        // The first 4096 bytes locate the sample in the raw image. A carved file must start on a
        // sector boundary past sector 0.
        const qint64 at = bytes.indexOf(it.value().left(4096));
        QVERIFY(at > 0 && at % 512 == 0);
        // For example, data found at byte 40960 is sector 80, so a png there is expected as
        // "/Carved/00000080.png". The extension is the lower-case key, not the upper-case name
        // used inside the image.
        const QString expected = QString("/Carved/%1.%2").arg(at / 512, 8, 10, QChar('0')).arg(it.key());
        QVERIFY2(hashes.contains(expected),
                 qPrintable(expected + " missing; found: " + scan.paths().join(' ')));
        QCOMPARE(hashes.value(expected), DiskImageBuilder::sha256(it.value()));
    }
    // The counts must match exactly, so nothing else is reported: no LIVE.TXT and none of the
    // empty E*.TXT files.
    QCOMPARE(int(scan.files.size()), originals.size());
}

void TestSignatureCarving::carvingHonoursTheRequestedTypes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMap<QString, QByteArray> originals;
    const QString image = buildImage(dir, &originals);
    if (image.isEmpty())
        QSKIP("dosfstools and mtools are needed");
    // Points the block-device root at a path that does not exist, so the partition list built
    // below comes from the added image alone.
    BlockDeviceRoots none;
    none.sysClassBlock = dir.filePath("none").toStdString();
    RecoveryLib lib(none);
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), nullptr), 0);
    IDiskPartition* table[kPartitionTableSize] = {};
    lib.GetPartitionList(table, nullptr);
    ScanCollector scan;
    // "TIF" is requested in upper case, yet the expected suffix is "tif": type matching ignores
    // case and carved names are lower case.
    QVERIFY(scan.scan(&lib, table[0], {"TIF", "docx", "ogg"}));
    QStringList extensions;
    for (const auto& found : scan.files)
        extensions << QFileInfo(found.path).suffix();
    extensions.sort();
    QCOMPARE(extensions, (QStringList{"docx", "ogg", "tif"}));
    // Nothing the engine could carve was asked for: it does not carve at all.
    ScanCollector none2;
    QVERIFY(none2.scan(&lib, table[0], {"txt"}));
    QCOMPARE(int(none2.files.size()), 0);
}

// The first row corrupts the sound's header. The second is a control with a correct, whole sound.
void TestSignatureCarving::claimedLengthDoesNotHideFiles_data() {
    QTest::addColumn<bool>("sound");   // the sound's own samples follow its header
    QTest::addColumn<int>("pictures"); // whole pictures inside the length the header claims
    QTest::addColumn<QString>("soundStatus");
    QTest::newRow("header claims more than its samples, over two pictures") << false << 2 << "damaged";
    QTest::newRow("whole sound, no pictures inside") << true << 0 << "verified";
}

void TestSignatureCarving::claimedLengthDoesNotHideFiles() {
    QFETCH(bool, sound);
    QFETCH(int, pictures);
    QFETCH(QString, soundStatus);
    // A card with no file system: a sound's header, then (where the header says its samples
    // go on for 300 KiB) two pictures of other files.
    QByteArray wav = SampleFiles::make("wav", sound ? 300 * 1024 : 2048, 3);
    // Offset 4 of a RIFF file holds its chunk size. Writing 300 KiB there makes a 2048-byte sound
    // claim far more than it holds.
    if (!sound)
        qToLittleEndian<quint32>(300 * 1024, wav.data() + 4);
    QByteArray card(1 << 20, '\0');
    // std::min keeps the copy within the 1 MiB card.
    card.replace(0, std::min(wav.size(), card.size()), wav.left(card.size()));
    QList<QByteArray> pngs;
    for (int i = 0; i < pictures; ++i) {
        pngs << SampleFiles::make("png", 20000, quint32(40 + i));
        // The pictures start at 4096 and 69632, both inside the claimed 307200 bytes, so they are
        // sectors 8 and 136.
        card.replace(4096 + i * 65536, pngs.last().size(), pngs.last());
    }
    auto source = std::make_shared<MemorySource>(card.constData(), size_t(card.size()));
    DiskScanner scanner(source, nullptr);
    ScanCollector sink;
    scanner.Scan(&sink);
    // The order of this table must match the numeric values GetStatus returns.
    static const char* const kStatus[] = {"verified", "unverified", "damaged"};
    QMap<QString, QString> status;
    for (const auto& f : sink.files)
        status.insert(f.path, kStatus[f.file->GetStatus()]);
    QCOMPARE(status.value("/Carved/00000000.wav"), soundStatus);
    for (int i = 0; i < pictures; ++i) {
        const QString path = QString("/Carved/%1.png").arg((4096 + i * 65536) / 512, 8, 10, QChar('0'));
        QCOMPARE(status.value(path), QString("verified"));
        const auto it = std::find_if(sink.files.begin(), sink.files.end(),
                                     [&](const ScanCollector::Found& f) { return f.path == path; });
        QCOMPARE(ScanCollector::read(&scanner, it->file), pngs[i]);
    }
    // One sound plus each picture and nothing else, so no stray fragment of the claimed range is
    // reported as a file.
    QCOMPARE(int(sink.files.size()), 1 + pictures);
}

// A deleted FAT entry points at a cluster that holds other bytes. The scan must report that entry
// as damaged and still carve the picture that lies just after it.
void TestSignatureCarving::damagedDeletedFileDoesNotHideWhatLiesThere() {
    QTemporaryDir dir;
    const QString path = dir.filePath("reused.img");
    if (!DiskImageBuilder::makeFat(path, 4096, "REUSED", 16, 1))
        QSKIP("mkfs.fat is needed");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray image = file.readAll();
    // These are boot-sector fields at offsets 14, 22 and 17: reserved sectors, sectors per FAT and
    // root-directory entry count. The layout assumes 512-byte sectors and two FATs.
    const int reserved = qFromLittleEndian<quint16>(image.constData() + 14);
    const int fatSectors = qFromLittleEndian<quint16>(image.constData() + 22);
    const int root = (reserved + 2 * fatSectors) * 512;
    // Root entries are 32 bytes each, so the data region, which starts at cluster 2, begins right
    // after them.
    const int data = root + qFromLittleEndian<quint16>(image.constData() + 17) * 32;
    // A deleted entry claims 40 KiB from cluster 2; cluster 2 now holds bytes of no picture, and a
    // picture written later (and deleted, its entry gone) starts at cluster 3.
    const QByteArray picture = SampleFiles::make("png", 20000, 12);
    // Cluster 2 gets filler, and the picture goes one sector later, where the test treats cluster
    // 3 as starting.
    image.replace(data, 512, QByteArray(512, 'x'));
    image.replace(data + 512, picture.size(), picture);
    // Attribute 0x20, start cluster 2, size 40960: the entry claims far more than one cluster.
    QByteArray entry = HostileImages::fatEntry("OLD     JPG", 0x20, 2, 40960);
    // 0xE5 as the first name byte marks the entry deleted. The scan reports that lost character as
    // '_', giving "/_LD.JPG".
    entry[0] = char(0xE5);
    // The entry goes in the second 32-byte slot of the root directory.
    image.replace(root + 32, entry.size(), entry);
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(image), qint64(image.size()));
    file.close();
    RecoveryLib lib(ScanCollector::noDevices(dir.path()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scanImage(&lib, path, &scanner));
    QMap<QString, IFoundFile*> found;
    for (const auto& f : scan.files)
        found.insert(f.path, f.file);
    QVERIFY(found.contains("/_LD.JPG"));
    QCOMPARE(found.value("/_LD.JPG")->GetStatus(), kFileDamaged);
    const QString carved = QString("/Carved/%1.png").arg((data + 512) / 512, 8, 10, QChar('0'));
    QVERIFY2(found.contains(carved), qPrintable(scan.paths().join(", ")));
    QCOMPARE(found.value(carved)->GetStatus(), kFileVerified);
    // The carved bytes must equal the picture exactly, proving the damaged entry's claimed range
    // did not swallow it.
    QCOMPARE(ScanCollector::read(scanner, found.value(carved)), picture);
}

void TestSignatureCarving::joinsFilesInTwoFragments_data() {
    QTest::addColumn<QString>("ext");
    // split sets how much of the file precedes the gap. The "rest gone" rows leave zeros after the
    // gap, so there is nothing to join.
    QTest::addColumn<int>("split");   // bytes of the file before the gap
    QTest::addColumn<QString>("gap"); // what lies between the fragments
    QTest::addColumn<bool>("whole");  // whether the rest of the file is there at all
    QTest::newRow("JPEG, another picture's bytes between") << "jpg" << 8192 << "picture" << true;
    QTest::newRow("JPEG, noise between") << "jpg" << 20480 << "noise" << true;
    QTest::newRow("JPEG, the rest gone") << "jpg" << 8192 << "picture" << false;
    QTest::newRow("PNG, another picture's bytes between") << "png" << 12288 << "picture" << true;
    QTest::newRow("PNG, noise between, split early") << "png" << 1024 << "noise" << true;
    QTest::newRow("PNG, the rest gone") << "png" << 12288 << "noise" << false;
    QTest::newRow("DOCX, another picture's bytes between") << "docx" << 1024 << "picture" << true;
    QTest::newRow("ZIP, noise between") << "zip" << 4096 << "noise" << true;
    QTest::newRow("ZIP, the rest gone") << "zip" << 4096 << "noise" << false;
}

void TestSignatureCarving::joinsFilesInTwoFragments() {
    QFETCH(QString, ext);
    QFETCH(int, split);
    QFETCH(QString, gap);
    QFETCH(bool, whole);
    // A card with no file system: the file's first fragment at 64 KiB, 40 KiB of another file's
    // clusters (bytes from the middle of a JPEG: no header to carve) or of noise, then the rest.
    const QByteArray file = SampleFiles::make(ext, 60000, 77);
    // Guarantees that more than 4096 bytes of the file lie after the gap.
    QVERIFY(file.size() > split + 4096);
    // 40 KiB taken from offset 50000 of a 200000-byte JPEG: real picture data with no header of
    // its own.
    QByteArray between = SampleFiles::make("jpg", 200000, 5).mid(50000, 40 * 1024);
    if (gap == "noise")
        for (int i = 0; i < between.size(); ++i)
            between[i] = char((i * 7919 + (i >> 5) * 131) & 0xff);
    QCOMPARE(between.size(), 40 * 1024);
    QByteArray card(4 << 20, '\0');
    // 64 KiB is sector 128, so a jpg here is expected as "/Carved/00000128.jpg".
    const int at = 64 * 1024;
    card.replace(at, split, file.left(split));
    card.replace(at + split, between.size(), between);
    // When whole is false, the bytes after the gap stay zero.
    if (whole)
        card.replace(at + split + between.size(), file.size() - split, file.mid(split));
    auto source = std::make_shared<MemorySource>(card.constData(), size_t(card.size()));
    DiskScanner scanner(source, nullptr);
    ScanCollector sink;
    scanner.Scan(&sink);
    const QString path = QString("/Carved/%1.%2").arg(at / 512, 8, 10, QChar('0')).arg(ext);
    const auto it = std::find_if(sink.files.begin(), sink.files.end(),
                                 [&](const ScanCollector::Found& f) { return f.path == path; });
    if (!whole) {
        // Nothing that passes for the file: no verified output of the wrong bytes.
        QVERIFY(it == sink.files.end() || it->file->GetStatus() != kFileVerified);
        return;
    }
    QVERIFY2(it != sink.files.end(), qPrintable(sink.paths().join(", ")));
    QCOMPARE(it->file->GetStatus(), kFileVerified);
    // A verified result must be the original file, byte for byte, across both fragments.
    QCOMPARE(ScanCollector::read(&scanner, it->file), file);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSignatureCarving)
#include "tst_SignatureCarving.moc"
