// Card images built to make the engine misbehave: a boot sector that lies about the card's size,
// a GPT listing one file system many times, hundreds of deleted entries on one range, a folder
// walk that fails. Each shows its fault with a small fixture from HostileImages.
#include "recovery/DiskScanner.h"
#include "recovery/FatLayout.h"
#include "recovery/MemorySource.h"
#include "recovery/PartitionTable.h"
#include "recovery/RecoveryLib.h"
#include "recovery/TskVolume.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/HostileImages.h"
#include "tests/recovery/ScanCollector.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>

using namespace recovery;

namespace {

// Bytes in memory that remember the largest single read asked of them.
class WatchedSource final : public ByteSource {
  public:
    explicit WatchedSource(const QByteArray& bytes) : m_bytes(bytes.constData(), size_t(bytes.size())) {}
    uint64_t size() const override { return m_bytes.size(); }
    size_t readAt(uint64_t offset, void* buffer, size_t length) const override {
        largestRead = std::max<uint64_t>(largestRead, length);
        return m_bytes.readAt(offset, buffer, length);
    }
    mutable std::atomic<uint64_t> largestRead{0};

  private:
    MemorySource m_bytes;
};

} // namespace

class TestHostileCards : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void geometryIsCheckedAgainstTheRealSize();
    void fatIsReadInBoundedPieces();
    void partitionsListedOnceWhateverTheTableRepeats();
    void rangeClaimedByManyEntriesIsReportedOnce();
    void shorterClaimOnTheSameStartJoinsTheLongest();
    void failedFolderWalkIsReportedWithItsReason();

  private:
    QTemporaryDir m_dir;
};

void TestHostileCards::init() {
    QVERIFY(m_dir.isValid());
}

void TestHostileCards::geometryIsCheckedAgainstTheRealSize() {
    auto image = std::make_shared<WatchedSource>(HostileImages::claimsHugeGeometry());
    FatLayout layout;
    QVERIFY(!layout.read(*image));
    std::vector<uint32_t> fat;
    QVERIFY(!layout.readFat(*image, &fat));
    QVERIFY(fat.empty());
    // The whole scan (whatever The Sleuth Kit makes of the boot sector) reads in pieces no larger
    // than the carver's chunk, and finishes.
    std::string error;
    DiskScanner scanner(image, TskVolume::open(image, &error));
    ScanCollector sink;
    scanner.Scan(&sink);
    QVERIFY2(image->largestRead <= (4u << 20), qPrintable(QString::number(quint64(image->largestRead))));
    QCOMPARE(sink.progress.last(), 100);
}

void TestHostileCards::fatIsReadInBoundedPieces() {
    // 300 MiB of FAT32 in 512-byte clusters: a FAT of 2.3 MiB, more than one piece.
    const QString path = m_dir.filePath("big-fat.img");
    if (!DiskImageBuilder::makeFat(path, 300 * 1024, "BIGFAT", 32, 1))
        QSKIP("mkfs.fat is needed");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // A chain across the first and the last cluster, so that both ends of the FAT are read.
    FatLayout probe;
    {
        const QByteArray boot = file.read(512);
        MemorySource head(boot.constData(), size_t(boot.size()));
        QVERIFY(!probe.read(head)); // a boot sector alone holds no FAT: the geometry check says no
    }
    file.seek(0);
    const QByteArray whole = file.readAll();
    WatchedSource source(whole);
    FatLayout layout;
    QVERIFY(layout.read(source));
    QCOMPARE(layout.fatBits, 32);
    QVERIFY(layout.fatBytes > (2u << 20));
    const uint32_t last = layout.clusterCount + 1;
    QByteArray link(4, '\0');
    qToLittleEndian<quint32>(last, link.data());
    QByteArray end(4, '\0');
    qToLittleEndian<quint32>(0x0FFFFFFF, end.data());
    QByteArray patched = whole;
    patched.replace(int(layout.fatOffset + 3 * 4), 4, link);
    patched.replace(int(layout.fatOffset + quint64(last) * 4), 4, end);
    WatchedSource patchedSource(patched);
    std::vector<uint32_t> fat;
    QVERIFY(layout.readFat(patchedSource, &fat));
    QCOMPARE(fat.size(), size_t(layout.clusterCount) + 2);
    QCOMPARE(fat[3], last);
    QCOMPARE(fat[last], 0x0FFFFFFFu);
    QCOMPARE(fat[4], 0u);
    QVERIFY2(patchedSource.largestRead <= (1u << 20),
             qPrintable(QString::number(quint64(patchedSource.largestRead))));
}

void TestHostileCards::partitionsListedOnceWhateverTheTableRepeats() {
    const QString fsPath = m_dir.filePath("inner.img");
    if (!DiskImageBuilder::makeFat(fsPath, 1024, "INNER", 12))
        QSKIP("mkfs.fat is needed");
    QFile inner(fsPath);
    QVERIFY(inner.open(QIODevice::ReadOnly));
    const QByteArray disk = HostileImages::overlappingGpt(inner.readAll(), 128);
    MemorySource source(disk.constData(), size_t(disk.size()));
    const std::vector<PartitionSlice> slices = PartitionTable::read(source);
    QCOMPARE(int(slices.size()), 1);
    QCOMPARE(slices[0].offset, quint64(64 * 512));
    QCOMPARE(slices[0].length, quint64(1024 * 1024)); // the longest of the entries
    QCOMPARE(slices[0].number, 1);

    const QString diskPath = m_dir.filePath("overlapping-gpt.img");
    QVERIFY(DiskImageBuilder::writeFile(diskPath, disk));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    int added = 0;
    QCOMPARE(lib.AddDiskImage(diskPath.toUtf8().constData(), &added), 0);
    QCOMPARE(added, 1);
}

void TestHostileCards::rangeClaimedByManyEntriesIsReportedOnce() {
    QByteArray claimed;
    const QByteArray image = HostileImages::sharedClaims(m_dir.path(), 16384, 300, 10 << 20, &claimed);
    if (image.isEmpty())
        QSKIP("mkfs.fat is needed");
    const QString path = m_dir.filePath("claims.img");
    QVERIFY(DiskImageBuilder::writeFile(path, image));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scanImage(&lib, path, &scanner));
    quint64 deletedBytes = 0;
    QList<ScanCollector::Found> deleted;
    for (const auto& f : scan.files)
        if (!f.path.startsWith("/Carved/")) {
            deleted << f;
            deletedBytes += f.size;
        }
    // Written once, not 300 times (3 GB).
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deletedBytes, quint64(claimed.size()));
    QCOMPARE(ScanCollector::read(scanner, deleted[0].file), claimed);
    // Every name is still reported, beside the one the bytes are written under.
    const QString description = QString::fromUtf16(deleted[0].file->GetDescription());
    QCOMPARE(deleted[0].path, QString("/_0000000.BIN"));
    for (int i = 1; i < 300; ++i) {
        const QString name = QString("/_%1.BIN").arg(i, 7, 10, QChar('0'));
        QVERIFY2(description.contains(name), qPrintable(name));
    }
}

void TestHostileCards::shorterClaimOnTheSameStartJoinsTheLongest() {
    QByteArray claimed;
    QByteArray image = HostileImages::sharedClaims(m_dir.path(), 1000, 3, 40000, &claimed);
    if (image.isEmpty())
        QSKIP("mkfs.fat is needed");
    // The second entry claims only the first 1000 bytes; the third claims 5000 bytes starting one
    // cluster later, which is a range of its own.
    const int root = (1 + 2 * qFromLittleEndian<quint16>(image.constData() + 22)) * 512;
    qToLittleEndian<quint32>(1000, image.data() + root + 64 + 28);
    qToLittleEndian<quint16>(3, image.data() + root + 96 + 26);
    qToLittleEndian<quint32>(5000, image.data() + root + 96 + 28);
    auto source = std::make_shared<MemorySource>(image.constData(), size_t(image.size()));
    std::string error;
    DiskScanner scanner(source, TskVolume::open(source, &error));
    ScanCollector sink;
    scanner.Scan(&sink);
    QStringList deleted;
    for (const auto& f : sink.files)
        if (!f.path.startsWith("/Carved/"))
            deleted << f.path + " " + QString::number(f.size);
    deleted.sort();
    QCOMPARE(deleted, QStringList({"/_0000000.BIN 40000", "/_0000002.BIN 5000"}));
}

void TestHostileCards::failedFolderWalkIsReportedWithItsReason() {
    const QByteArray image = HostileImages::unreachableRoot(m_dir.path());
    if (image.isEmpty())
        QSKIP("mkfs.fat and mtools are needed");
    const QString path = m_dir.filePath("noroot.img");
    QVERIFY(DiskImageBuilder::writeFile(path, image));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scanImage(&lib, path, &scanner));
    // Partly done: the walk failed, the carving after it still ran to the end.
    QCOMPARE(scan.scanResult, -1);
    QCOMPARE(scan.progress.last(), 100);
    char16_t text[512] = {};
    uint32_t length = 512;
    QCOMPARE(lib.GetLastErrorText(text, &length), 0);
    const QString reason = QString::fromUtf16(text, int(length));
    QVERIFY2(reason.startsWith("Reading the folders failed: "), qPrintable(reason));
    QVERIFY2(reason.contains("cluster"), qPrintable(reason)); // The Sleuth Kit's own words
    auto* ours = dynamic_cast<DiskScanner*>(scanner);
    QVERIFY(ours);
    QCOMPARE(int(ours->problems().size()), 1);
    QCOMPARE(QString::fromStdString(ours->problems()[0]), reason);
}

QTEST_GUILESS_MAIN(TestHostileCards)
#include "tst_HostileCards.moc"
