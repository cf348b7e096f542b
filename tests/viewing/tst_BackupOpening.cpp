// Opening a backup: safe unpacking of .bbb archives, the file-or-folder decision, the preparation.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include "tools/demo/ArchiveWriter.h"
#include "tools/demo/HostileArchives.h"
#include "viewing/BackupOpening.h"

using namespace BackupOpening;
using Kind = ArchiveEntry::Kind;

// These declarations let the test data tables below use entry lists, failure kinds and stop kinds
// as column types for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<ArchiveEntry>)
Q_DECLARE_METATYPE(BackupOpening::OpeningFailure)
Q_DECLARE_METATYPE(BackupOpening::UnpackReport::Stop)

namespace {

// A file that cannot be opened reads as an empty array, so a missing file fails any comparison
// with non-empty expected bytes rather than aborting the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are created first, so callers can name files several levels deep. A failed
// QVERIFY here only returns from this helper, and the test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every path under folder, relative to it, links included but not followed.
QStringList treeOf(const QString& folder) {
    // Hidden and system entries are included so that dot files, links and FIFOs all show up.
    // Without QDirIterator::FollowSymlinks, a link to a folder is listed but not entered. Sorting
    // makes the result comparable with a literal list.
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

// A file system that is nearly full, as far as this process can tell: files may not grow beyond
// `bytes` (writes past it fail with EFBIG instead of raising SIGXFSZ) until the object goes.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored before the limit is set, so a write past the limit fails with EFBIG
    // instead of killing the test. Only the soft limit changes. If setrlimit fails, for example
    // because `bytes` is above the hard limit, active() reports false and callers verify it.
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        struct rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The old limit is restored before the old handler, so no write can exceed the limit while
    // SIGXFSZ is no longer ignored.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool active() const { return m_active; }

  private:
    // The full limit pair as read in the constructor. Both the soft and the hard value go back
    // unchanged.
    struct rlimit m_previous = {};
    void (*m_previousHandler)(int) = nullptr;
    // False until setrlimit succeeds.
    bool m_active = false;
};

// Bytes that do not shrink when compressed, so that the archive is as large as what it unpacks to.
QByteArray noise(int size) {
    // Every byte is overwritten below, so the buffer is left uninitialised.
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed starting state makes the bytes identical on every run. Three shift-and-xor steps
    // advance it per byte, and the low 8 bits become the byte.
    quint32 state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        byte = char(state);
    }
    return bytes;
}

} // namespace

// Each slot is one test case. The slots ending in _data fill the table that the slot of the same
// name reads with QFETCH.
class tst_BackupOpening : public QObject {
    Q_OBJECT
  private slots:
    void hostileEntriesStayInside_data();
    void hostileEntriesStayInside();
    void plantedLinkInDestinationIsNotFollowed();
    void existingFilesAreOverwritten();
    void notAnArchiveIsReported();
    void databasesShape_data();
    void databasesShape();
    void prepareIpdIsReadDirectly();
    void prepareUpperCaseSuffixIsReadAsIpd();
    void prepareMissingFileIsUnreadable();
    void prepareBrokenArchiveIsNotUnpacked();
    void prepareArchiveWithoutBackup();
    void prepareSecondArchiveReplacesFirst();
    void removeFolderRemovesLinkNotTarget();
    void prepareLinkedBackupReadsNothingOutside();
    void prepareChosenLinkIsResolved();
    void failedWriteStopsUnpacking();
    void prepareHostileArchive_data();
    void prepareHostileArchive();
    void expansionLimits_data();
    void expansionLimits();
};

void tst_BackupOpening::hostileEntriesStayInside_data() {
    // `refused` is the number of entries the unpacker must reject. The good entry after them must
    // still be extracted.
    QTest::addColumn<QList<ArchiveEntry>>("entries");
    QTest::addColumn<int>("refused");
    // Each hostile entry is followed by a good one, which must still be unpacked.
    const ArchiveEntry good{"Databases/1.dat", "good", Kind::File, {}};
    // The leading ".." would place the file beside the destination folder.
    QTest::newRow("dot-dot climbs out") << QList<ArchiveEntry>{{"../x", "evil", Kind::File, {}}, good} << 1;
    // After "Databases/.." this path is back at the destination root, so the second ".." leaves
    // it.
    QTest::newRow("dot-dot inside a path")
        << QList<ArchiveEntry>{{"Databases/../../x", "evil", Kind::File, {}}, good} << 1;
    QTest::newRow("backslash dot-dot") << QList<ArchiveEntry>{{"..\\x", "evil", Kind::File, {}}, good} << 1;
    // @OUTSIDE@ is replaced by the absolute path of the outside folder before the archive is
    // written.
    QTest::newRow("absolute path") << QList<ArchiveEntry>{{"@OUTSIDE@/x", "evil", Kind::File, {}}, good} << 1;
    QTest::newRow("drive letter") << QList<ArchiveEntry>{{"C:/x", "evil", Kind::File, {}}, good} << 1;
    // Only the link counts as refused. The file "link/x" behind it must not reach outside either,
    // which the check of the outside tree catches.
    QTest::newRow("symlink out, then a file through it")
        << QList<ArchiveEntry>{{"link", {}, Kind::SymbolicLink, "../outside"},
                               {"link/x", "evil", Kind::File, {}},
                               good}
        << 1;
    QTest::newRow("symlink to an absolute folder, then a file through it")
        << QList<ArchiveEntry>{{"Databases/abs", {}, Kind::SymbolicLink, "@OUTSIDE@"},
                               {"Databases/abs/x", "evil", Kind::File, {}},
                               good}
        << 1;
    // From "Databases" the two ".." steps reach the temporary root, then "outside/secret".
    QTest::newRow("relative symlink climbing from a subfolder")
        << QList<ArchiveEntry>{{"Databases/up", {}, Kind::SymbolicLink, "../../outside/secret"}, good} << 1;
    // No link passes, whatever its text: with "s -> ." on disk the folder
    // "Databases/../s" is the destination itself, and ".." after it climbs out although the text cancels.
    QTest::newRow("link to its own folder, then a link climbing through it")
        << QList<ArchiveEntry>{{"s", {}, Kind::SymbolicLink, "."},
                               {"Databases/Databases.ipd", {}, Kind::SymbolicLink, "../s/../outside/secret"},
                               good}
        << 2;
    // "Databases/d" repeated 150 times is 1650 characters. With "/x.dat" the name has 151 folder
    // levels and is 1656 characters long.
    QTest::newRow("path longer than the system can remove")
        << QList<ArchiveEntry>{{QString("Databases/d").repeated(150) + "/x.dat", "evil", Kind::File, {}},
                               good}
        << 1;
    // The good entry comes first here, so a refusal cannot be blamed on an earlier entry.
    QTest::newRow("symlink that stays inside is refused too")
        << QList<ArchiveEntry>{good, {"Databases/same", {}, Kind::SymbolicLink, "1.dat"}} << 1;
}

// Substituting the placeholder in names and link targets lets one data row describe an absolute
// path inside this run's temporary folder.
void tst_BackupOpening::hostileEntriesStayInside() {
    QFETCH(QList<ArchiveEntry>, entries);
    QFETCH(int, refused);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString outside = root.path() + "/outside";
    const QString destination = root.path() + "/work";
    writeFile(outside + "/secret", "secret");
    for (ArchiveEntry& entry : entries) {
        entry.name.replace("@OUTSIDE@", outside);
        entry.linkTarget.replace("@OUTSIDE@", outside);
    }
    const QString archive = root.path() + "/hostile.zip";
    QVERIFY(writeZipArchive(archive, entries));

    // The unpacker is called directly, without the archive copy and the Databases check that
    // PrepareBackupFile adds.
    const UnpackReport report = UnzipFileWithZlib(archive, destination);
    QVERIFY(report.opened);
    QCOMPARE(report.refused, refused);
    // The outside folder must hold exactly its one planted file, with its bytes unchanged.
    QCOMPARE(treeOf(outside), QStringList{"secret"});
    QCOMPARE(readAll(outside + "/secret"), QByteArray("secret"));
    // The pattern keeps paths without a slash, so only the temporary root's direct entries are
    // compared: nothing new may appear beside the work folder.
    QCOMPARE(treeOf(root.path()).filter(QRegularExpression("^[^/]*$")),
             (QStringList{"hostile.zip", "outside", "work"}));
    QCOMPARE(readAll(destination + "/Databases/1.dat"), QByteArray("good"));
    // Nothing unpacked is a link that leads out.
    for (const QString& path : treeOf(destination)) {
        const QFileInfo info(destination + '/' + path);
        // A dangling link has an empty canonical path and so fails this check too, as does a link
        // that leads out.
        if (info.isSymLink())
            QVERIFY2(info.canonicalFilePath().startsWith(QDir(destination).canonicalPath()),
                     qPrintable(path));
    }
    // And all of it can be removed again.
    QVERIFY(root.remove());
}

// A link already in the destination must not be written through. The report is ignored, and only
// the outside folder is checked.
void tst_BackupOpening::plantedLinkInDestinationIsNotFollowed() {
    QTemporaryDir root;
    const QString outside = root.path() + "/outside";
    const QString destination = root.path() + "/work";
    QDir().mkpath(outside);
    QDir().mkpath(destination);
    QVERIFY(QFile::link(outside, destination + "/Databases"));
    const QString archive = root.path() + "/a.zip";
    QVERIFY(writeZipArchive(archive, {{"Databases/1.dat", "data", Kind::File, {}}}));
    UnzipFileWithZlib(archive, destination);
    QCOMPARE(treeOf(outside), QStringList());
}

// The old content is longer than the new one, so an exact comparison also shows the file was
// truncated, not only written over at its start.
void tst_BackupOpening::existingFilesAreOverwritten() {
    QTemporaryDir root;
    const QString destination = root.path() + "/work";
    writeFile(destination + "/Databases/Databases.ipd", "old and longer");
    const QString archive = root.path() + "/a.zip";
    QVERIFY(writeZipArchive(archive, {{"Databases/", {}, Kind::Folder, {}},
                                      {"Databases/Databases.ipd", "new", Kind::File, {}},
                                      {"Manifest.xml", "<m/>", Kind::File, {}}}));
    const UnpackReport report = UnzipFileWithZlib(archive, destination);
    QVERIFY(report.opened);
    // Three entries are counted, so the folder entry counts as extracted.
    QCOMPARE(report.extracted, 3);
    QCOMPARE(report.refused, 0);
    QCOMPARE(readAll(destination + "/Databases/Databases.ipd"), QByteArray("new"));
    QCOMPARE(readAll(destination + "/Manifest.xml"), QByteArray("<m/>"));
}

// 4096 copies of 'x' are no zip archive. The report must say "not opened" with a non-empty error
// and nothing extracted. A missing archive must also come back not opened.
void tst_BackupOpening::notAnArchiveIsReported() {
    QTemporaryDir root;
    writeFile(root.path() + "/plain.zip", QByteArray(4096, 'x'));
    const UnpackReport report = UnzipFileWithZlib(root.path() + "/plain.zip", root.path() + "/work");
    QVERIFY(!report.opened);
    QVERIFY(!report.error.isEmpty());
    QCOMPARE(report.extracted, 0);
    QVERIFY(!UnzipFileWithZlib(root.path() + "/missing.zip", root.path() + "/work").opened);
}

void tst_BackupOpening::databasesShape_data() {
    // `path` is the suffix added to the Databases folder for the expected result. An empty suffix
    // means the folder itself.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("folderMode");
    QTest::addColumn<OpeningFailure>("failure");
    const OpeningFailure none = OpeningFailure::None;
    // These rows fix the priority: 1.dat picks folder mode before Databases.ipd, Databases.ipd
    // picks file mode before other .dat files, and any .dat file picks folder mode.
    QTest::newRow("1.dat selects the folder") << QStringList{"1.dat", "2.dat"} << "" << true << none;
    QTest::newRow("1.dat wins over Databases.ipd")
        << QStringList{"1.dat", "Databases.ipd"} << "" << true << none;
    QTest::newRow("Databases.ipd alone is one file")
        << QStringList{"Databases.ipd"} << "/Databases.ipd" << false << none;
    QTest::newRow("Databases.ipd wins over uid-named files")
        << QStringList{"Databases.ipd", "125.dat"} << "/Databases.ipd" << false << none;
    QTest::newRow("uid-named files select the folder")
        << QStringList{"125.dat", "3.dat"} << "" << true << none;
    QTest::newRow("upper-case .DAT counts") << QStringList{"77.DAT"} << "" << true << none;
    QTest::newRow("nothing usable") << QStringList{"Manifest.xml"} << "" << false
                                    << OpeningFailure::ArchiveHoldsNoBackup;
    // "x.dat" is a folder holding "inner", so a name ending in .dat is not enough to count as a
    // database.
    QTest::newRow("a folder named x.dat is no database")
        << QStringList{"x.dat/inner"} << "" << false << OpeningFailure::ArchiveHoldsNoBackup;
    // With no files, writeFile is never called and the Databases folder does not exist at all.
    QTest::newRow("no Databases folder at all")
        << QStringList{} << "" << false << OpeningFailure::ArchiveHoldsNoBackup;
}

void tst_BackupOpening::databasesShape() {
    QFETCH(QStringList, files);
    QFETCH(QString, path);
    QFETCH(bool, folderMode);
    QFETCH(OpeningFailure, failure);
    QTemporaryDir root;
    const QString folder = root.path() + "/Databases";
    for (const QString& name : files)
        writeFile(folder + '/' + name, "x");
    const PreparedBackup prepared = chooseDatabasesShape(folder);
    QCOMPARE(prepared.failure, failure);
    QCOMPARE(prepared.folderMode, folderMode);
    // The path is only compared when the choice succeeded.
    if (failure == OpeningFailure::None)
        QCOMPARE(prepared.path, folder + path);
}

// An .ipd file is returned as given, and the work folder is not even created.
void tst_BackupOpening::prepareIpdIsReadDirectly() {
    QTemporaryDir root;
    writeFile(root.path() + "/x.ipd", "Inter@ctive Pager Backup/Restore File");
    const PreparedBackup prepared = PrepareBackupFile(root.path() + "/x.ipd", root.path() + "/work");
    QCOMPARE(prepared.failure, OpeningFailure::None);
    QCOMPARE(prepared.path, root.path() + "/x.ipd");
    QVERIFY(!prepared.folderMode);
    QVERIFY(!QFileInfo::exists(root.path() + "/work"));
}

// The content is a zip archive, but with the suffix in upper case it is handled like an .ipd file:
// the path is returned unchanged and nothing is unpacked.
void tst_BackupOpening::prepareUpperCaseSuffixIsReadAsIpd() {
    QTemporaryDir root;
    QVERIFY(writeZipArchive(root.path() + "/x.BBB", {{"Databases/1.dat", "x", Kind::File, {}}}));
    const PreparedBackup prepared = PrepareBackupFile(root.path() + "/x.BBB", root.path() + "/work");
    QCOMPARE(prepared.path, root.path() + "/x.BBB");
    QVERIFY(!prepared.folderMode);
    QVERIFY(!QFileInfo::exists(root.path() + "/work"));
}

void tst_BackupOpening::prepareMissingFileIsUnreadable() {
    QTemporaryDir root;
    QCOMPARE(PrepareBackupFile(root.path() + "/gone.ipd", root.path() + "/work").failure,
             OpeningFailure::FileUnreadable);
    QCOMPARE(PrepareBackupFile(root.path() + "/gone.bbb", root.path() + "/work").failure,
             OpeningFailure::FileUnreadable);
    // A folder given as the backup is also unreadable.
    QCOMPARE(PrepareBackupFile(root.path(), root.path() + "/work").failure, OpeningFailure::FileUnreadable);
    // Testing a FIFO by opening it would wait for a writer that never comes.
    QVERIFY(mkfifo(QFile::encodeName(root.path() + "/fifo.bbb").constData(), 0600) == 0);
    QCOMPARE(PrepareBackupFile(root.path() + "/fifo.bbb", root.path() + "/work").failure,
             OpeningFailure::FileUnreadable);
    // The failure text must fit on one line.
    QVERIFY(!failureText(OpeningFailure::FileUnreadable).contains('\n'));
}

// 1000 zero bytes with an archive suffix give ArchiveNotUnpacked, not FileUnreadable: the file can
// be read but is not an archive.
void tst_BackupOpening::prepareBrokenArchiveIsNotUnpacked() {
    QTemporaryDir root;
    writeFile(root.path() + "/x.bbb", QByteArray(1000, '\0'));
    QCOMPARE(PrepareBackupFile(root.path() + "/x.bbb", root.path() + "/work").failure,
             OpeningFailure::ArchiveNotUnpacked);
}

// A valid archive without Databases entries is unpacked, but it holds no backup.
void tst_BackupOpening::prepareArchiveWithoutBackup() {
    QTemporaryDir root;
    QVERIFY(writeZipArchive(root.path() + "/x.bbb", {{"Manifest.xml", "<m/>", Kind::File, {}}}));
    QCOMPARE(PrepareBackupFile(root.path() + "/x.bbb", root.path() + "/work").failure,
             OpeningFailure::ArchiveHoldsNoBackup);
}

// Both archives go into the same work folder. The second must leave no trace of the first,
// including the hidden file, which treeOf lists.
void tst_BackupOpening::prepareSecondArchiveReplacesFirst() {
    QTemporaryDir root;
    const QString work = root.path() + "/work";
    QVERIFY(writeZipArchive(root.path() + "/first.bbb", {{"Databases/1.dat", "one", Kind::File, {}},
                                                         {"Databases/.hidden", "h", Kind::File, {}},
                                                         {"Databases/2.dat", "two", Kind::File, {}}}));
    QVERIFY(
        writeZipArchive(root.path() + "/second.bbb", {{"Databases/Databases.ipd", "ipd", Kind::File, {}}}));

    PreparedBackup prepared = PrepareBackupFile(root.path() + "/first.bbb", work);
    QCOMPARE(prepared.failure, OpeningFailure::None);
    QVERIFY(prepared.folderMode);
    QCOMPARE(prepared.path, work + "/Databases");
    // The chosen archive is kept as a copy named BlackBerry.zip in the work folder, replaced on
    // each preparation.
    QCOMPARE(readAll(work + "/BlackBerry.zip"), readAll(root.path() + "/first.bbb"));

    prepared = PrepareBackupFile(root.path() + "/second.bbb", work);
    QCOMPARE(prepared.failure, OpeningFailure::None);
    QVERIFY(!prepared.folderMode);
    QCOMPARE(prepared.path, work + "/Databases/Databases.ipd");
    QCOMPARE(treeOf(work + "/Databases"), QStringList{"Databases.ipd"});
    QCOMPARE(readAll(work + "/BlackBerry.zip"), readAll(root.path() + "/second.bbb"));
}

// Removing a link to a folder deletes only the link, and the target's file survives. A real folder
// is removed whole, and a path that never existed must pass without harm.
void tst_BackupOpening::removeFolderRemovesLinkNotTarget() {
    QTemporaryDir root;
    writeFile(root.path() + "/target/keep", "keep");
    QVERIFY(QFile::link(root.path() + "/target", root.path() + "/link"));
    RemoveFolder(QFileInfo(root.path() + "/link"));
    QVERIFY(!QFileInfo(root.path() + "/link").isSymLink());
    QCOMPARE(readAll(root.path() + "/target/keep"), QByteArray("keep"));
    RemoveFolder(QFileInfo(root.path() + "/target"));
    QVERIFY(!QFileInfo::exists(root.path() + "/target"));
    RemoveFolder(QFileInfo(root.path() + "/never-there"));
}

// Both entries are links, so both are refused. No Databases folder results, and the work folder
// holds only the archive copy.
void tst_BackupOpening::prepareLinkedBackupReadsNothingOutside() {
    QTemporaryDir root;
    const QString work = root.path() + "/work";
    writeFile(root.path() + "/planted.ipd", "Inter@ctive Pager Backup/Restore File\n");
    QVERIFY(writeZipArchive(root.path() + "/x.bbb",
                            {{"s", {}, Kind::SymbolicLink, "."},
                             {"Databases/Databases.ipd", {}, Kind::SymbolicLink, "../s/../planted.ipd"}}));
    const PreparedBackup prepared = PrepareBackupFile(root.path() + "/x.bbb", work);
    QCOMPARE(prepared.failure, OpeningFailure::ArchiveHoldsNoBackup);
    QCOMPARE(treeOf(work), (QStringList{"BlackBerry.zip"}));
}

// When the chosen file is itself a link, the prepared path is the canonical path of its target.
void tst_BackupOpening::prepareChosenLinkIsResolved() {
    QTemporaryDir root;
    writeFile(root.path() + "/real/x.ipd", "Inter@ctive Pager Backup/Restore File\n");
    QVERIFY(QFile::link(root.path() + "/real/x.ipd", root.path() + "/chosen.ipd"));
    const PreparedBackup prepared = PrepareBackupFile(root.path() + "/chosen.ipd", root.path() + "/work");
    QCOMPARE(prepared.failure, OpeningFailure::None);
    QCOMPARE(prepared.path, QFileInfo(root.path() + "/real/x.ipd").canonicalFilePath());
}

// The 512 KiB noise entry cannot shrink when compressed, so writing it exceeds the 64 KiB file
// size limit. The 5-byte 1.dat before it fits.
void tst_BackupOpening::failedWriteStopsUnpacking() {
    QTemporaryDir root;
    const QString work = root.path() + "/work";
    QVERIFY(writeZipArchive(root.path() + "/x.bbb", {{"Databases/1.dat", "small", Kind::File, {}},
                                                     {"Databases/2.dat", noise(512 * 1024), Kind::File, {}},
                                                     {"Databases/3.dat", "after", Kind::File, {}}}));
    PreparedBackup prepared;
    {
        const FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.active());
        prepared = PrepareBackupFile(root.path() + "/x.bbb", work);
    }
    // The failure text names the work folder with native separators.
    QCOMPARE(prepared.failure, OpeningFailure::NotEnoughSpace);
    QCOMPARE(failureText(prepared), "not enough space in " + QDir::toNativeSeparators(work));
    // Nothing is left that a read could stumble on, not even the first file that did fit.
    QCOMPARE(treeOf(work), QStringList());

    // This second limit stays in force until the function returns. The direct unpack stops at
    // 2.dat with one file extracted. Unlike PrepareBackupFile, it leaves Databases/1.dat in place.
    const FileSizeLimit limit(64 * 1024);
    const UnpackReport report = UnzipFileWithZlib(root.path() + "/x.bbb", work);
    QVERIFY(!report.opened);
    QCOMPARE(report.extracted, 1);
    QCOMPARE(report.error, "not enough space in " + QDir::toNativeSeparators(work));
    QCOMPARE(treeOf(work), (QStringList{"Databases", "Databases/1.dat"}));
}

void tst_BackupOpening::prepareHostileArchive_data() {
    // `archive` names an entry list from hostileArchive. `reason` is the exact text expected in
    // the prepared result.
    QTest::addColumn<QString>("archive");
    QTest::addColumn<OpeningFailure>("failure");
    QTest::addColumn<QString>("reason");
    const OpeningFailure none = OpeningFailure::None;
    QTest::newRow("plain") << "plain" << none << "";
    QTest::newRow("links are not followed")
        << "link climbing through a link to its folder" << OpeningFailure::ArchiveHoldsNoBackup << "";
    QTest::newRow("a link to a FIFO cannot block the read")
        << "link to a FIFO" << OpeningFailure::ArchiveHoldsNoBackup << "";
    QTest::newRow("duplicate names are refused")
        << "duplicate database file" << OpeningFailure::ArchiveRefused
        << "the archive holds Databases/1.dat twice; which one is the backup cannot be told";
    QTest::newRow("an encrypted file that is not read does not matter")
        << "encrypted file the reader does not need" << none << "";
    QTest::newRow("an encrypted database is named")
        << "encrypted database file" << OpeningFailure::ArchiveEncrypted
        << "Databases/3.dat is encrypted: this backup is password-protected; Quorvane cannot open encrypted "
           "backups";
    // The named archive has an entry too deep to unpack, yet preparation succeeds with only the
    // database folder unpacked.
    QTest::newRow("only the database folder is unpacked")
        << "path deeper than the system allows" << none << "";
}

// The planted .ipd file and the FIFO in the temporary root give the hostile archives' links
// something real to reach.
void tst_BackupOpening::prepareHostileArchive() {
    QFETCH(QString, archive);
    QFETCH(OpeningFailure, failure);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString work = root.path() + "/work";
    writeFile(root.path() + "/planted.ipd", "Inter@ctive Pager Backup/Restore File\n");
    QVERIFY(mkfifo(QFile::encodeName(root.path() + "/fifo").constData(), 0600) == 0);
    QVERIFY(writeZipArchive(root.path() + "/x.bbb", hostileArchive(archive)));

    const PreparedBackup prepared = PrepareBackupFile(root.path() + "/x.bbb", work);
    QCOMPARE(prepared.reason, reason);
    QCOMPARE(prepared.failure, failure);
    // On success only Databases/1.dat may appear, with the sample database bytes.
    if (failure == OpeningFailure::None) {
        QVERIFY(prepared.folderMode);
        QCOMPARE(treeOf(work + "/Databases"), QStringList{"1.dat"});
        QCOMPARE(readAll(work + "/Databases/1.dat"), sampleMemoDatabaseFile());
    } else if (failure != OpeningFailure::ArchiveHoldsNoBackup) {
        // A refused archive leaves nothing behind.
        QCOMPARE(treeOf(work), QStringList());
    }
    // Each case must leave nothing behind that cannot be deleted.
    QVERIFY(root.remove());
}

void tst_BackupOpening::expansionLimits_data() {
    // `freeBytes` lists the answers of the free-space callback in call order. The last answer
    // repeats for any further calls.
    QTest::addColumn<qint64>("maxTotal");
    QTest::addColumn<QList<qint64>>("freeBytes");
    QTest::addColumn<UnpackReport::Stop>("stop");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("extracted");
    // 1 << 40 bytes, 1 TiB, is used where a limit must not trigger.
    const qint64 plenty = qint64(1) << 40;
    QTest::newRow("within the limits")
        << plenty << QList<qint64>{plenty} << UnpackReport::Stop::None << "" << 2;
    QTest::newRow("expansion ratio")
        << plenty << QList<qint64>{plenty} << UnpackReport::Stop::Refused
        << "the archive would unpack to 2.0 MB or more from @ARCHIVE@, @RATIO@ times its size; no backup "
           "expands more than 100 times"
        << 0;
    // 1 << 20 is 1 MiB, which the expected text formats as "1.0 MB". The archive unpacks to at
    // least 2.0 MB.
    QTest::newRow("total size")
        << qint64(1 << 20) << QList<qint64>{plenty} << UnpackReport::Stop::Refused
        << "the archive would unpack to 2.0 MB or more, more than any backup holds (1.0 MB at most)" << 0;
    QTest::newRow("free space before") << plenty << QList<qint64>{1 << 20} << UnpackReport::Stop::NoSpace
                                       << "not enough space in @DEST@ (2.0 MB needed, 1.0 MB free)" << 0;
    // The disk fills while the first file is written: the second one is not begun.
    QTest::newRow("free space during")
        << plenty << QList<qint64>{plenty, plenty, 4096} << UnpackReport::Stop::NoSpace
        << "not enough space in @DEST@ (2.0 MB needed, 4.0 kB free)" << 1;
}

void tst_BackupOpening::expansionLimits() {
    QFETCH(qint64, maxTotal);
    QFETCH(QList<qint64>, freeBytes);
    QFETCH(UnpackReport::Stop, stop);
    QFETCH(QString, error);
    QFETCH(int, extracted);
    QTemporaryDir root;
    const QString archive = root.path() + "/bomb.zip";
    const QString destination = root.path() + "/work";
    QList<ArchiveEntry> entries = hostileArchive("expansion beyond any backup");
    QVERIFY(writeZipArchive(archive, entries));
    const qint64 archiveBytes = QFileInfo(archive).size();
    // The expected size is the sum of the first two entries' data.
    const qint64 total = entries.at(0).data.size() + entries.at(1).data.size();

    UnpackLimits limits;
    limits.maxTotalBytes = maxTotal;
    // Limits are set before the archive is unpacked.
    limits.ratioFloorBytes = 1 << 20;
    const bool ratioRow = error.contains("@RATIO@");
    // Outside the ratio row the maximum ratio is raised to `total`. Since total / archiveBytes is
    // at most total for any archive of one byte or more, the ratio check cannot trigger there. The
    // ratio row keeps the default, which the expected text gives as 100.
    if (!ratioRow)
        limits.maxRatio = total;
    int calls = 0;
    limits.freeBytes = [&](const QString& folder) {
        // QCOMPARE returns on failure, which needs a void function. Wrapping it in a void lambda
        // lets the qint64-returning callback still check that only the destination folder is
        // queried.
        [&] { QCOMPARE(folder, destination); }();
        // QList::value returns the second argument past the end, so later calls keep getting the
        // last listed free space.
        return freeBytes.value(calls++, freeBytes.last());
    };
    const UnpackReport report = UnzipFileWithZlib(archive, destination, limits);
    QCOMPARE(report.stop, stop);
    // The placeholders are filled at run time because the archive size is only known now. The size
    // uses one decimal in the traditional format, and the ratio uses integer division of total by
    // the archive size.
    QCOMPARE(report.error, QString(error)
                               .replace("@DEST@", destination)
                               .replace("@ARCHIVE@", QLocale::c().formattedDataSize(
                                                         archiveBytes, 1, QLocale::DataSizeTraditionalFormat))
                               .replace("@RATIO@", QString::number(total / archiveBytes)));
    // The archive counts as opened exactly when nothing stopped the unpacking.
    QCOMPARE(report.opened, stop == UnpackReport::Stop::None);
    QCOMPARE(report.extracted, extracted);
    // A refusal before the first file must leave the destination empty or absent.
    if (extracted == 0)
        QCOMPARE(treeOf(destination), QStringList());
}

// The test runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_BackupOpening)
#include "tst_BackupOpening.moc"
