// Opening a backup file for the reader: only regular files, never through a link, never blocking.
#include "backup/IpdReader.h"
#include "backup/MappedFile.h"
#include "tests/backup/RecordingReceiver.h"
#include "tools/ipdwriter/BackupSamples.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Backup;

class tst_MappedFile : public QObject {
    Q_OBJECT
  private slots:
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void fileTruncatedDuringReadStopsTheRead_data();
    void fileTruncatedDuringReadStopsTheRead();
};

namespace {

// Cuts the file being read down to nothing after the first record, as another program (or a card
// taken out) would: the rest of the map has no storage behind it any more.
class TruncatingReceiver : public RecordingReceiver {
  public:
    explicit TruncatingReceiver(const QString& path) : m_path(path) {}
    void progress(int value) override {
        RecordingReceiver::progress(value);
        if (!m_done)
            m_done = QFile::resize(m_path, 0);
    }
    bool truncated() const { return m_done; }

  private:
    QString m_path;
    bool m_done = false;
};

} // namespace

void tst_MappedFile::opensOnlyRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("link to a regular file") << "link" << false;
    QTest::newRow("link to a folder's file through a linked folder") << "linked-folder" << true;
    QTest::newRow("FIFO does not block") << "fifo" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("missing") << "missing" << false;
}

void tst_MappedFile::opensOnlyRegularFiles() {
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString target = root.path() + "/target.ipd";
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Inter@ctive Pager Backup/Restore File\n");
    file.close();
    QVERIFY(QDir().mkpath(root.path() + "/folder"));
    QVERIFY(QFile::link(root.path(), root.path() + "/up"));
    QVERIFY(QFile::link(target, root.path() + "/link"));
    QVERIFY(QFile(root.path() + "/empty").open(QIODevice::WriteOnly));
    QVERIFY(mkfifo(QFile::encodeName(root.path() + "/fifo").constData(), 0600) == 0);
    const QMap<QString, QString> paths{{"file", target},
                                       {"empty", root.path() + "/empty"},
                                       {"link", root.path() + "/link"},
                                       // Only the last component is guarded; the folders on the way
                                       // are the caller's (an unpacked archive creates no links).
                                       {"linked-folder", root.path() + "/up/target.ipd"},
                                       {"fifo", root.path() + "/fifo"},
                                       {"folder", root.path() + "/folder"},
                                       {"missing", root.path() + "/missing"}};
    MappedFile mapped;
    QCOMPARE(mapped.open(paths.value(kind)), opens);
    if (opens)
        QCOMPARE(mapped.size(), QFileInfo(paths.value(kind)).size());
}

void tst_MappedFile::fileTruncatedDuringReadStopsTheRead_data() {
    QTest::addColumn<bool>("wholeFile");
    QTest::newRow("whole IPD file") << true;
    QTest::newRow("single-database file") << false;
}

void tst_MappedFile::fileTruncatedDuringReadStopsTheRead() {
    QFETCH(bool, wholeFile);
    QTemporaryDir root;
    const QString path = root.path() + "/backup.ipd";
    // Content records of a few hundred kilobytes span many pages, so the read goes on past the first.
    QByteArray bytes = demoBackup();
    if (!wholeFile) {
        bytes.clear();
        for (const QByteArray& databaseFile : demoDatabaseFiles())
            if (databaseFile.size() > bytes.size())
                bytes = databaseFile;
    }
    QVERIFY(bytes.size() > 256 * 1024);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();

    TruncatingReceiver receiver(path);
    IpdReader reader;
    const bool read =
        wholeFile ? reader.scanBackupFile(path, receiver) : reader.scanDatabaseFile(path, receiver);
    QVERIFY(receiver.truncated());
    QVERIFY(!read);
    QVERIFY(receiver.log.contains("unreadable " + path));
    QCOMPARE(receiver.log.endsWith("finish"), wholeFile);
}

QTEST_GUILESS_MAIN(tst_MappedFile)
#include "tst_MappedFile.moc"
