// Deleted FAT files that were written around a live file. The test writes the file system's bytes
// itself (directory entries, FAT, clusters) so that the layout is exactly known.
#include "recovery/RecoveryLib.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/SampleFiles.h"
#include "tests/recovery/ScanCollector.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace recovery;

namespace {

// Byte offsets and sizes within the image, read from its boot sector.
struct Geometry {
    qint64 fatOffset = 0;
    qint64 fatBytes = 0;
    int fats = 0;
    qint64 rootOffset = 0;
    qint64 dataOffset = 0;
    qint64 clusterBytes = 0;
};

quint16 le16(const QByteArray& b, int at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Reads the FAT boot sector: bytes per sector at 11, sectors per cluster at 13, reserved sectors
// at 14, FAT count at 16, root entries at 17, sectors per FAT at 22.
Geometry geometryOf(const QByteArray& image) {
    Geometry g;
    const int sector = le16(image, 11);
    g.clusterBytes = qint64(quint8(image[13])) * sector;
    g.fatOffset = qint64(le16(image, 14)) * sector;
    g.fats = quint8(image[16]);
    g.fatBytes = qint64(le16(image, 22)) * sector;
    g.rootOffset = g.fatOffset + g.fats * g.fatBytes;
    // The fixed root directory follows every FAT copy, 32 bytes per entry, and cluster 2 starts
    // right after it.
    g.dataOffset = g.rootOffset + qint64(le16(image, 17)) * 32;
    return g;
}

// A short directory entry: the 11-byte 8.3 name, attributes at 11, the first cluster's low word at
// 26 and the size at 28, all little-endian.
QByteArray shortEntry(const QByteArray& name11, quint8 attr, quint16 cluster, quint32 size) {
    QByteArray e(32, '\0');
    e.replace(0, 11, name11);
    e[11] = char(attr);
    e[26] = char(cluster & 0xFF);
    e[27] = char(cluster >> 8);
    for (int i = 0; i < 4; ++i)
        e[28 + i] = char((size >> (8 * i)) & 0xFF);
    return e;
}

// One long-name entry (names up to 13 characters), marked deleted like its short entry.
QByteArray deletedLongEntry(const QString& name, const QByteArray& shortName11) {
    quint8 sum = 0;
    for (char c : shortName11)
        sum = quint8(((sum & 1) << 7) + (sum >> 1) + quint8(c));
    QByteArray e(32, '\0');
    e[0] = char(0xE5);
    e[11] = 0x0F;
    e[13] = char(sum);
    // The 13 UTF-16 characters sit at these offsets across the entry's three name fields.
    static const int charAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (int i = 0; i < 13; ++i) {
        // After the name come one zero unit and then 0xFFFF padding: "picture.jpg" has 11
        // characters, so unit 11 is 0 and unit 12 is 0xFFFF.
        const quint16 ch = i < name.size() ? name[i].unicode() : i == name.size() ? 0 : 0xFFFF;
        e[charAt[i]] = char(ch & 0xFF);
        e[charAt[i] + 1] = char(ch >> 8);
    }
    return e;
}

// Seeded so each run writes the same bytes.
QByteArray randomBytes(int n, quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray out(n, '\0');
    for (char& c : out)
        c = char(rng.bounded(256));
    return out;
}

} // namespace

class TestFatFragments : public QObject {
    Q_OBJECT

  private slots:
    void fragmentedDeletedFileComesBackWhole_data();
    void fragmentedDeletedFileComesBackWhole();
    void deletedFilesFragmentedAmongDeletedNeighbours_data();
    void deletedFilesFragmentedAmongDeletedNeighbours();
};

void TestFatFragments::fragmentedDeletedFileComesBackWhole_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("otherDeletedInGap"); // a deleted file lies between the two fragments
    QTest::addColumn<bool>("entryKept");         // false: only carving can find the file
    QTest::addColumn<QString>("expectedPath");
    QTest::newRow("picture checked by its end marker") << "jpg" << false << true << "/picture.jpg";
    // A deleted short entry's first byte is 0xE5, so the found name shows '_' there: DATA.BIN
    // comes back as _ATA.BIN.
    QTest::newRow("bytes of no known format") << "bin" << false << true << "/_ATA.BIN";
    QTest::newRow("another deleted file in the gap") << "jpg" << true << true << "/picture.jpg";
    // With no entry left, the file can only come from carving, which places it under /Carved/.
    QTest::newRow("entry overwritten: carving joins the fragments") << "jpg" << false << false << "/Carved/";
}

void TestFatFragments::fragmentedDeletedFileComesBackWhole() {
    QFETCH(QString, kind);
    QFETCH(bool, otherDeletedInGap);
    QFETCH(bool, entryKept);
    QFETCH(QString, expectedPath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("frag.img");
    if (!DiskImageBuilder::makeFat(path, 8192, "FRAG", 16, 1))
        QSKIP("mkfs.fat is needed");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray image = file.readAll();
    const Geometry g = geometryOf(image);
    // The cluster arithmetic below assumes 512-byte clusters.
    QCOMPARE(g.clusterBytes, qint64(512));

    const QByteArray deleted = kind == "jpg" ? SampleFiles::make("jpg", 9000, 5) : randomBytes(9000, 5);
    const QByteArray live = randomBytes(3 * 512, 6);
    const QByteArray other = randomBytes(2 * 512 - 100, 7);
    // With 9000 random bytes this is 18 clusters: 3 before the gap and 15 after it.
    const int clusters = int((deleted.size() + 511) / 512);
    // Clusters: 2-4 first part of the deleted file, [other deleted file,] live file, rest.
    const int firstPart = 3;
    int next = 2 + firstPart;
    const int otherStart = next;
    if (otherDeletedInGap)
        next += 2;
    const int liveStart = next;
    next += 3;
    const int restStart = next;
    auto putClusters = [&](int cluster, const QByteArray& bytes) {
        // Cluster 2 is the first data cluster, hence the minus 2.
        image.replace(int(g.dataOffset + qint64(cluster - 2) * 512), bytes.size(), bytes);
    };
    putClusters(2, deleted.left(firstPart * 512));
    putClusters(restStart, deleted.mid(firstPart * 512));
    if (otherDeletedInGap)
        putClusters(otherStart, other);
    putClusters(liveStart, live);
    // Only the live file's chain is in the FAT (both copies); the deleted chains were zeroed.
    for (int f = 0; f < g.fats; ++f)
        for (int c = liveStart; c < liveStart + 3; ++c) {
            // Each cluster points to the next and the last ends the chain: with live at 5, 5->6,
            // 6->7, 7->0xFFFF.
            const quint16 value = c + 1 < liveStart + 3 ? quint16(c + 1) : 0xFFFF;
            const int at = int(g.fatOffset + f * g.fatBytes + c * 2);
            image[at] = char(value & 0xFF);
            image[at + 1] = char(value >> 8);
        }
    QByteArray root;
    // The volume label entry, attribute 0x08, comes first as mkfs writes it.
    root += shortEntry("FRAG       ", 0x08, 0, 0);
    root += shortEntry("LIVE    BIN", 0x20, quint16(liveStart), quint32(live.size()));
    const QByteArray shortName = kind == "jpg" ? "PICTURE JPG" : "DATA    BIN";
    QByteArray gone = shortEntry(shortName, 0x20, 2, quint32(deleted.size()));
    gone[0] = char(0xE5);
    if (entryKept) {
        if (kind == "jpg")
            root += deletedLongEntry("picture.jpg", shortName);
        root += gone;
    }
    if (otherDeletedInGap)
        root += shortEntry("\xE5THER   BIN", 0x20, quint16(otherStart), quint32(other.size()));
    image.replace(int(g.rootOffset), root.size(), root);
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(image), qint64(image.size()));
    file.close();

    // Read as one run from its first cluster, the file would hold the live file's bytes.
    const QByteArray contiguous = image.mid(int(g.dataOffset), clusters * 512).left(deleted.size());
    // The file reads correctly only when the live file's clusters are skipped, so a naive
    // contiguous read cannot pass.
    QVERIFY(contiguous != deleted);

    RecoveryLib lib(ScanCollector::noDevices(dir.path()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scanImage(&lib, path, &scanner));
    const auto hashes = scan.hashes(scanner);
    QStringList matching;
    for (const auto& f : scan.files)
        if (f.path.startsWith(expectedPath))
            matching << f.path;
    // Exactly one found path may start with the expected prefix, so the file is not also reported
    // a second time.
    QCOMPARE(matching.size(), 1);
    QCOMPARE(hashes.value(matching[0]), DiskImageBuilder::sha256(deleted));
    if (otherDeletedInGap)
        QCOMPARE(hashes.value("/_THER.BIN"), DiskImageBuilder::sha256(other));
    // The live file is not found again, as deleted or carved.
    for (auto it = hashes.begin(); it != hashes.end(); ++it)
        QVERIFY2(it.value() != DiskImageBuilder::sha256(live), qPrintable(it.key()));
}

void TestFatFragments::deletedFilesFragmentedAmongDeletedNeighbours_data() {
    QTest::addColumn<int>("sizeA");
    QTest::addColumn<int>("sizeB");
    // B's size fits in A's second fragment: B's contiguous run looks certain, yet A uses it.
    QTest::newRow("neighbour's run looks certain") << 12000 << 4000;
    // B runs on past A's second fragment into the live file: nothing about B's run is certain.
    QTest::newRow("neighbour's run crosses a live file") << 9000 << 9000;
}

void TestFatFragments::deletedFilesFragmentedAmongDeletedNeighbours() {
    QFETCH(int, sizeA);
    QFETCH(int, sizeB);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("neighbours.img");
    if (!DiskImageBuilder::makeFat(path, 8192, "NEIGHBOURS", 16, 1))
        QSKIP("mkfs.fat is needed");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray image = file.readAll();
    const Geometry g = geometryOf(image);
    // Two pictures written in turns, a small file and a live one between their parts:
    //   A1 | B1 | A2 | live | C | B2
    // A starts first, B's first cluster splits A, C's first cluster splits B.
    const QByteArray a = SampleFiles::make("jpg", sizeA, 1);
    const QByteArray b = SampleFiles::make("jpg", sizeB, 50);
    QVERIFY(a.size() > 2048 && b.size() > 1024);
    const QByteArray c = randomBytes(700, 8);
    const QByteArray live = randomBytes(512, 9);
    const int clustersA = int((a.size() + 511) / 512);
    // A's clusters are split in half around B's first cluster; an odd count puts the extra cluster
    // in A2.
    const int a1 = clustersA / 2;
    int next = 2;
    const int startA = next;
    next += a1;
    const int startB = next;
    next += 1;
    const int startA2 = next;
    next += clustersA - a1;
    // The live file takes exactly one cluster, right after A2.
    const int liveAt = next++;
    const int startC = next;
    // C's 700 bytes need two clusters.
    next += 2;
    const int startB2 = next;
    auto put = [&](int cluster, const QByteArray& bytes) {
        image.replace(int(g.dataOffset + qint64(cluster - 2) * 512), bytes.size(), bytes);
    };
    put(startA, a.left(a1 * 512));
    put(startA2, a.mid(a1 * 512));
    put(startB, b.left(512));
    put(startB2, b.mid(512));
    put(startC, c);
    put(liveAt, live);
    // Only the live cluster is marked in the FAT, as end of chain in every copy; every deleted
    // chain reads as free.
    for (int f = 0; f < g.fats; ++f) {
        const int at = int(g.fatOffset + f * g.fatBytes + liveAt * 2);
        image[at] = char(0xFF);
        image[at + 1] = char(0xFF);
    }
    QByteArray root = shortEntry("NEIGHBOURS ", 0x08, 0, 0);
    root += shortEntry("LIVE    BIN", 0x20, quint16(liveAt), quint32(live.size()));
    const QList<QPair<QByteArray, QPair<int, int>>> gone = {{"ALPHA   JPG", {startA, a.size()}},
                                                            {"BRAVO   JPG", {startB, b.size()}},
                                                            {"CHARLIE BIN", {startC, c.size()}}};
    for (const auto& e : gone) {
        QByteArray entry = shortEntry(e.first, 0x20, quint16(e.second.first), quint32(e.second.second));
        entry[0] = char(0xE5);
        root += entry;
    }
    image.replace(int(g.rootOffset), root.size(), root);
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(image), qint64(image.size()));
    file.close();

    RecoveryLib lib(ScanCollector::noDevices(dir.path()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scanImage(&lib, path, &scanner));
    const auto hashes = scan.hashes(scanner);
    // Each deleted file must come back whole under its 0xE5-marked name.
    QCOMPARE(hashes.value("/_LPHA.JPG"), DiskImageBuilder::sha256(a));
    QCOMPARE(hashes.value("/_RAVO.JPG"), DiskImageBuilder::sha256(b));
    QCOMPARE(hashes.value("/_HARLIE.BIN"), DiskImageBuilder::sha256(c));
    // Every found path ending in .JPG must be reported as verified, not just recovered.
    for (const auto& f : scan.files)
        if (f.path.endsWith(".JPG"))
            QCOMPARE(f.file->GetStatus(), kFileVerified);
}

QTEST_GUILESS_MAIN(TestFatFragments)
#include "tst_FatFragments.moc"
