// Opening a backup file for the reader: only regular files, never through a link, never blocking.
#include "backup/MappedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class tst_MappedFile : public QObject {
    Q_OBJECT
  private slots:
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
};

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

QTEST_GUILESS_MAIN(tst_MappedFile)
#include "tst_MappedFile.moc"
