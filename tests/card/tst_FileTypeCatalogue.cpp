/*
 * Checks the file-type catalogue that the card scan hands to the recovery engine, and the
 * extension tables and classifier built on it. AddRequestCatalogue is run against a fake parameter
 * object to pin the exact order of the strings it passes on. The four type tables are checked for
 * fixed sizes and no shared entries. LookupFileType is checked for case-insensitive exact
 * matching, and ClassifyFileName for how it reads the extension of a path. Each kCardKinds row
 * must sort every entry of its own table into its own kind.
 */
#include "card/CardKinds.h"
#include "card/FileTypeCatalogue.h"
#include "card/ZDQuickScanThread.h"
#include "tests/card/FakeRecoveryLib.h"

#include <QSet>
#include <QtTest>

using namespace quorvane::card;

namespace {

// Counts entries up to the terminating one whose first character is the null character. The table
// must end with such an entry, or the loop reads past its end.
int tableSize(const char* const* table) {
    int n = 0;
    while (table[n][0] != '\0')
        ++n;
    return n;
}

} // namespace

// Each private slot runs as one test. A slot ending in _data fills rows that the slot of the same
// name reads with QFETCH.
class tst_FileTypeCatalogue : public QObject {
    Q_OBJECT
  private slots:
    void catalogueReachesTheEngineInOrder();
    void combinedForms_data();
    void combinedForms();
    void tablesHaveTheirSizesAndNoSharedEntry();
    void everyRequestedExtensionIsClassifiedInItsGroup();
    void lookup_data();
    void lookup();
    void classify_data();
    void classify();
    void kindRowsSortIntoTheirOwnKind();
};

void tst_FileTypeCatalogue::catalogueReachesTheEngineInOrder() {
    FakeScanParam param;
    AddRequestCatalogue(&param);
    // 89 strings in total. The index checks below pin both the start of each group and the
    // spelled-out forms of the combined entries, such as TIF, tif and tiff at 1 to 3.
    QCOMPARE(param.types.size(), 89);
    // Group boundaries: images start, documents start after 25, audio after 50, video after 62,
    // archives after 78, e-mail after 84.
    QCOMPARE(param.types.at(0), QByteArray("jpg"));
    QCOMPARE(param.types.at(1), QByteArray("TIF"));
    QCOMPARE(param.types.at(2), QByteArray("tif"));
    QCOMPARE(param.types.at(3), QByteArray("tiff"));
    QCOMPARE(param.types.at(24), QByteArray("dwg"));
    QCOMPARE(param.types.at(25), QByteArray("doc"));
    QCOMPARE(param.types.at(31), QByteArray("HTM"));
    QCOMPARE(param.types.at(49), QByteArray("tax"));
    QCOMPARE(param.types.at(50), QByteArray("AIF"));
    QCOMPARE(param.types.at(57), QByteArray("MID"));
    QCOMPARE(param.types.at(61), QByteArray("aac"));
    QCOMPARE(param.types.at(62), QByteArray("avi"));
    QCOMPARE(param.types.at(71), QByteArray("RM"));
    QCOMPARE(param.types.at(72), QByteArray("rm"));
    QCOMPARE(param.types.at(73), QByteArray("rmvb"));
    QCOMPARE(param.types.at(77), QByteArray("mkv"));
    QCOMPARE(param.types.at(78), QByteArray("zip"));
    QCOMPARE(param.types.at(83), QByteArray("bz2"));
    QCOMPARE(param.types.at(84), QByteArray("pst"));
    QCOMPARE(param.types.at(88), QByteArray("msg"));
    // No string with a slash may reach the engine, so combined entries such as tif/tiff must be
    // split before they are added.
    for (const QByteArray& type : param.types)
        QVERIFY2(!type.contains('/'), type.constData());
    // Duplicates are handed over too: tif twice counts three related calls.
    QCOMPARE(param.types.count("tif"), 1);
    QCOMPARE(param.types.count("TIF"), 1);
    // Texts and entries are parallel lists. combinedForms reads the text at the same index as its
    // entry.
    QCOMPARE(RequestCatalogueTexts().size(), RequestCatalogueEntries().size());
    AddRequestCatalogue(nullptr); // no engine parameter object: nothing to call
}

void tst_FileTypeCatalogue::combinedForms_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::newRow("tif/tiff") << "tif/tiff"
                              << "TIF";
    QTest::newRow("htm/html") << "htm/html"
                              << "HTM";
    QTest::newRow("aif/aiff") << "aif/aiff"
                              << "AIF";
    QTest::newRow("mid/midi") << "mid/midi"
                              << "MID";
    QTest::newRow("rm/rmvb") << "rm/rmvb"
                             << "RM";
}

void tst_FileTypeCatalogue::combinedForms() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    const QStringList entries = RequestCatalogueEntries();
    const QStringList texts = RequestCatalogueTexts();
    const int at = entries.indexOf(entry);
    QVERIFY(at >= 0);
    QCOMPARE(texts.at(at), text);
    // A combined entry must appear only once. Otherwise indexOf could pair the text with the wrong
    // copy.
    QCOMPARE(entries.count(entry), 1);
}

void tst_FileTypeCatalogue::tablesHaveTheirSizesAndNoSharedEntry() {
    QCOMPARE(tableSize(kImageTypeTable), 136);
    QCOMPARE(tableSize(kAudioTypeTable), 41);
    QCOMPARE(tableSize(kDocumentTypeTable), 36);
    QCOMPARE(tableSize(kVideoTypeTable), 55);
    QSet<QByteArray> seen;
    for (const char* const* table : {kImageTypeTable, kAudioTypeTable, kDocumentTypeTable, kVideoTypeTable}) {
        for (int i = 0; table[i][0] != '\0'; ++i) {
            // Lower-casing makes the check case-insensitive, so JPG in one table and jpg in
            // another fail. Repeats inside a single table fail as well.
            const QByteArray key = QByteArray(table[i]).toLower();
            QVERIFY2(!seen.contains(key), table[i]);
            seen.insert(key);
        }
    }
}

void tst_FileTypeCatalogue::everyRequestedExtensionIsClassifiedInItsGroup() {
    const QStringList entries = RequestCatalogueEntries();
    for (int i = 0; i < entries.size(); ++i) {
        // Combined entries are skipped, since a name like x.tif/tiff is not a file name the
        // classifier could read.
        if (entries.at(i).contains(QLatin1Char('/')))
            continue;
        // Indices 25 to 49 and 78 onward keep this default. Only the image, audio and video ranges
        // override it, using entry positions rather than positions in the engine's string list.
        FoundFileKind expected = FoundFileKind::Document; // archives and e-mail are shown as documents
        if (i < 25)
            expected = FoundFileKind::Image;
        else if (i >= 50 && i < 62)
            expected = FoundFileKind::Audio;
        else if (i >= 62 && i < 78)
            expected = FoundFileKind::Video;
        QVERIFY2(ClassifyFileName(QStringLiteral("x.") + entries.at(i)) == expected,
                 qPrintable(entries.at(i)));
    }
}

void tst_FileTypeCatalogue::lookup_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("position");
    // The table column indexes the array built in lookup, in the order image, audio, document,
    // video. A match returns its position in the table and a miss returns -1. For example, jpg in
    // any case gives 61 in the image table.
    QTest::newRow("upper JPG") << 0 << QByteArray("JPG") << 61;
    QTest::newRow("lower jpg") << 0 << QByteArray("jpg") << 61;
    QTest::newRow("mixed Jpg") << 0 << QByteArray("Jpg") << 61;
    QTest::newRow("first entry") << 0 << QByteArray("3dm") << 0;
    QTest::newRow("last entry") << 0 << QByteArray("xps") << 135;
    QTest::newRow("long entry") << 0 << QByteArray("pictclipping") << 91;
    QTest::newRow("prefix is no match") << 0 << QByteArray("JP") << -1;
    QTest::newRow("longer is no match") << 0 << QByteArray("JPGX") << -1;
    QTest::newRow("empty key") << 0 << QByteArray() << -1;
    QTest::newRow("opus first of audio") << 1 << QByteArray("opus") << 0;
    // The document table also holds archive and e-mail extensions, which is why zip, bz2 and pst
    // classify as documents.
    QTest::newRow("zip as document") << 2 << QByteArray("ZIP") << 25;
    QTest::newRow("bz2 as document") << 2 << QByteArray("bz2") << 30;
    QTest::newRow("pst as document") << 2 << QByteArray("PST") << 31;
    QTest::newRow("tax as document") << 2 << QByteArray("Tax") << 24;
    QTest::newRow("ppt classified") << 2 << QByteArray("ppt") << 5;
    QTest::newRow("hyphen dvr-ms") << 3 << QByteArray("dvr-ms") << 14;
    QTest::newRow("yuv last of video") << 3 << QByteArray("YUV") << 54;
    QTest::newRow("image key not in video") << 3 << QByteArray("jpg") << -1;
    // Case folding covers only ASCII letters, so a key whose first byte is outside ASCII matches
    // nothing.
    QTest::newRow("Latin-1 letter is not ASCII case") << 0 << QByteArray("\xc9MF") << -1;
}

void tst_FileTypeCatalogue::lookup() {
    QFETCH(int, table);
    QFETCH(QByteArray, key);
    QFETCH(int, position);
    const char* const* tables[] = {kImageTypeTable, kAudioTypeTable, kDocumentTypeTable, kVideoTypeTable};
    QCOMPARE(LookupFileType(tables[table], key), position);
}

void tst_FileTypeCatalogue::classify_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::newRow("camera jpeg") << "/DCIM/100MEDIA/IMG_0001.JPG" << int(FoundFileKind::Image);
    // With no dot in the last path component, there is no extension and the kind is Other.
    QTest::newRow("no dot is other") << "/BlackBerry/README" << int(FoundFileKind::Other);
    QTest::newRow("dot only in folder") << "/music.old/track" << int(FoundFileKind::Other);
    // Backslashes also count as separators, so the dot in the folder name is ignored here too.
    QTest::newRow("dot in folder, backslashes") << "\\music.old\\track" << int(FoundFileKind::Other);
    // Only the text after the last dot counts, so b.jpg.mp3 is read as mp3.
    QTest::newRow("last dot counts") << "/a/b.jpg.mp3" << int(FoundFileKind::Audio);
    // A trailing dot leaves an empty extension, which matches no table.
    QTest::newRow("trailing dot") << "/a/b." << int(FoundFileKind::Other);
    QTest::newRow("amr voice note") << "/voicenotes/VN-1.amr" << int(FoundFileKind::Audio);
    QTest::newRow("3gp video") << "/videos/VID 0001.3GP" << int(FoundFileKind::Video);
    QTest::newRow("zip is a document") << "/x/backup.ZIP" << int(FoundFileKind::Document);
    QTest::newRow("unknown extension") << "/x/data.cod" << int(FoundFileKind::Other);
    QTest::newRow("carved") << "/Carved/00012345.png" << int(FoundFileKind::Image);
}

void tst_FileTypeCatalogue::classify() {
    QFETCH(QString, path);
    QFETCH(int, kind);
    QCOMPARE(int(ClassifyFileName(FoundFileName(path))), kind);
}

void tst_FileTypeCatalogue::kindRowsSortIntoTheirOwnKind() {
    // Each kind once, each with its own signal, and every entry of a kind's table sorts a file into
    // that kind: a row that named another kind's table or signal would misfile its files.
    QSet<int> kinds;
    for (const CardKindRow& row : kCardKinds) {
        kinds.insert(int(row.kind));
        // cardKindRow must return a reference to this same row in kCardKinds, not a copy or a
        // different row of the same kind.
        QCOMPARE(&cardKindRow(row.kind), &row);
        // No two rows may share a found signal.
        for (const CardKindRow& other : kCardKinds)
            QVERIFY(&other == &row || other.found != row.found);
        // A row without a type table is the fallback kind. A name with no extension must sort into
        // it.
        if (!row.typeTable) {
            QCOMPARE(ClassifyFileName(QStringLiteral("README")), row.kind);
            continue;
        }
        // The loop walks the table until the entry whose first character is the null character,
        // trying each extension on a minimal file name.
        for (const char* const* entry = row.typeTable; **entry; ++entry)
            QVERIFY2(ClassifyFileName(QStringLiteral("f.") + QString::fromLatin1(*entry)) == row.kind,
                     *entry);
    }
    // Exactly five distinct kinds. Together with the address check, this means no kind has two
    // rows.
    QCOMPARE(kinds.size(), 5);
}

// The tests run without an application object. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_APPLESS_MAIN(tst_FileTypeCatalogue)
#include "tst_FileTypeCatalogue.moc"
