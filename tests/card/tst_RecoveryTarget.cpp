// Refusing to recover onto the card being scanned: devices that hold the folder's file system,
// and images mounted through a loop device. The kernel's sysfs is replaced by a small tree of
// the same shape.
#include "card/RecoveryTarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace quorvane::card;

namespace {

bool writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// sysfs: devices/<disk>/dev, devices/<disk>/<part>/{dev,partition}, dev/block/M:m -> the folder.
bool addDisk(const QString& sys, const QString& disk, int major, int minor, int partitions) {
    bool ok = writeText(sys + "/devices/" + disk + "/dev",
                        QByteArray::number(major) + ":" + QByteArray::number(minor));
    QDir().mkpath(sys + "/dev/block");
    ok = ok && QFile::link(sys + "/devices/" + disk,
                           sys + QStringLiteral("/dev/block/%1:%2").arg(major).arg(minor));
    for (int p = 1; p <= partitions; ++p) {
        const QString part = sys + "/devices/" + disk + "/" + disk + QString::number(p);
        ok = ok && writeText(part + "/dev", QByteArray::number(major) + ":" + QByteArray::number(minor + p));
        ok = ok && writeText(part + "/partition", QByteArray::number(p));
        ok = ok && QFile::link(part, sys + QStringLiteral("/dev/block/%1:%2").arg(major).arg(minor + p));
    }
    return ok;
}

quint64 dev(int major, int minor) {
    return quint64(makedev(unsigned(major), unsigned(minor)));
}

} // namespace

class tst_RecoveryTarget : public QObject {
    Q_OBJECT
  private slots:
    void devices_data();
    void devices();
    void mountedImage();
};

void tst_RecoveryTarget::devices_data() {
    QTest::addColumn<quint64>("source");
    QTest::addColumn<quint64>("folder");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the partition itself") << dev(8, 17) << dev(8, 17) << true;
    QTest::newRow("the whole card, a partition of it mounted") << dev(8, 16) << dev(8, 18) << true;
    QTest::newRow("another card") << dev(8, 16) << dev(8, 33) << false;
    QTest::newRow("a sibling partition") << dev(8, 17) << dev(8, 18) << false;
    QTest::newRow("a file system on no listed device") << dev(8, 16) << dev(0, 45) << false;
}

void tst_RecoveryTarget::devices() {
    QFETCH(quint64, source);
    QFETCH(quint64, folder);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString sys = dir.path() + "/sys";
    QVERIFY(addDisk(sys, "sdb", 8, 16, 2));
    QVERIFY(addDisk(sys, "sdc", 8, 32, 1));
    QCOMPARE(DeviceHoldsFileSystem(source, folder, sys), refused);
}

void tst_RecoveryTarget::mountedImage() {
    QTemporaryDir dir;
    const QString image = dir.path() + "/card.img";
    QVERIFY(writeText(image, QByteArray(4096, '\0')));
    const QString target = dir.path() + "/out/not/made/yet";
    struct stat folder = {};
    QVERIFY(::stat(QFile::encodeName(dir.path()).constData(), &folder) == 0);
    const QString loop =
        dir.path() +
        QStringLiteral("/sys/dev/block/%1:%2/loop").arg(major(folder.st_dev)).arg(minor(folder.st_dev));
    // Nothing says the folder's file system comes from the image: writing is allowed.
    QVERIFY(RecoveryTargetRefusal(image, target, dir.path() + "/sys").isEmpty());
    // Its file system is the image, attached to a loop device: refused, with the folder named.
    QVERIFY(writeText(loop + "/backing_file", image.toUtf8() + "\n"));
    const QString refusal = RecoveryTargetRefusal(image, target, dir.path() + "/sys");
    QVERIFY2(refusal.contains(target) && refusal.contains("card being scanned"), qPrintable(refusal));
    // Another image behind the loop device.
    QVERIFY(writeText(loop + "/backing_file", (dir.path() + "/other.img\n").toUtf8()));
    QVERIFY(writeText(dir.path() + "/other.img", "x"));
    QVERIFY(RecoveryTargetRefusal(image, target, dir.path() + "/sys").isEmpty());
    // A source the engine does not name, or that is gone, is no reason to refuse.
    QVERIFY(RecoveryTargetRefusal(QString(), target, dir.path() + "/sys").isEmpty());
    QVERIFY(RecoveryTargetRefusal(dir.path() + "/gone.img", target, dir.path() + "/sys").isEmpty());
}

QTEST_GUILESS_MAIN(tst_RecoveryTarget)
#include "tst_RecoveryTarget.moc"
