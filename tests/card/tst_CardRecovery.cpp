/*
 * Unit tests of CardRecoverySession, ConfinedRecoveryPath and ReadFoundFileForPreview against the
 * scripted FakeRecoveryLib. Each test scripts found files through nodeFor, recovers them into a
 * temporary folder, and then checks the outcome, the counters, the chosen target, the reads the
 * fake logged and the bytes on disk. The cases cover path confinement, the 524288-byte read chunk,
 * failed opens, reads, writes and targets, numbering instead of overwriting, case twins, links,
 * the name length limit, readers that claim too much, and the preview size limit.
 */
#include "card/CardRecovery.h"
#include "card/ZDQuickScanFileNode.h"
#include "tests/card/FakeRecoveryLib.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {

// Position-dependent bytes that also change every 512 bytes, so a misplaced or repeated chunk
// cannot pass. Different seeds give different files.
QByteArray pattern(int size, int seed = 0) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 7 + (i >> 9)) & 0xff);
    return bytes;
}

// Adds the script as a scanner file and returns a node for it. The found file stays owned by
// lib.scanner.files, so nodes are used only while lib lives. The vector holds unique_ptrs, so
// adding later files does not move earlier ones.
ZDQuickScanFileNode nodeFor(FakeRecoveryLib& lib, const FakeFileScript& script) {
    lib.scanner.addFile(script);
    ZDQuickScanFileNode* made = ZDQuickScanFileNode::fromFoundFile(lib.scanner.files.back().get());
    ZDQuickScanFileNode node = *made;
    // fromFoundFile hands back a node that the caller must delete, so it is copied and freed here.
    delete made;
    return node;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

} // namespace

class tst_CardRecovery : public QObject {
    Q_OBJECT
  private slots:
    void confinement_data();
    void confinement();
    void hostilePathsStayInsideTheFolder();
    void chunkBoundary_data();
    void chunkBoundary();
    void failingReaderIsSkippedAndOthersGoOn();
    void readerThatCannotOpenLeavesNoFile();
    void flatFallbackWhenPathCannotBeCreated();
    void neitherTargetOpensSkipsTheFile();
    void writeFailureIsReported();
    void fullDiskLeavesNoFileBehind();
    void readFailureSaysRead();
    void existingFilesAreNeverOverwritten();
    void secondRunIntoTheSameFolderKeepsTheFirst();
    void namesDifferingOnlyInCaseKeepEveryFile_data();
    void namesDifferingOnlyInCaseKeepEveryFile();
    void fileNamedDotDotIsWrittenInItsFolder();
    void linkInTheFolderIsNotFollowed();
    void numberedNameStaysWithinTheNameLimit();
    void readerClaimingTooMuchIsHeldToTheRequest();
    void previewReadsWholeFileUpToTheLimit();
};

// Each row pairs a card path with what must follow the root. ".." and "." parts are dropped rather
// than applied: "/a/../../b/./c.jpg" keeps "a" and becomes "/a/b/c.jpg". Refused characters and
// ":" become "_". A path with no last name part gets the name unnamed in its folder.
void tst_CardRecovery::confinement_data() {
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("relative");
    QTest::newRow("plain") << "/DCIM/IMG_1.JPG"
                           << "/DCIM/IMG_1.JPG";
    QTest::newRow("no leading slash") << "DCIM/a.jpg"
                                      << "/DCIM/a.jpg";
    QTest::newRow("dot-dot climbs nowhere") << "/../../etc/passwd"
                                            << "/etc/passwd";
    QTest::newRow("dot-dot in the middle") << "/a/../../b/./c.jpg"
                                           << "/a/b/c.jpg";
    QTest::newRow("backslashes") << "\\..\\..\\x\\y.doc"
                                 << "/x/y.doc";
    QTest::newRow("drive prefix") << "C:\\Windows\\evil.dll"
                                  << "/C_/Windows/evil.dll";
    QTest::newRow("double slashes") << "//server//share/f"
                                    << "/server/share/f";
    QTest::newRow("control characters") << QStringLiteral("/a\tb/c\nd\x01.jpg") << "/a_b/c_d_.jpg";
    QTest::newRow("refused characters") << "/q?<>|*\".txt"
                                        << "/q______.txt";
    QTest::newRow("only dots") << "/../.."
                               << "/unnamed";
    QTest::newRow("empty") << ""
                           << "/unnamed";
    QTest::newRow("file named dot-dot stays in its folder") << "/DCIM/.."
                                                            << "/DCIM/unnamed";
    QTest::newRow("file named dot stays in its folder") << "/DCIM/."
                                                        << "/DCIM/unnamed";
    QTest::newRow("trailing separator is not a file named after its folder") << "/DCIM/"
                                                                             << "/DCIM/unnamed";
    QTest::newRow("dots inside names stay") << "/a..b/...c"
                                            << "/a..b/...c";
}

void tst_CardRecovery::confinement() {
    QFETCH(QString, reported);
    QFETCH(QString, relative);
    QCOMPARE(ConfinedRecoveryPath(QStringLiteral("/out/Quorvane"), reported),
             QStringLiteral("/out/Quorvane") + relative);
}

// Every hostile path must be written, not refused, and must land below root.
void tst_CardRecovery::hostilePathsStayInsideTheFolder() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    QVERIFY(QDir().mkpath(root));
    FakeRecoveryLib lib;
    const QStringList hostile = {QStringLiteral("/../../escape1.jpg"), QStringLiteral("..\\..\\escape2.jpg"),
                                 dir.path() + QStringLiteral("/escape3.jpg"), QStringLiteral("/..")};
    CardRecoverySession session(root);
    for (const QString& path : hostile) {
        const ZDQuickScanFileNode node = nodeFor(lib, {path, QByteArray("data")});
        QCOMPARE(session.recover(&lib.scanner, node), CardRecoverySession::Written);
        QVERIFY2(session.lastTarget().startsWith(root + QLatin1Char('/')), qPrintable(session.lastTarget()));
    }
    // The checks look beside the root and one level further out, where a climbing path would land.
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/escape1.jpg")));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/../escape1.jpg")));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/escape3.jpg")));
    QCOMPARE(readAll(root + QStringLiteral("/escape1.jpg")), QByteArray("data"));
    QCOMPARE(readAll(root + QStringLiteral("/escape2.jpg")), QByteArray("data"));
    QCOMPARE(readAll(root + dir.path() + QStringLiteral("/escape3.jpg")), QByteArray("data"));
    QCOMPARE(readAll(root + QStringLiteral("/unnamed")), QByteArray("data")); // a name of ".." only
    // The "/.." file also counts as written, so four in all.
    QCOMPARE(session.writtenCount(), 4);
}

// Reads come in chunks of 524288 bytes with a shorter last read. An empty file makes no read at
// all. For example, 524289 bytes read as 524288 and then 1.
void tst_CardRecovery::chunkBoundary_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<quint32>>("lengths");
    QTest::newRow("empty file, no read") << 0 << QList<quint32>();
    QTest::newRow("one byte") << 1 << QList<quint32>({1});
    QTest::newRow("one chunk less a byte") << 524287 << QList<quint32>({524287});
    QTest::newRow("exactly one chunk") << 524288 << QList<quint32>({524288});
    QTest::newRow("one chunk and a byte") << 524289 << QList<quint32>({524288, 1});
    QTest::newRow("three chunks") << 3 * 524288 << QList<quint32>({524288, 524288, 524288});
}

void tst_CardRecovery::chunkBoundary() {
    QFETCH(int, size);
    QFETCH(QList<quint32>, lengths);
    QTemporaryDir dir;
    FakeRecoveryLib lib;
    const QByteArray content = pattern(size);
    const ZDQuickScanFileNode node = nodeFor(lib, {QStringLiteral("/DCIM/big.jpg"), content});
    CardRecoverySession session(dir.path() + QStringLiteral("/Quorvane"));
    QCOMPARE(session.recover(&lib.scanner, node), CardRecoverySession::Written);
    QList<quint32> seen;
    quint64 expectedOffset = 0;
    // The fake logs every request, so the lengths and the back-to-back offsets show the exact
    // chunking.
    for (const FakeRead& read : lib.reads) {
        seen << read.length;
        QCOMPARE(read.offset, expectedOffset);
        expectedOffset += read.length;
    }
    QCOMPARE(seen, lengths);
    QCOMPARE(readAll(dir.path() + QStringLiteral("/Quorvane/DCIM/big.jpg")), content);
    // bytesWritten counts exactly the file's bytes.
    QCOMPARE(session.bytesWritten(), quint64(size));
}

void tst_CardRecovery::failingReaderIsSkippedAndOthersGoOn() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    FakeRecoveryLib lib;
    const QByteArray first = pattern(1000, 1);
    const QByteArray broken = pattern(600000, 2);
    const QByteArray last = pattern(2000, 3);
    FakeFileScript bad{QStringLiteral("/b.jpg"), broken};
    // The first chunk ends at 524288, within the limit. The second request starts at 524288 and
    // goes past 524298, so it fails.
    bad.failReadAt = 524288 + 10; // the second chunk fails
    const ZDQuickScanFileNode a = nodeFor(lib, {QStringLiteral("/a.jpg"), first});
    const ZDQuickScanFileNode b = nodeFor(lib, bad);
    const ZDQuickScanFileNode c = nodeFor(lib, {QStringLiteral("/c.jpg"), last});
    FakeFileScript shortSpec{QStringLiteral("/d.jpg"), QByteArray("abc")};
    // Three bytes exist but ten are announced, so the read at offset 3 gets zero bytes and the
    // file counts as a read failure.
    shortSpec.reportedSize = 10; // the engine ends the file early
    const ZDQuickScanFileNode d = nodeFor(lib, shortSpec);
    CardRecoverySession session(root);
    QCOMPARE(session.recover(&lib.scanner, a), CardRecoverySession::Written);
    QCOMPARE(session.recover(&lib.scanner, b), CardRecoverySession::ReadFailed);
    QCOMPARE(session.recover(&lib.scanner, c), CardRecoverySession::Written);
    QCOMPARE(session.recover(&lib.scanner, d), CardRecoverySession::ReadFailed);
    QCOMPARE(readAll(root + QStringLiteral("/a.jpg")), first);
    // A read failure keeps the whole chunks already written. Here that is exactly the first 524288
    // bytes.
    QCOMPARE(readAll(root + QStringLiteral("/b.jpg")), broken.left(524288)); // what was read stays
    QCOMPARE(readAll(root + QStringLiteral("/c.jpg")), last);
    QCOMPARE(readAll(root + QStringLiteral("/d.jpg")), QByteArray("abc"));
    QCOMPARE(session.writtenCount(), 2);
    QCOMPARE(session.failedCount(), 2);
    // Only the whole files count: 1000 + 2000. Kept partial files add nothing.
    QCOMPARE(session.bytesWritten(), quint64(3000));
}

void tst_CardRecovery::readerThatCannotOpenLeavesNoFile() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    FakeRecoveryLib lib;
    FakeFileScript script{QStringLiteral("/x/gone.jpg"), QByteArray("zz")};
    script.failOpen = true;
    const ZDQuickScanFileNode node = nodeFor(lib, script);
    CardRecoverySession session(root);
    // A refused open must not create the file or its folders.
    QCOMPARE(session.recover(&lib.scanner, node), CardRecoverySession::ReaderFailed);
    QVERIFY(!QFile::exists(root + QStringLiteral("/x/gone.jpg")));
    QCOMPARE(session.failedCount(), 1);
    // A node with no found file, and a null scanner, also give ReaderFailed instead of crashing.
    ZDQuickScanFileNode orphan;
    QCOMPARE(session.recover(&lib.scanner, orphan), CardRecoverySession::ReaderFailed);
    QCOMPARE(session.recover(nullptr, node), CardRecoverySession::ReaderFailed);
}

// When the card's folder cannot be made, the session expects the file to go straight into root
// under its own name.
void tst_CardRecovery::flatFallbackWhenPathCannotBeCreated() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    QVERIFY(QDir().mkpath(root));
    // A file where the reported path needs a folder.
    QFile blocker(root + QStringLiteral("/DCIM"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeRecoveryLib lib;
    const ZDQuickScanFileNode node = nodeFor(lib, {QStringLiteral("/DCIM/IMG_7.JPG"), QByteArray("seven")});
    CardRecoverySession session(root);
    QCOMPARE(session.recover(&lib.scanner, node), CardRecoverySession::Written);
    QCOMPARE(session.lastTarget(), root + QStringLiteral("/IMG_7.JPG"));
    QCOMPARE(readAll(root + QStringLiteral("/IMG_7.JPG")), QByteArray("seven"));
}

void tst_CardRecovery::neitherTargetOpensSkipsTheFile() {
    // With both the folder target and the flat target unusable, each file gives TargetFailed and
    // the session goes on to the next one.
    QTemporaryDir dir;
    // The recovery folder itself is a file: nothing below it can be created, even by root.
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    QFile blocker(root);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeRecoveryLib lib;
    const ZDQuickScanFileNode a = nodeFor(lib, {QStringLiteral("/a.jpg"), QByteArray("a")});
    const ZDQuickScanFileNode b = nodeFor(lib, {QStringLiteral("/b.jpg"), QByteArray("b")});
    CardRecoverySession session(root);
    QCOMPARE(session.recover(&lib.scanner, a), CardRecoverySession::TargetFailed);
    QCOMPARE(session.recover(&lib.scanner, b), CardRecoverySession::TargetFailed);
    QCOMPARE(session.failedCount(), 2);
    // The blocking file must still be empty, so nothing was written into it.
    QCOMPARE(readAll(root), QByteArray());
}

namespace {

// A file on a disk with a fixed amount of free space shared by every file of the run: a write
// that does not fit stores what fits and fails, as write(2) does on a full file system.
class FullDiskFile : public QFile {
  public:
    // freeBytes is shared by pointer, so every file the factory makes draws on one budget and a
    // test can add space between files.
    FullDiskFile(const QString& path, qint64* freeBytes) : QFile(path), m_free(freeBytes) {}

  protected:
    qint64 writeData(const char* data, qint64 length) override {
        // Writes what fits, then reports -1 for the whole call unless everything fit. For example,
        // with 1000 free bytes a 524288-byte write stores 1000 bytes and fails.
        const qint64 fits = qMin(length, *m_free);
        const qint64 written = fits > 0 ? QFile::writeData(data, fits) : 0;
        *m_free -= qMax<qint64>(written, 0);
        if (written == length)
            return written;
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }

  private:
    qint64* m_free;
};

} // namespace

// Write failures must be counted, and the session must keep going once space is available again.
void tst_CardRecovery::writeFailureIsReported() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    FakeRecoveryLib lib;
    const ZDQuickScanFileNode full = nodeFor(lib, {QStringLiteral("/full.jpg"), pattern(700000)});
    const ZDQuickScanFileNode tiny = nodeFor(lib, {QStringLiteral("/tiny.jpg"), QByteArray("1")});
    const ZDQuickScanFileNode next = nodeFor(lib, {QStringLiteral("/next.jpg"), QByteArray("next")});
    qint64 freeBytes = 0;
    CardRecoverySession session(root);
    session.setFileFactory(
        [&freeBytes](const QString& path) { return std::make_unique<FullDiskFile>(path, &freeBytes); });
    QCOMPARE(session.recover(&lib.scanner, full), CardRecoverySession::WriteFailed);
    // Exactly one chunk was read before the refused write, so nothing more was read from the card.
    QCOMPARE(lib.reads.size(), 1); // the copy stops at the first refused write
    QCOMPARE(session.recover(&lib.scanner, tiny), CardRecoverySession::WriteFailed);
    QVERIFY2(session.lastError().startsWith(QStringLiteral("could not write ")),
             qPrintable(session.lastError()));
    // Four bytes fit into 100, so the third file is written in full.
    freeBytes = 100; // space was made
    QCOMPARE(session.recover(&lib.scanner, next), CardRecoverySession::Written);
    QCOMPARE(readAll(root + QStringLiteral("/next.jpg")), QByteArray("next"));
    QCOMPARE(session.writtenCount(), 1);
    QCOMPARE(session.failedCount(), 2);
}

// freeBytes 4000: a takes 3000 and leaves 1000. b's first chunk stores 1000 bytes and fails,
// leaving 0. c's 10 bytes get no room. Both failed files must be removed.
void tst_CardRecovery::fullDiskLeavesNoFileBehind() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    FakeRecoveryLib lib;
    const QByteArray first = pattern(3000, 1);
    const ZDQuickScanFileNode a = nodeFor(lib, {QStringLiteral("/DCIM/a.jpg"), first});
    const ZDQuickScanFileNode b = nodeFor(lib, {QStringLiteral("/DCIM/b.jpg"), pattern(600000, 2)});
    const ZDQuickScanFileNode c = nodeFor(lib, {QStringLiteral("/DCIM/c.jpg"), pattern(10, 3)});
    qint64 freeBytes = 4000;
    CardRecoverySession session(root);
    session.setFileFactory(
        [&freeBytes](const QString& path) { return std::make_unique<FullDiskFile>(path, &freeBytes); });
    QCOMPARE(session.recover(&lib.scanner, a), CardRecoverySession::Written);
    QCOMPARE(session.recover(&lib.scanner, b), CardRecoverySession::WriteFailed);
    QCOMPARE(session.lastError(),
             QStringLiteral("could not write %1/DCIM/b.jpg: No space left on device").arg(root));
    QCOMPARE(session.recover(&lib.scanner, c), CardRecoverySession::WriteFailed);
    QCOMPARE(session.writtenCount(), 1);
    QCOMPARE(session.failedCount(), 2);
    QCOMPARE(session.bytesWritten(), quint64(3000));
    // Only the file that was written whole is on disk: no empty or cut file looks recovered.
    QCOMPARE(QDir(root + QStringLiteral("/DCIM")).entryList(QDir::Files),
             QStringList{QStringLiteral("a.jpg")});
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/a.jpg")), first);
    // 3000 bytes show as 3000 / 1024 = 2.93 KB.
    QCOMPARE(session.summaryText(), QStringLiteral("1 file written (2.93 KB) to %1, 2 failed.").arg(root));
}

void tst_CardRecovery::readFailureSaysRead() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    FakeRecoveryLib lib;
    FakeFileScript unreadable{QStringLiteral("/DCIM/bad.jpg"), pattern(5000)};
    // The very first read fails, so nothing was read.
    unreadable.failReadAt = 0;
    const ZDQuickScanFileNode node = nodeFor(lib, unreadable);
    CardRecoverySession session(root);
    QCOMPARE(session.recover(&lib.scanner, node), CardRecoverySession::ReadFailed);
    QCOMPARE(session.lastError(),
             QStringLiteral("could not read /DCIM/bad.jpg from the card at byte 0 of 5000"));
    // Unlike a failure after whole chunks, a read failure at byte 0 leaves no file.
    QVERIFY(!QFile::exists(root + QStringLiteral("/DCIM/bad.jpg"))); // nothing read, nothing left
}

// An existing file keeps its bytes. Each new file of the same name takes the next free number,
// starting at 2.
void tst_CardRecovery::existingFilesAreNeverOverwritten() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/DCIM")));
    QFile old(root + QStringLiteral("/DCIM/a.jpg"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'o'));
    old.close();
    FakeRecoveryLib lib;
    const ZDQuickScanFileNode first = nodeFor(lib, {QStringLiteral("/DCIM/a.jpg"), QByteArray("first")});
    const ZDQuickScanFileNode second = nodeFor(lib, {QStringLiteral("/DCIM/a.jpg"), QByteArray("second")});
    const ZDQuickScanFileNode third = nodeFor(lib, {QStringLiteral("/DCIM/a.jpg"), QByteArray("third")});
    CardRecoverySession session(root);
    QCOMPARE(session.recover(&lib.scanner, first), CardRecoverySession::Written);
    QCOMPARE(session.recover(&lib.scanner, second), CardRecoverySession::Written);
    QCOMPARE(session.recover(&lib.scanner, third), CardRecoverySession::Written);
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/a.jpg")), QByteArray(5000, 'o'));
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/a (2).jpg")), QByteArray("first"));
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/a (3).jpg")), QByteArray("second"));
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/a (4).jpg")), QByteArray("third"));
}

// Each run is a new session but meets the files of the earlier runs, so numbering continues
// instead of replacing them.
void tst_CardRecovery::secondRunIntoTheSameFolderKeepsTheFirst() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    FakeRecoveryLib lib;
    const ZDQuickScanFileNode photo = nodeFor(lib, {QStringLiteral("/DCIM/p.jpg"), QByteArray("one")});
    const ZDQuickScanFileNode flat = nodeFor(lib, {QStringLiteral("/x.doc"), QByteArray("two")});
    for (int run = 0; run < 3; ++run) {
        CardRecoverySession session(root);
        QCOMPARE(session.recover(&lib.scanner, photo), CardRecoverySession::Written);
        QCOMPARE(session.recover(&lib.scanner, flat), CardRecoverySession::Written);
    }
    // Sorting by name puts "p (2).jpg" before "p.jpg" because a space sorts before a dot.
    QCOMPARE(
        QDir(root + QStringLiteral("/DCIM")).entryList(QDir::Files, QDir::Name),
        QStringList({QStringLiteral("p (2).jpg"), QStringLiteral("p (3).jpg"), QStringLiteral("p.jpg")}));
    QCOMPARE(
        QDir(root).entryList(QDir::Files, QDir::Name),
        QStringList({QStringLiteral("x (2).doc"), QStringLiteral("x (3).doc"), QStringLiteral("x.doc")}));
}

// Names are compared in folded case. A twin gets the next free number before its last dot, and its
// own spelling is kept.
void tst_CardRecovery::namesDifferingOnlyInCaseKeepEveryFile_data() {
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QStringList>("written"); // relative to the recovery folder, in order
    QTest::newRow("one name in three cases")
        << QStringList{"/DCIM/Photo.jpg", "/DCIM/PHOTO.JPG", "/DCIM/photo.jpg"}
        << QStringList{"/DCIM/Photo.jpg", "/DCIM/PHOTO (2).JPG", "/DCIM/photo (3).jpg"};
    // An existing folder's spelling is reused for a later path that differs only in case.
    QTest::newRow("folders in two cases are one folder")
        << QStringList{"/DCIM/a.jpg", "/dcim/A.JPG", "/Dcim/sub/b.png"}
        << QStringList{"/DCIM/a.jpg", "/DCIM/A (2).JPG", "/DCIM/sub/b.png"};
    // "/n.txt." and "/N.TXT " both match "n.txt" once trailing dots and spaces are dropped. Their
    // numbers go before the last dot, and the trailing characters stay.
    QTest::newRow("trailing dot is dropped by the target")
        << QStringList{"/n.txt", "/n.txt.", "/N.TXT "} << QStringList{"/n.txt", "/n.txt (2).", "/N (2).TXT "};
    QTest::newRow("non-ASCII case") << QStringList{"/Ärger.jpg", "/ärger.jpg"}
                                    << QStringList{"/Ärger.jpg", "/ärger (2).jpg"};
    // "a (2).jpg" is already taken when "A.jpg" twins with "a.jpg", so it gets 3.
    QTest::newRow("number already taken")
        << QStringList{"/a (2).jpg", "/a.jpg", "/A.jpg"} << QStringList{"/a (2).jpg", "/a.jpg", "/A (3).jpg"};
}

void tst_CardRecovery::namesDifferingOnlyInCaseKeepEveryFile() {
    QFETCH(QStringList, reported);
    QFETCH(QStringList, written);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    FakeRecoveryLib lib;
    CardRecoverySession session(root);
    for (int i = 0; i < reported.size(); ++i) {
        // The index prefix makes each file's content unique, so a file that lands at the wrong
        // target is caught.
        const QByteArray content = QByteArray::number(i) + reported[i].toUtf8();
        const ZDQuickScanFileNode node = nodeFor(lib, {reported[i], content});
        QCOMPARE(session.recover(&lib.scanner, node), CardRecoverySession::Written);
        QCOMPARE(session.lastTarget(), root + written[i]);
        QCOMPARE(readAll(root + written[i]), content);
    }
    QCOMPARE(session.writtenCount(), reported.size());
}

// A trailing ".." names a file in its folder, never the parent. That folder is created even when
// nothing else was in it.
void tst_CardRecovery::fileNamedDotDotIsWrittenInItsFolder() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    FakeRecoveryLib lib;
    const ZDQuickScanFileNode sibling = nodeFor(lib, {QStringLiteral("/DCIM/x.jpg"), QByteArray("x")});
    const ZDQuickScanFileNode dotdot = nodeFor(lib, {QStringLiteral("/DCIM/.."), QByteArray("dd")});
    const ZDQuickScanFileNode lonely = nodeFor(lib, {QStringLiteral("/MISC/.."), QByteArray("ll")});
    CardRecoverySession session(root);
    QCOMPARE(session.recover(&lib.scanner, sibling), CardRecoverySession::Written);
    QCOMPARE(session.recover(&lib.scanner, dotdot), CardRecoverySession::Written);
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/unnamed")), QByteArray("dd"));
    QCOMPARE(session.recover(&lib.scanner, lonely), CardRecoverySession::Written);
    QCOMPARE(readAll(root + QStringLiteral("/MISC/unnamed")), QByteArray("ll"));
    QVERIFY(QFileInfo(root + QStringLiteral("/MISC")).isDir());
}

// DCIM is a link to a folder outside root, and dangling.jpg is a link to a file that does not
// exist.
void tst_CardRecovery::linkInTheFolderIsNotFollowed() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, root + QStringLiteral("/DCIM")));
    QVERIFY(QFile::link(elsewhere + QStringLiteral("/target.jpg"), root + QStringLiteral("/dangling.jpg")));
    FakeRecoveryLib lib;
    const ZDQuickScanFileNode photo = nodeFor(lib, {QStringLiteral("/DCIM/p.jpg"), QByteArray("p")});
    const ZDQuickScanFileNode dangling = nodeFor(lib, {QStringLiteral("/dangling.jpg"), QByteArray("d")});
    CardRecoverySession session(root);
    QCOMPARE(session.recover(&lib.scanner, photo), CardRecoverySession::Written);
    // The linked folder is not entered, so the photo falls back to root like a folder that cannot
    // be made.
    QCOMPARE(session.lastTarget(), root + QStringLiteral("/p.jpg"));
    QCOMPARE(session.recover(&lib.scanner, dangling), CardRecoverySession::Written);
    // The dangling link occupies its name, so the file is numbered instead of written through the
    // link.
    QCOMPARE(session.lastTarget(), root + QStringLiteral("/dangling (2).jpg"));
    // Nothing appeared in the link's destination folder.
    QVERIFY(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void tst_CardRecovery::numberedNameStaysWithinTheNameLimit() {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    FakeRecoveryLib lib;
    // 251 + 4 = 255 characters, so any number must be made room for by shortening the name.
    const QString longName = QStringLiteral("/") + QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");
    CardRecoverySession session(root);
    for (int i = 0; i < 3; ++i) {
        const ZDQuickScanFileNode node = nodeFor(lib, {longName, QByteArray::number(i)});
        QCOMPARE(session.recover(&lib.scanner, node), CardRecoverySession::Written);
        const QString name = QFileInfo(session.lastTarget()).fileName();
        // encodeName gives the name's bytes in the local encoding, the measure the file system
        // limit applies to.
        QVERIFY(QFile::encodeName(name).size() <= 255);
        QVERIFY(name.endsWith(QStringLiteral(".jpg")));
    }
    QCOMPARE(QDir(root).entryList(QDir::Files).size(), 3);
}

void tst_CardRecovery::readerClaimingTooMuchIsHeldToTheRequest() {
    // Fills exactly the requested length but claims 100000 bytes more.
    struct Liar final : IFileReader {
        int Read(void* buffer, uint32_t length, uint64_t, uint32_t* bytesRead) override {
            std::memset(buffer, 'L', length);
            *bytesRead = length + 100000;
            return 0;
        }
    } liar;
    // Hands the same reader out for any file, ignoring which one is asked for.
    struct LiarScanner final : IDiskScanner {
        IFileReader* reader;
        explicit LiarScanner(IFileReader* r) : reader(r) {}
        int Prepare() override { return 0; }
        int GetScanParam(IScanParam**) override { return -1; }
        int Scan(INotifySink*) override { return 0; }
        int OpenFile(IFoundFile*, IFileReader** out) override {
            *out = reader;
            return 0;
        }
    } scanner(&liar);
    QTemporaryDir dir;
    FakeRecoveryLib lib;
    // The node's size, 700000, comes from the fake, but the bytes come from the liar.
    const ZDQuickScanFileNode node = nodeFor(lib, {QStringLiteral("/l.jpg"), QByteArray(700000, 'x')});
    CardRecoverySession session(dir.path());
    QCOMPARE(session.recover(&scanner, node), CardRecoverySession::Written);
    // The file is exactly the announced size, so the claimed extra bytes were not written.
    QCOMPARE(readAll(dir.path() + QStringLiteral("/l.jpg")), QByteArray(700000, 'L'));
    QCOMPARE(ReadFoundFileForPreview(&scanner, node.file, 700000), QByteArray(700000, 'L'));
}

// The preview reads the same chunks as recovery and gives up above the size limit without reading
// anything.
void tst_CardRecovery::previewReadsWholeFileUpToTheLimit() {
    FakeRecoveryLib lib;
    const QByteArray content = pattern(524289, 4);
    const ZDQuickScanFileNode node = nodeFor(lib, {QStringLiteral("/p.png"), content});
    QCOMPARE(ReadFoundFileForPreview(&lib.scanner, node.file, node.size), content);
    // 524289 bytes need two reads: 524288 and then 1.
    QCOMPARE(lib.reads.size(), 2);
    lib.reads.clear();
    // Above the limit nothing is read; 4 GiB + 10 must not wrap to a 10-byte read.
    FakeFileScript huge{QStringLiteral("/huge.png"), QByteArray(10, 'h')};
    // If the size were cut to 32 bits it would be 10 and fit within any limit. The preview must
    // see the full 64-bit size and refuse.
    huge.reportedSize = qint64(4294967296ll + 10);
    const ZDQuickScanFileNode big = nodeFor(lib, huge);
    QVERIFY(ReadFoundFileForPreview(&lib.scanner, big.file, big.size).isEmpty());
    // A limit below the size gives nothing. A limit equal to the size gives the whole file.
    QVERIFY(ReadFoundFileForPreview(&lib.scanner, node.file, node.size, 524288).isEmpty());
    QCOMPARE(ReadFoundFileForPreview(&lib.scanner, node.file, node.size, 524289).size(), 524289);
    // Only the last call read anything, in two chunks.
    QVERIFY(lib.reads.size() == 2);
    FakeFileScript closed{QStringLiteral("/c.png"), QByteArray("c")};
    closed.failOpen = true;
    const ZDQuickScanFileNode shut = nodeFor(lib, closed);
    QVERIFY(ReadFoundFileForPreview(&lib.scanner, shut.file, shut.size).isEmpty());
    // A size of 0 gives an empty result.
    QVERIFY(ReadFoundFileForPreview(&lib.scanner, node.file, 0).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CardRecovery)
#include "tst_CardRecovery.moc"
