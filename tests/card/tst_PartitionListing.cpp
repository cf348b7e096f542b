/*
 * Tests ListCardPartitions and FileSystemName against a FakeRecoveryLib. Each case adds scripted
 * partitions, and fillTable writes them in order into a zeroed table. The listing returns newly
 * allocated DiskPartitionNode rows, which the test frees with qDeleteAll. The cases pin which
 * partitions are offered, the name, type and size text of each row, and the table index each row
 * keeps. They also check how the walk ends, at a null entry or at a label with no terminator.
 */
#include "card/DiskPartitionNode.h"
#include "card/PartitionListing.h"
#include "tests/card/FakeRecoveryLib.h"

#include <QtTest>

using namespace quorvane::card;

// Lets FakePartitionScript be used as a QTest data column.
Q_DECLARE_METATYPE(FakePartitionScript)

class tst_PartitionListing : public QObject {
    Q_OBJECT
  private slots:
    void fileSystemNames_data();
    void fileSystemNames();
    void filter_data();
    void filter();
    void rowsKeepTheirTableIndex();
    void listingEndsAtFirstNullEntry();
    void labelWithoutNulIsBounded();
};

void tst_PartitionListing::fileSystemNames_data() {
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("FAT16") << 6u << "FAT16 (MS-DOS)";
    // Names are compared exactly, so the trailing blank is part of the expected text.
    QTest::newRow("NTFS keeps its blank") << 7u << "NTFS ";
    QTest::newRow("FAT32") << 11u << "FAT32 (MS-DOS)";
    QTest::newRow("exFAT") << 176u << "EXFAT";
    QTest::newRow("unknown") << 218u << "UnKnown";
    QTest::newRow("unallocated") << 219u << "UnAllocate";
    // Codes without a name, such as 12 and 0, give an empty string rather than a placeholder.
    QTest::newRow("outside the table") << 12u << "";
    QTest::newRow("zero") << 0u << "";
}

void tst_PartitionListing::fileSystemNames() {
    QFETCH(uint, code);
    QFETCH(QString, name);
    QCOMPARE(FileSystemName(code), name);
}

void tst_PartitionListing::filter_data() {
    QTest::addColumn<FakePartitionScript>("script");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sizeText");
    // The base case has 7744512 sectors and 3965190144 bytes (7744512 × 512) and is not in use;
    // each later row copies it and changes one field.
    const FakePartitionScript card{kKindRemovable, kFsFat32,      QStringLiteral("BB CARD"),
                                   7744512,        3965190144ull, false};
    // 3965190144 / 1073741824 is about 3.693, which shows as 3.69 GB.
    QTest::newRow("removable card") << card << true << "BB CARD"
                                    << "FAT32 (MS-DOS)"
                                    << "3.69 GB";
    FakePartitionScript s = card;
    s.kind = kKindImage;
    s.fileSystem = kFsExfat;
    s.size = 1048576;
    QTest::newRow("disk image") << s << true << "BB CARD"
                                << "EXFAT"
                                << "1.00 MB";
    s = card;
    s.kind = kKindFixed;
    // Only the removable and image kinds are offered, so fixed disks and kind 0 produce no row.
    QTest::newRow("fixed disk skipped") << s << false << ""
                                        << ""
                                        << "";
    s = card;
    s.kind = 0;
    QTest::newRow("kind 0 skipped") << s << false << ""
                                    << ""
                                    << "";
    s = card;
    // A partition marked in use is skipped even when every other field qualifies.
    s.inUse = true;
    QTest::newRow("in use skipped") << s << false << ""
                                    << ""
                                    << "";
    s = card;
    s.fileSystem = kFsUnallocated;
    QTest::newRow("unallocated skipped") << s << false << ""
                                         << ""
                                         << "";
    s = card;
    s.fileSystem = 1;
    QTest::newRow("code 1 skipped") << s << false << ""
                                    << ""
                                    << "";
    s = card;
    // Zero and negative sector counts are both rejected, so the listing requires a positive count.
    s.sectorCount = 0;
    QTest::newRow("no sectors skipped") << s << false << ""
                                        << ""
                                        << "";
    s = card;
    s.sectorCount = -5;
    QTest::newRow("negative sectors skipped") << s << false << ""
                                              << ""
                                              << "";
    s = card;
    // An empty label is shown as "Untitled", while the type and size are unaffected.
    s.label.clear();
    QTest::newRow("empty label is Untitled") << s << true << "Untitled"
                                             << "FAT32 (MS-DOS)"
                                             << "3.69 GB";
    s = card;
    s.fileSystem = kFsNtfs;
    QTest::newRow("NTFS with blank") << s << true << "BB CARD"
                                     << "NTFS "
                                     << "3.69 GB";
    s = card;
    // A file-system code without a name does not exclude the partition; only its type text is
    // empty.
    s.fileSystem = 99;
    QTest::newRow("unknown code empty type") << s << true << "BB CARD"
                                             << ""
                                             << "3.69 GB";
    s = card;
    s.fileSystem = kFsUnknown;
    QTest::newRow("UnKnown listed") << s << true << "BB CARD"
                                    << "UnKnown"
                                    << "3.69 GB";
    s = card;
    // A label with characters outside Latin-1 must reach the name unchanged, and 1023 bytes stays
    // in the bytes unit.
    s.label = QString::fromUtf8("Карта \xe2\x98\x83");
    s.size = 1023;
    QTest::newRow("UTF-16 label") << s << true << QString::fromUtf8("Карта \xe2\x98\x83") << "FAT32 (MS-DOS)"
                                  << "1023 bytes";
}

void tst_PartitionListing::filter() {
    QFETCH(FakePartitionScript, script);
    QFETCH(bool, listed);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, sizeText);
    FakeRecoveryLib lib;
    lib.addPartition(script);
    // Zero-initialised, so every slot past the added partitions is null, and that null ends the
    // listing.
    IDiskPartition* table[kPartitionTableSize] = {};
    lib.fillTable(table);
    const QList<DiskPartitionNode*> nodes = ListCardPartitions(table, kPartitionTableSize);
    QCOMPARE(nodes.size(), listed ? 1 : 0);
    if (listed) {
        QCOMPARE(nodes.at(0)->name, name);
        QCOMPARE(nodes.at(0)->fileSystemName, type);
        QCOMPARE(nodes.at(0)->sizeText, sizeText);
        // The raw byte count is kept alongside the formatted text.
        QCOMPARE(nodes.at(0)->size, script.size);
        // With a single partition in slot 0, the row's libraryIndex is 0.
        QCOMPARE(nodes.at(0)->libraryIndex, 0);
    }
    qDeleteAll(nodes);
}

void tst_PartitionListing::rowsKeepTheirTableIndex() {
    FakeRecoveryLib lib;
    // Slots 0 (fixed) and 2 (unallocated) are skipped, so the two rows must carry indexes 1 and 3,
    // not their row positions 0 and 1.
    lib.addPartition({kKindFixed, kFsNtfs, QStringLiteral("system"), 100, 51200, false});
    lib.addPartition({kKindRemovable, kFsFat32, QStringLiteral("A"), 100, 51200, false});
    lib.addPartition({kKindRemovable, kFsUnallocated, QString(), 100, 51200, false});
    lib.addPartition({kKindImage, kFsFat16, QStringLiteral("B"), 100, 51200, false});
    IDiskPartition* table[kPartitionTableSize] = {};
    lib.fillTable(table);
    const QList<DiskPartitionNode*> nodes = ListCardPartitions(table, kPartitionTableSize);
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes.at(0)->name, QStringLiteral("A"));
    QCOMPARE(nodes.at(0)->libraryIndex, 1);
    QCOMPARE(nodes.at(1)->name, QStringLiteral("B"));
    QCOMPARE(nodes.at(1)->libraryIndex, 3);
    qDeleteAll(nodes);
    // A null table gives an empty list instead of being read.
    QVERIFY(ListCardPartitions(nullptr, kPartitionTableSize).isEmpty());
}

void tst_PartitionListing::listingEndsAtFirstNullEntry() {
    FakeRecoveryLib lib;
    lib.addPartition({kKindRemovable, kFsFat32, QStringLiteral("A"), 100, 51200, false});
    lib.addPartition({kKindRemovable, kFsFat32, QStringLiteral("B"), 100, 51200, false});
    IDiskPartition* table[kPartitionTableSize] = {};
    lib.fillTable(table);
    IDiskPartition* second = table[1];
    // Moving the second entry to slot 2 leaves a null in slot 1, and only "A" is listed: the walk
    // stops at the first null rather than skipping over it.
    table[1] = nullptr;
    table[2] = second; // past the end: never read
    const QList<DiskPartitionNode*> nodes = ListCardPartitions(table, kPartitionTableSize);
    QCOMPARE(nodes.size(), 1);
    qDeleteAll(nodes);
}

void tst_PartitionListing::labelWithoutNulIsBounded() {
    FakeRecoveryLib lib;
    FakePartition* p =
        lib.addPartition({kKindRemovable, kFsFat32, QString(528, QLatin1Char('L')), 100, 51200, false});
    // The fake writes a NUL after 527 units; an engine that fills all 528 must still be read safely.
    struct FullLabel final : IDiskPartition {
        // Points to the fake partition, which lib owns; kind and size queries are forwarded to it
        // unchanged.
        FakePartition* inner;
        explicit FullLabel(FakePartition* p) : inner(p) {}
        int GetKind() override { return inner->GetKind(); }
        int GetSize(uint64_t* b) override { return inner->GetSize(b); }
        // Lets the fake fill the record, then overwrites every unit of the label array, terminator
        // included. It reports success whatever the inner call returned.
        int GetInfo(PartitionInfo* info) override {
            inner->GetInfo(info);
            for (char16_t& unit : info->label)
                unit = u'L';
            return 0;
        }
    } full(p);
    // The wrapper is the only entry, and the remaining slots are null.
    IDiskPartition* table[kPartitionTableSize] = {&full};
    const QList<DiskPartitionNode*> nodes = ListCardPartitions(table, kPartitionTableSize);
    QCOMPARE(nodes.size(), 1);
    // The name holds exactly 528 units, so the listing reads no further than the end of the label
    // array.
    QCOMPARE(nodes.at(0)->name, QString(528, QLatin1Char('L')));
    qDeleteAll(nodes);
}

QTEST_APPLESS_MAIN(tst_PartitionListing)
#include "tst_PartitionListing.moc"
