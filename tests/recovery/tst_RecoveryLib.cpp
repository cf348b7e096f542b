// The engine through the interfaces the program uses: partition listing (images, devices),
// deleted-file scans with names and bytes, type filter, stop, bad input.
#include "card/RecoveryInterfaces.h"
#include "recovery/RecoveryLib.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/SampleFiles.h"
#include "tests/recovery/ScanCollector.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace recovery;

namespace {

// Seeded, so the same seed gives the same bytes and a rerun builds the same images.
QByteArray randomBytes(int n, quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char(rng.bounded(256));
    return out;
}

// The found partitions and their info, index for index.
struct Partitions {
    std::vector<IDiskPartition*> list;
    std::vector<PartitionInfo> info;
};

// Takes entries up to the first null slot or the end of the table, and asks each one for its info.
Partitions partitionsOf(IRecoveryLib* lib) {
    IDiskPartition* table[kPartitionTableSize];
    for (auto& p : table)
        p = reinterpret_cast<IDiskPartition*>(0x1); // the library must write the closing null itself
    int count = -1;
    lib->GetPartitionList(table, &count);
    Partitions out;
    for (int i = 0; i < kPartitionTableSize && table[i]; ++i) {
        PartitionInfo info{};
        table[i]->GetInfo(&info);
        out.list.push_back(table[i]);
        out.info.push_back(info);
    }
    return out;
}

// Reads the label up to its terminating zero.
QString label(const PartitionInfo& info) {
    return QString::fromUtf16(info.label);
}

// One 16-byte MBR partition entry: the type at byte 4, then the first sector at 8 and the sector
// count at 12, both little-endian. The other bytes stay zero. Example: a start of 2048 becomes the
// bytes 00 08 00 00.
QByteArray mbrEntry(quint8 type, quint32 start, quint32 sectors) {
    QByteArray e(16, '\0');
    e[4] = char(type);
    for (int i = 0; i < 4; ++i) {
        e[8 + i] = char((start >> (8 * i)) & 0xFF);
        e[12 + i] = char((sectors >> (8 * i)) & 0xFF);
    }
    return e;
}

// A 512-byte boot record with the entries from byte 446, 16 bytes apart, and the 55 AA signature
// in its last two bytes.
QByteArray bootRecord(const QList<QByteArray>& entries) {
    QByteArray sector(512, '\0');
    for (int i = 0; i < entries.size(); ++i)
        sector.replace(446 + i * 16, 16, entries[i]);
    sector[510] = char(0x55);
    sector[511] = char(0xAA);
    return sector;
}

// Returns empty bytes when the file cannot be opened.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRecoveryLib : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void listsImagesNamedInEnvironment();
    void listsMachineBlockDevices();
    void ntfsImageIsListedAndScanned();
    void partitionedImageGivesOneEntryPerPartition();
    void gptImageGivesItsPartitions();
    void loopingExtendedChainEnds();
    void deletedFilesComeBackWithNamesAndBytes_data();
    void deletedFilesComeBackWithNamesAndBytes();
    void exfatSampleDeletedFiles();
    void exfatEntryOnLiveClustersIsNotReported_data();
    void exfatEntryOnLiveClustersIsNotReported();
    void typeFilterLimitsWhatIsReported();
    void stopEndsTheScan();
    void badImagesFailCleanly_data();
    void badImagesFailCleanly();
    void readsStayInsideTheFile();
    void getPathFitsTheBuffer();

  private:
    // Created with the test object and shared by every test function, so its files stay there from
    // one test to the next.
    QTemporaryDir m_dir;
};

// Runs before each test function and skips it when the FAT tools are missing.
void TestRecoveryLib::init() {
    QVERIFY(m_dir.isValid());
    if (!DiskImageBuilder::haveTool("mkfs.fat") || !DiskImageBuilder::haveTool("mcopy"))
        QSKIP("dosfstools and mtools are needed");
}

void TestRecoveryLib::listsImagesNamedInEnvironment() {
    const QString fat16 = m_dir.filePath("card16.img");
    const QString fat32 = m_dir.filePath("card32.img");
    const QString exfat = m_dir.filePath("exfat.img");
    QVERIFY(DiskImageBuilder::makeFat(fat16, 16384, "CARD16", 16));
    QVERIFY(DiskImageBuilder::makeFat(fat32, 40960, "CARD32", 32, 1));
    QVERIFY(DiskImageBuilder::makeExfat(exfat, 8 << 20, "ExCard"));
    // A colon-separated list with an empty entry between the FAT32 and exFAT paths, and a path
    // that does not exist at the end.
    qputenv("QUORVANE_DISK_IMAGES",
            QString("%1:%2::%3:%4").arg(fat16, fat32, exfat, m_dir.filePath("missing.img")).toLocal8Bit());
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    const Partitions p = partitionsOf(&lib);
    // Unset straight away so that later tests do not see these images.
    qunsetenv("QUORVANE_DISK_IMAGES");
    // Three entries: the empty entry adds nothing and the missing file is left out.
    QCOMPARE(int(p.list.size()), 3);
    const QStringList labels{"CARD16", "CARD32", "ExCard"};
    const QList<uint32_t> codes{kFsFat16, kFsFat32, kFsExfat};
    // The makeFat sizes are in KiB. For example, 16384 KiB is 16 MiB, which is 32768 sectors of
    // 512 bytes.
    const QList<qint64> sizes{16384 * 1024LL, 40960 * 1024LL, 8LL << 20};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(p.list[size_t(i)]->GetKind(), kKindImage);
        QCOMPARE(label(p.info[size_t(i)]), labels[i]);
        QCOMPARE(p.info[size_t(i)].fileSystem, codes[i]);
        QCOMPARE(p.info[size_t(i)].sectorCount, sizes[i] / 512);
        QCOMPARE(int(p.info[size_t(i)].inUse), 0);
        uint64_t bytes = 0;
        // GetSize returns 0 on success and gives the size in bytes.
        QCOMPARE(p.list[size_t(i)]->GetSize(&bytes), 0);
        QCOMPARE(qint64(bytes), sizes[i]);
    }
    // The missing image is reported, not listed.
    char16_t text[300] = {};
    uint32_t length = 300;
    // Returns 0 and the last error, which names the image that could not be added.
    QCOMPARE(lib.GetLastErrorText(text, &length), 0);
    QVERIFY2(QString::fromUtf16(text).contains("missing.img"), qPrintable(QString::fromUtf16(text)));
}

void TestRecoveryLib::listsMachineBlockDevices() {
    // A made-up /sys: a built-in SD reader (not "removable"), a system disk, a USB stick.
    const QString root = m_dir.filePath("fake");
    const QString devices = root + "/devices";
    const QString block = root + "/class/block";
    QVERIFY(QDir().mkpath(block));
    QVERIFY(QDir().mkpath(root + "/udev"));
    // Makes one device folder with dev as major:minor, size in 512-byte sectors, an optional
    // partition marker and an optional removable flag. It then links the folder into class/block
    // under its last path part, as sysfs lays it out.
    auto device = [&](const QString& path, const QString& devNumber, qint64 sectors, bool partition,
                      const QString& removable) {
        QVERIFY(QDir().mkpath(devices + "/" + path));
        QVERIFY(DiskImageBuilder::writeFile(devices + "/" + path + "/dev", devNumber.toUtf8() + "\n"));
        QVERIFY(
            DiskImageBuilder::writeFile(devices + "/" + path + "/size", QByteArray::number(sectors) + "\n"));
        if (partition)
            QVERIFY(DiskImageBuilder::writeFile(devices + "/" + path + "/partition", "1\n"));
        if (!removable.isEmpty())
            QVERIFY(
                DiskImageBuilder::writeFile(devices + "/" + path + "/removable", removable.toUtf8() + "\n"));
        QVERIFY(QFile::link(devices + "/" + path, block + "/" + QFileInfo(path).fileName()));
    };
    // The reader says removable 0, yet its partition is expected below as removable.
    device("mmc0/mmcblk0", "179:0", 30000000, false, "0");
    device("mmc0/mmcblk0/mmcblk0p1", "179:1", 29990000, true, "");
    device("mmc0/mmcblk0boot0", "179:8", 8192, false, "0");
    device("pci0/sda", "8:0", 500000000, false, "0");
    device("pci0/sda/sda1", "8:1", 400000000, true, "");
    device("pci0/sda/sda2", "8:2", 90000000, true, "");
    device("pci0/usb1/1-1/sdb", "8:16", 4000000, false, "1");
    device("pci0/usb1/1-1/sdb/sdb1", "8:17", 3990000, true, "");
    device("virtual/loop0", "7:0", 1000, false, "0");
    // udev data files are named b followed by major:minor. ID_FS_LABEL_ENC holds the label with
    // \x20 for a space, and the expected label "MY CARD" comes from it rather than from
    // ID_FS_LABEL.
    QVERIFY(DiskImageBuilder::writeFile(root + "/udev/b179:1",
                                        "E:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT32\nE:ID_FS_LABEL=MY_CARD\n"
                                        "E:ID_FS_LABEL_ENC=MY\\x20CARD\n"));
    QVERIFY(DiskImageBuilder::writeFile(root + "/udev/b8:17", "E:ID_FS_TYPE=exfat\nE:ID_FS_LABEL=STICK\n"));
    QVERIFY(DiskImageBuilder::writeFile(root + "/udev/b8:2", "E:ID_FS_TYPE=ntfs\nE:ID_FS_LABEL=Data\n"));
    // sda1 is mounted read-write at /, and sdb1 read-only at /media/stick.
    QVERIFY(DiskImageBuilder::writeFile(root + "/mountinfo",
                                        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                        "40 22 8:17 / /media/stick ro,nosuid - exfat /dev/sdb1 ro\n"));
    // Every path the lister reads points into the made-up tree. No swaps file or dev folder is
    // written there.
    BlockDeviceRoots roots;
    roots.sysClassBlock = block.toStdString();
    roots.udevData = (root + "/udev").toStdString();
    roots.mountInfo = (root + "/mountinfo").toStdString();
    roots.swaps = (root + "/swaps").toStdString();
    roots.dev = (root + "/dev").toStdString();
    // Each description carries a device path, and the map below keys it by the last part of that
    // path.
    const auto list = BlockDeviceList::list(roots);
    QMap<QString, EnginePartition::Description> byName;
    for (const auto& d : list)
        byName.insert(QFileInfo(QString::fromStdString(d.path)).fileName(), d);
    // Only partitions come back. The whole disks, the mmcblk0 boot area and loop0 are absent. QMap
    // keys are sorted, so the order is fixed.
    QCOMPARE(QStringList(byName.keys()), (QStringList{"mmcblk0p1", "sda1", "sda2", "sdb1"}));
    QCOMPARE(byName["mmcblk0p1"].kind, kKindRemovable);
    // FAT32 can only come from ID_FS_VERSION, since ID_FS_TYPE says vfat.
    QCOMPARE(byName["mmcblk0p1"].fileSystem, kFsFat32);
    QCOMPARE(QString::fromStdU16String(byName["mmcblk0p1"].label), QString("MY CARD"));
    // The length is the sysfs size in 512-byte sectors times 512.
    QCOMPARE(byName["mmcblk0p1"].length, quint64(29990000) * 512);
    QCOMPARE(byName["sda1"].kind, kKindFixed);
    // Mounted read-write, so it counts as in use.
    QVERIFY(byName["sda1"].inUse);
    QCOMPARE(byName["sda2"].kind, kKindFixed);
    QCOMPARE(byName["sda2"].fileSystem, kFsNtfs);
    QCOMPARE(byName["sdb1"].kind, kKindRemovable);
    QCOMPARE(byName["sdb1"].fileSystem, kFsExfat);
    QVERIFY(!byName["sdb1"].inUse); // mounted read-only: still offered
}

void TestRecoveryLib::ntfsImageIsListedAndScanned() {
    if (!DiskImageBuilder::haveTool("mkntfs"))
        QSKIP("mkntfs (ntfs-3g) is needed");
    const QString image = m_dir.filePath("ntfs.img");
    // An empty file grown to 16 MiB for mkntfs to format. -F lets mkntfs work on a plain file
    // rather than a device.
    QVERIFY(DiskImageBuilder::writeFile(image, QByteArray()));
    QVERIFY(QFile(image).resize(16 << 20));
    QVERIFY(DiskImageBuilder::run("mkntfs", {"-q", "-F", "-f", "-L", "NtfsCard", image}));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    // A null pointer for the added count is accepted.
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), nullptr), 0);
    const Partitions p = partitionsOf(&lib);
    QCOMPARE(p.info[0].fileSystem, kFsNtfs);
    QCOMPARE(label(p.info[0]), QString("NtfsCard"));
    // A fresh volume holds no deleted file; its system files are not reported.
    ScanCollector scan;
    QVERIFY(scan.scan(&lib, p.list[0]));
    QCOMPARE(scan.paths(), QStringList());
    // Progress ends at 100 even when nothing is found.
    QCOMPARE(scan.progress.last(), 100);
}

void TestRecoveryLib::partitionedImageGivesOneEntryPerPartition() {
    // MBR: a FAT16 primary at 1 MiB, an extended partition holding one logical FAT12 partition.
    const QString p1 = m_dir.filePath("p1.img");
    const QString p2 = m_dir.filePath("p2.img");
    QVERIFY(DiskImageBuilder::makeFat(p1, 8192, "FIRST", 16));
    QVERIFY(DiskImageBuilder::makeFat(p2, 2048, "LOGICAL", 12));
    const QByteArray secret = randomBytes(7000, 5);
    QVERIFY(DiskImageBuilder::writeFile(m_dir.filePath("secret.bin"), secret));
    QVERIFY(DiskImageBuilder::copyIn(p2, {m_dir.filePath("secret.bin")}, "::/"));
    QVERIFY(DiskImageBuilder::remove(p2, {"::/secret.bin"}));
    // 1 MiB is 2048 sectors, and 8192 KiB is 16384 sectors. The extended partition starts right
    // after the first one, at sector 18432, and spans its record's 2048 sectors plus the logical
    // partition's 4096.
    const quint32 p1Start = 2048, p1Sectors = 8192 * 2;
    const quint32 extStart = p1Start + p1Sectors, logicalSectors = 2048 * 2;
    QByteArray disk =
        bootRecord({mbrEntry(0x06, p1Start, p1Sectors), mbrEntry(0x05, extStart, 2048 + logicalSectors)});
    // Zeros up to sector 2048, where the first partition begins.
    disk.append(QByteArray(int(p1Start) * 512 - disk.size(), '\0'));
    disk.append(fileBytes(p1));
    // The extended boot record sits at sector 18432. Its entry's start of 2048 counts from this
    // record, so the logical partition begins at sector 20480.
    disk.append(bootRecord({mbrEntry(0x01, 2048, logicalSectors)}));
    // 2047 zero sectors after the record bring the data to 18432 + 2048.
    disk.append(QByteArray(2047 * 512, '\0'));
    disk.append(fileBytes(p2));
    const QString image = m_dir.filePath("disk.img");
    QVERIFY(DiskImageBuilder::writeFile(image, disk));

    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    int added = 0;
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), &added), 0);
    // Two partitions: the primary and the logical. The extended container itself is not added.
    QCOMPARE(added, 2);
    const Partitions p = partitionsOf(&lib);
    QCOMPARE(int(p.list.size()), 2);
    QCOMPARE(label(p.info[0]), QString("FIRST"));
    QCOMPARE(p.info[0].sectorCount, qint64(p1Sectors));
    QCOMPARE(label(p.info[1]), QString("LOGICAL"));
    QCOMPARE(p.info[1].fileSystem, kFsFat16); // FAT12 is shown with the FAT16 name
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scan(&lib, p.list[1], {}, &scanner));
    // secret.bin comes back without its first letter, like a bare 8.3 name.
    QCOMPARE(scan.paths(), QStringList{"/_ecret.bin"});
    // The bytes read through the scanner hash the same as the deleted file.
    QCOMPARE(scan.hashes(scanner).value("/_ecret.bin"), DiskImageBuilder::sha256(secret));
}

void TestRecoveryLib::gptImageGivesItsPartitions() {
    const QString fs = m_dir.filePath("gptfs.img");
    QVERIFY(DiskImageBuilder::makeFat(fs, 4096, "INGPT", 16));
    // One protective entry covering the disk, as a GPT disk carries in its MBR.
    QByteArray disk = bootRecord({mbrEntry(0xEE, 1, 0xFFFFFFFF)});
    // The GPT header at sector 1. Only the signature and the three fields below are filled in.
    QByteArray header(512, '\0');
    header.replace(0, 8, "EFI PART");
    auto put32 = [](QByteArray* b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            (*b)[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(&header, 72, 2);   // entries at LBA 2
    put32(&header, 80, 128); // 128 entries
    put32(&header, 84, 128); // of 128 bytes
    disk.append(header);
    // 128 entries of 128 bytes each, 16384 bytes or 32 sectors, starting at sector 2.
    QByteArray entries(128 * 128, '\0');
    entries[0] = char(0xA2); // any non-zero type
    // Entry 0 gets its first sector at 32 and its last sector at 40.
    put32(&entries, 32, 2048);
    // The last sector is inclusive: 2048 to 10239 is 8192 sectors, the size of the 4096 KiB file
    // system.
    put32(&entries, 40, 2048 + 8192 - 1);
    disk.append(entries);
    // Padding up to sector 2048, where the partition starts.
    disk.append(QByteArray(2048 * 512 - disk.size(), '\0'));
    disk.append(fileBytes(fs));
    const QString image = m_dir.filePath("gpt.img");
    QVERIFY(DiskImageBuilder::writeFile(image, disk));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    int added = 0;
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), &added), 0);
    QCOMPARE(added, 1);
    const Partitions p = partitionsOf(&lib);
    QCOMPARE(label(p.info[0]), QString("INGPT"));
    QCOMPARE(p.info[0].sectorCount, qint64(8192));
    QCOMPARE(p.info[0].fileSystem, kFsFat16);
}

void TestRecoveryLib::loopingExtendedChainEnds() {
    // The second extended boot record links to itself.
    QByteArray disk = bootRecord({mbrEntry(0x05, 2048, 20000)});
    disk.append(QByteArray(2047 * 512, '\0'));
    // The first extended record, at sector 2048: a logical partition of 60 sectors, and a link to
    // the next record 100 sectors into the extended partition, at sector 2148.
    disk.append(bootRecord({mbrEntry(0x01, 16, 60), mbrEntry(0x05, 100, 200)}));
    // 99 zero sectors after the record at 2048 put the next record at 2148.
    disk.append(QByteArray(99 * 512, '\0'));
    // The record at 2148 links to 100 again, which is itself. The walk has to end there rather
    // than add its 50-sector partition over and over.
    disk.append(bootRecord({mbrEntry(0x01, 16, 50), mbrEntry(0x05, 100, 200)}));
    disk.append(QByteArray(20000 * 512, '\0'));
    const QString image = m_dir.filePath("loop.img");
    QVERIFY(DiskImageBuilder::writeFile(image, disk));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    int added = 0;
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), &added), 0);
    QCOMPARE(added, 2); // each logical partition once
    const Partitions p = partitionsOf(&lib);
    // The logical partitions come in chain order: 60 sectors, then 50.
    QCOMPARE(p.info[0].sectorCount, qint64(60));
    QCOMPARE(p.info[1].sectorCount, qint64(50));
}

void TestRecoveryLib::deletedFilesComeBackWithNamesAndBytes_data() {
    QTest::addColumn<int>("fatBits");
    QTest::addColumn<int>("sizeKiB");
    QTest::newRow("FAT12") << 12 << 3000;
    QTest::newRow("FAT16") << 16 << 20000;
    QTest::newRow("FAT32") << 32 << 40960;
}

void TestRecoveryLib::deletedFilesComeBackWithNamesAndBytes() {
    QFETCH(int, fatBits);
    QFETCH(int, sizeKiB);
    const QString image = m_dir.filePath("card.img");
    QVERIFY(DiskImageBuilder::makeFat(image, sizeKiB, "CARD", fatBits, fatBits == 32 ? 1 : 0));
    // Long names keep their first character through deletion; a bare 8.3 name loses it.
    const QMap<QString, QByteArray> files{{"Holiday Photo 01.jpg", SampleFiles::make("jpg", 30000, 1)},
                                          {"IMG_0002.JPG", SampleFiles::make("jpg", 12000, 2)},
                                          {"notes on the card.txt", randomBytes(5000, 3)},
                                          {"song.mp3", SampleFiles::make("mp3", 40000, 4)},
                                          {"keep.txt", randomBytes(3000, 5)},
                                          {"empty.dat", QByteArray()}};
    const QString src = m_dir.filePath("src");
    QVERIFY(QDir().mkpath(src));
    for (auto it = files.begin(); it != files.end(); ++it)
        QVERIFY(DiskImageBuilder::writeFile(src + "/" + it.key(), it.value()));
    QVERIFY(DiskImageBuilder::mkdir(image, "::/DCIM"));
    QVERIFY(
        DiskImageBuilder::copyIn(image, {src + "/Holiday Photo 01.jpg", src + "/IMG_0002.JPG"}, "::/DCIM"));
    QVERIFY(DiskImageBuilder::copyIn(
        image, {src + "/notes on the card.txt", src + "/song.mp3", src + "/keep.txt", src + "/empty.dat"},
        "::/"));
    // Every file but keep.txt is deleted, so five are expected back and keep.txt must not appear.
    QVERIFY(DiskImageBuilder::remove(image, {"::/DCIM/Holiday Photo 01.jpg", "::/DCIM/IMG_0002.JPG",
                                             "::/notes on the card.txt", "::/song.mp3", "::/empty.dat"}));

    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    int added = 0;
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), &added), 0);
    QCOMPARE(added, 1);
    const Partitions p = partitionsOf(&lib);
    // FAT12 is reported as FAT16.
    QCOMPARE(p.info[0].fileSystem, fatBits == 32 ? kFsFat32 : kFsFat16);
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scan(&lib, p.list[0], {}, &scanner));
    // Maps each reported path to the name the file was copied in under, so that its original bytes
    // can be looked up.
    const QMap<QString, QString> expected{{"/DCIM/Holiday Photo 01.jpg", "Holiday Photo 01.jpg"},
                                          {"/DCIM/_MG_0002.JPG", "IMG_0002.JPG"},
                                          {"/notes on the card.txt", "notes on the card.txt"},
                                          {"/_ong.mp3", "song.mp3"},
                                          {"/_mpty.dat", "empty.dat"}};
    // The expected order is the sorted order of QMap's keys.
    QCOMPARE(scan.paths(), QStringList(expected.keys()));
    const auto hashes = scan.hashes(scanner);
    for (const auto& f : scan.files) {
        const QByteArray original = files.value(expected.value(f.path));
        // The size and the SHA-256 must match the original, which for empty.dat means zero bytes.
        QCOMPARE(f.size, quint64(original.size()));
        QCOMPARE(hashes.value(f.path), DiskImageBuilder::sha256(original));
    }
    QVERIFY(!scan.progress.isEmpty());
    QCOMPARE(scan.progress.last(), 100);
}

void TestRecoveryLib::exfatSampleDeletedFiles() {
    // shared/ stands beside the project's checkout; QUORVANE_SHARED_DIR names it elsewhere.
    const QString shared = qEnvironmentVariableIsSet("QUORVANE_SHARED_DIR")
                               ? qEnvironmentVariable("QUORVANE_SHARED_DIR")
                               : QString(QUORVANE_SOURCE_DIR) + "/../shared";
    // The test skips when the sample image is absent.
    const QString sample = shared + "/samples/card/exfat-deleted.img";
    if (!QFile::exists(sample))
        QSKIP("the exFAT sample is not beside the project");
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    int added = 0;
    QCOMPARE(lib.AddDiskImage(sample.toUtf8().constData(), &added), 0);
    const Partitions p = partitionsOf(&lib);
    QCOMPARE(p.info[0].fileSystem, kFsExfat);
    QCOMPARE(label(p.info[0]), QString("testvolumelabel"));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scan(&lib, p.list[0], {}, &scanner));
    // Content checked independently with The Sleuth Kit's icat on the same sample. The deleted
    // /testdirectory2/file1 is not among them: its one cluster (sectors 896-903) now holds the
    // live /testdirectory/300daec8-..., so all it could give back is that file's bytes.
    const QMap<QString, QPair<quint64, QByteArray>> expected{
        {"/8fd71ab132c59bf33cd7890c0acebf12.jpg",
         {41123, "68870dfaacb8c1c555972dbdef5a607fe63aeaed059e82c102db0f3f33fa2a4f"}},
        {"/testdirectory2/file2", {37, "79dd120c83328ece59b734657402b2c36dae66f57ab06f5c41f790298f57ffec"}}};
    // Only these two deleted files are expected back.
    QCOMPARE(scan.paths(), QStringList(expected.keys()));
    const auto hashes = scan.hashes(scanner);
    // The hex strings are SHA-256 values, compared with the hashes of what the scanner reads.
    for (const auto& f : scan.files) {
        QCOMPARE(f.size, expected.value(f.path).first);
        QCOMPARE(hashes.value(f.path), expected.value(f.path).second);
    }
}

void TestRecoveryLib::exfatEntryOnLiveClustersIsNotReported_data() {
    QTest::addColumn<bool>("onLiveCluster");
    QTest::newRow("spacer over the live root directory") << true;
    QTest::newRow("deleted file in a free cluster") << false;
}

void TestRecoveryLib::exfatEntryOnLiveClustersIsNotReported() {
    QFETCH(bool, onLiveCluster);
    const QString image = m_dir.filePath("spacer.img");
    if (!DiskImageBuilder::makeExfat(image, 8 << 20, "SPACER"))
        QSKIP("exfatprogs is needed");
    // The image is read whole, edited in memory, and written back over itself before the scan.
    QFile file(image);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const auto le32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    // Boot sector fields at their exFAT offsets: the two shift counts at 108 and 109, the cluster
    // heap start in sectors at 88, the cluster count at 92 and the root cluster at 96.
    const int sectorShift = quint8(bytes[108]);
    // Example: shifts of 9 and 3 give 4096-byte clusters.
    const qint64 clusterBytes = qint64(1) << (sectorShift + quint8(bytes[109]));
    const qint64 heap = qint64(le32(88)) << sectorShift;
    const quint32 clusterCount = le32(92);
    const quint32 rootCluster = le32(96);
    // Cluster numbers start at 2, so cluster n lies n - 2 clusters into the heap.
    const qint64 root = heap + (rootCluster - 2) * clusterBytes;
    // The entry's cluster: the root directory's own, or the last cluster of the heap, still free.
    const quint32 cluster = onLiveCluster ? rootCluster : clusterCount + 1;
    const QByteArray content = randomBytes(int(clusterBytes), 21);
    // Only the free cluster gets the random content. In the live case the root directory's bytes
    // stay as they are.
    if (!onLiveCluster)
        bytes.replace(int(heap + (cluster - 2) * clusterBytes), content.size(), content);
    // A deleted entry set: file, stream extension (contiguous, no FAT chain), one name entry.
    const QString name = "SPACER.MP4";
    // Three 32-byte entries.
    QByteArray set(96, '\0');
    set[0] = char(0x85);
    // Two secondary entries follow the file entry: the stream extension and one name entry.
    set[1] = 2;
    set[4] = 0x20;
    // Created, modified and accessed at the same plausible time: The Sleuth Kit ignores entries
    // with impossible dates.
    for (int at : {8, 12, 16})
        qToLittleEndian<quint32>(0x4F2131F9, set.data() + at);
    // The stream extension entry starts at byte 32.
    set[32] = char(0xC0);
    set[33] = 0x03; // allocation possible, no FAT chain
    // The name length in characters.
    set[35] = char(name.size());
    // The name hash takes each upcased UTF-16 unit as its low byte, then its high byte. At each
    // byte it rotates the 16-bit value right by one and adds the byte.
    quint16 hash = 0;
    for (const QChar ch : name)
        for (const quint8 b : {quint8(ch.toUpper().unicode() & 0xFF), quint8(ch.toUpper().unicode() >> 8)})
            hash = quint16(((hash & 1) ? 0x8000 : 0) + (hash >> 1) + b);
    qToLittleEndian<quint16>(hash, set.data() + 36);
    // The valid data length and the data length are both one cluster. The first cluster is stored
    // at 52.
    qToLittleEndian<quint64>(quint64(clusterBytes), set.data() + 40);
    qToLittleEndian<quint32>(cluster, set.data() + 52);
    qToLittleEndian<quint64>(quint64(clusterBytes), set.data() + 56);
    // The name entry starts at byte 64, and its characters begin two bytes into it.
    set[64] = char(0xC1);
    for (int k = 0; k < name.size(); ++k)
        qToLittleEndian<quint16>(name[k].unicode(), set.data() + 66 + 2 * k);
    // The set checksum covers all 96 bytes except 2 and 3, where it is stored. It is computed
    // while the in-use bits are still set.
    quint16 sum = 0;
    for (int k = 0; k < set.size(); ++k)
        if (k != 2 && k != 3)
            sum = quint16(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + quint8(set[k]));
    qToLittleEndian<quint16>(sum, set.data() + 2);
    // Deleted: the in-use bit of each entry type cleared.
    for (int k = 0; k < 3; ++k)
        set[k * 32] = char(quint8(set[k * 32]) & 0x7F);
    // Finds the first root directory slot whose type byte is zero, the end of the used entries,
    // and places the set there.
    int slot = 0;
    while (bytes.at(int(root + slot * 32)) != char(0))
        ++slot;
    bytes.replace(int(root + slot * 32), set.size(), set);
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();

    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    // Scans with only mp4 allowed.
    QVERIFY(scan.scanImage(&lib, image, &scanner, {"mp4"}));
    const auto hashes = scan.hashes(scanner);
    if (onLiveCluster) {
        // The failure message lists every path found.
        QVERIFY2(!hashes.contains("/" + name), qPrintable(scan.paths().join(", ")));
    } else {
        // From a free cluster, the file comes back with exactly the content written there.
        QCOMPARE(hashes.value("/" + name), DiskImageBuilder::sha256(content));
    }
}

void TestRecoveryLib::typeFilterLimitsWhatIsReported() {
    const QString image = m_dir.filePath("types.img");
    QVERIFY(DiskImageBuilder::makeFat(image, 4096, "TYPES", 16));
    const QString src = m_dir.filePath("types");
    QVERIFY(QDir().mkpath(src));
    QVERIFY(DiskImageBuilder::writeFile(src + "/a.jpeg", SampleFiles::make("jpg", 5000, 7)));
    QVERIFY(DiskImageBuilder::writeFile(src + "/b.TIFF", SampleFiles::make("tif", 5000, 8)));
    QVERIFY(DiskImageBuilder::writeFile(src + "/c.txt", randomBytes(2000, 9)));
    QVERIFY(DiskImageBuilder::copyIn(image, {src + "/a.jpeg", src + "/b.TIFF", src + "/c.txt"}, "::/"));
    QVERIFY(DiskImageBuilder::remove(image, {"::/a.jpeg", "::/b.TIFF", "::/c.txt"}));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    // A null pointer for the added count is accepted.
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), nullptr), 0);
    const Partitions p = partitionsOf(&lib);
    // The program hands over "jpg" and the combined form "TIF"; other spellings of them count.
    ScanCollector scan;
    QVERIFY(scan.scan(&lib, p.list[0], {"jpg", "TIF"}));
    // c.txt is filtered out, while a.jpeg counts as jpg and b.TIFF as TIF.
    QCOMPARE(scan.paths(), (QStringList{"/a.jpeg", "/b.TIFF"}));
}

void TestRecoveryLib::stopEndsTheScan() {
    const QString image = m_dir.filePath("stop.img");
    QVERIFY(DiskImageBuilder::makeFat(image, 8192, "STOP", 16));
    const QString src = m_dir.filePath("stop");
    QVERIFY(QDir().mkpath(src));
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names << src + QString("/F%1.BIN").arg(i);
        QVERIFY(DiskImageBuilder::writeFile(names.last(), randomBytes(4000, quint32(i))));
    }
    QVERIFY(DiskImageBuilder::copyIn(image, names, "::/"));
    QStringList gone;
    for (int i = 0; i < 6; ++i)
        gone << QString("::/F%1.BIN").arg(i);
    QVERIFY(DiskImageBuilder::remove(image, gone));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), nullptr), 0);
    const Partitions p = partitionsOf(&lib);
    // Two stop points on the same library, each with a fresh collector.
    for (int stopAt : {1, 3}) {
        ScanCollector scan;
        scan.stopAfterEvents = stopAt;
        // A stopped scan still counts as a successful call.
        QVERIFY(scan.scan(&lib, p.list[0]));
        // The event that met the stop request was the last one.
        QCOMPARE(scan.events, stopAt);
    }
}

// kind picks how the image is built, and opens says whether adding it succeeds. reason is the text
// the error must contain when it does not.
void TestRecoveryLib::badImagesFailCleanly_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing" << false << "Cannot open";
    QTest::newRow("empty file") << "empty" << false << "is empty";
    QTest::newRow("a folder") << "folder" << false << "neither a disk";
    QTest::newRow("garbage bytes") << "garbage" << true << "";
    QTest::newRow("FAT image cut short") << "truncated" << true << "";
    QTest::newRow("FAT boot sector with absurd geometry") << "hostile" << true << "";
    // A table whose only entry lies beyond the disk is no table: the whole image is carved.
    QTest::newRow("MBR pointing beyond the disk") << "badmbr" << true << "";
}

void TestRecoveryLib::badImagesFailCleanly() {
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QFETCH(QString, reason);
    const QString image = m_dir.filePath(kind + ".img");
    if (kind == "empty") {
        QVERIFY(DiskImageBuilder::writeFile(image, QByteArray()));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(image));
    } else if (kind == "garbage") {
        QVERIFY(DiskImageBuilder::writeFile(image, randomBytes(2 << 20, 11)));
    } else if (kind == "truncated" || kind == "hostile") {
        QVERIFY(DiskImageBuilder::makeFat(image, 40960, "CUT", 32, 1));
        const QString src = m_dir.filePath("cut");
        QVERIFY(QDir().mkpath(src));
        QStringList names;
        for (int i = 0; i < 20; ++i) {
            names << src + QString("/P%1.JPG").arg(i);
            QVERIFY(DiskImageBuilder::writeFile(names.last(), SampleFiles::make("jpg", 200000, quint32(i))));
        }
        QVERIFY(DiskImageBuilder::copyIn(image, names, "::/"));
        QStringList gone;
        for (int i = 0; i < 20; i += 2)
            gone << QString("::/P%1.JPG").arg(i);
        QVERIFY(DiskImageBuilder::remove(image, gone));
        if (kind == "truncated") {
            QFile f(image);
            // 3 MiB is 3145728 bytes, less than the pictures alone, so part of them is cut off.
            QVERIFY(f.resize(3 << 20));
        } else {
            // Sectors per cluster 128 and a FAT far larger than the disk.
            QVERIFY(DiskImageBuilder::patch(image, 13, QByteArray(1, char(128))));
            QVERIFY(DiskImageBuilder::patch(image, 36, QByteArray("\xff\xff\xff\x0f", 4)));
        }
    } else if (kind == "badmbr") {
        // Start sector 0x7FFFFFF0 lies far past the 1 MiB and 512 bytes the image holds.
        QByteArray disk = bootRecord({mbrEntry(0x0C, 0x7FFFFFF0, 100)});
        disk.append(QByteArray(1 << 20, '\0'));
        QVERIFY(DiskImageBuilder::writeFile(image, disk));
    }
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    int added = -1;
    const int result = lib.AddDiskImage(image.toUtf8().constData(), &added);
    if (!opens) {
        QVERIFY(result != 0);
        // The count comes back as 0, not the -1 it started at.
        QCOMPARE(added, 0);
        char16_t text[600] = {};
        uint32_t length = 600;
        QCOMPARE(lib.GetLastErrorText(text, &length), 0);
        QVERIFY2(QString::fromUtf16(text).contains(reason), qPrintable(QString::fromUtf16(text)));
        // length comes back as the number of UTF-16 units in the text, without its terminating
        // zero.
        QCOMPARE(int(length), QString::fromUtf16(text).size());
        return;
    }
    QCOMPARE(result, 0);
    QCOMPARE(added, 1);
    const Partitions p = partitionsOf(&lib);
    uint64_t partitionBytes = 0;
    p.list[0]->GetSize(&partitionBytes);
    // The image opens as one partition spanning the whole file.
    QCOMPARE(partitionBytes, quint64(QFileInfo(image).size()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scan(&lib, p.list[0], {}, &scanner));
    QCOMPARE(scan.progress.last(), 100);
    for (const auto& f : scan.files) {
        const QByteArray bytes = ScanCollector::read(scanner, f.file);
        // Each found file reads back no more bytes than its stated size.
        QVERIFY(quint64(bytes.size()) <= f.size);
    }
    // With no file system recognised, the partition is reported as unknown.
    if (kind == "garbage" || kind == "badmbr")
        QCOMPARE(p.info[0].fileSystem, kFsUnknown);
}

void TestRecoveryLib::readsStayInsideTheFile() {
    const QString image = m_dir.filePath("read.img");
    QVERIFY(DiskImageBuilder::makeFat(image, 4096, "READ", 16));
    // 512 KiB plus one byte, so the last byte lies past a single 524288-byte read.
    const QByteArray original = randomBytes(524289, 12);
    QVERIFY(DiskImageBuilder::writeFile(m_dir.filePath("BIG.BIN"), original));
    QVERIFY(DiskImageBuilder::copyIn(image, {m_dir.filePath("BIG.BIN")}, "::/"));
    QVERIFY(DiskImageBuilder::remove(image, {"::/BIG.BIN"}));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), nullptr), 0);
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scan(&lib, partitionsOf(&lib).list[0], {"bin"}, &scanner));
    QCOMPARE(int(scan.files.size()), 1);
    IFoundFile* file = scan.files[0].file;
    // Read in one large chunk and in 1000-byte chunks, both give the whole file.
    QCOMPARE(ScanCollector::read(scanner, file, 524288), original);
    QCOMPARE(ScanCollector::read(scanner, file, 1000), original);
    IFileReader* reader = nullptr;
    QCOMPARE(scanner->OpenFile(file, &reader), 0);
    QByteArray buffer(16, 'x');
    uint32_t got = 99;
    // 16 bytes asked for at 524280, but only 524289 - 524280 = 9 remain.
    QCOMPARE(reader->Read(buffer.data(), 16, 524280, &got), 0);
    QCOMPARE(got, 9u); // only what is left of the file
    QCOMPARE(buffer.left(9), original.right(9));
    // got is set to 99 so that the checks below see the call write 0.
    got = 99;
    reader->Read(buffer.data(), 16, 524289, &got);
    QCOMPARE(got, 0u);
    // An offset of all ones must not wrap around to the file's start.
    reader->Read(buffer.data(), 16, ~0ULL, &got);
    QCOMPARE(got, 0u);
}

void TestRecoveryLib::getPathFitsTheBuffer() {
    const QString image = m_dir.filePath("path.img");
    QVERIFY(DiskImageBuilder::makeFat(image, 4096, "PATH", 16));
    // 46 characters. With its slash that is 47, which fits a 50-unit buffer along with the zero,
    // while the full 58-unit path with the folder does not.
    const QString name = "a rather long file name for a small buffer.txt";
    QVERIFY(DiskImageBuilder::writeFile(m_dir.filePath(name), "x"));
    QVERIFY(DiskImageBuilder::mkdir(image, "::/Folder One"));
    QVERIFY(DiskImageBuilder::copyIn(image, {m_dir.filePath(name)}, "::/Folder One"));
    QVERIFY(DiskImageBuilder::remove(image, {"::/Folder One/" + name}));
    RecoveryLib lib(ScanCollector::noDevices(m_dir.path()));
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), nullptr), 0);
    ScanCollector scan;
    QVERIFY(scan.scan(&lib, partitionsOf(&lib).list[0], {"txt"}));
    QCOMPARE(int(scan.files.size()), 1);
    QCOMPARE(scan.files[0].path, "/Folder One/" + name);
    IFoundFile* file = scan.files[0].file;
    char16_t small[60];
    // Every unit starts as 0xFFFF, so writes past the stated length show.
    std::fill(std::begin(small), std::end(small), char16_t(0xFFFF));
    // A capacity of 50 units, less than the array's 60.
    uint32_t length = 50;
    QCOMPARE(file->GetPath(small, &length), 0);
    // The shortened path keeps the file name and drops the folder.
    QCOMPARE(QString::fromUtf16(small, int(length)), "/" + name); // the name survives, the folder goes
    QCOMPARE(int(small[length]), 0);
    QCOMPARE(int(small[50]), 0xFFFF); // nothing written past the buffer
    // No room at all, not even for the zero, gives an error.
    length = 0;
    QVERIFY(file->GetPath(small, &length) != 0);
}

QTEST_GUILESS_MAIN(TestRecoveryLib)
#include "tst_RecoveryLib.moc"
