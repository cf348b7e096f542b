// Files whose directory entries were overwritten after deletion: only their signatures find them.
#include "recovery/RecoveryLib.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/SampleFiles.h"
#include "tests/recovery/ScanCollector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace recovery;

class TestSignatureCarving : public QObject {
    Q_OBJECT

  private slots:
    void carvesFilesWhoseEntriesAreGone();
    void carvingHonoursTheRequestedTypes();

  private:
    QString buildImage(QTemporaryDir& dir, QMap<QString, QByteArray>* originals);
};

QString TestSignatureCarving::buildImage(QTemporaryDir& dir, QMap<QString, QByteArray>* originals) {
    const QString image = dir.filePath("carve.img");
    if (!DiskImageBuilder::makeFat(image, 32768, "CARVE", 16, 4))
        return {};
    const QString src = dir.filePath("src");
    QDir().mkpath(src);
    QStringList files;
    QStringList inImage;
    int i = 0;
    for (const QString& ext : SampleFiles::extensions()) {
        const QString name = QString("F%1.%2").arg(i, 2, 10, QChar('0')).arg(ext.toUpper());
        const QByteArray bytes = SampleFiles::make(ext, 20000 + 3000 * i, quint32(100 + i));
        originals->insert(ext, bytes);
        DiskImageBuilder::writeFile(src + "/" + name, bytes);
        files << src + "/" + name;
        inImage << "::/" + name;
        ++i;
    }
    DiskImageBuilder::writeFile(src + "/LIVE.TXT", QByteArray(10000, 'L'));
    if (!DiskImageBuilder::copyIn(image, files, "::/") ||
        !DiskImageBuilder::copyIn(image, {src + "/LIVE.TXT"}, "::/") ||
        !DiskImageBuilder::remove(image, inImage))
        return {};
    // New empty files take the freed directory slots and no clusters.
    for (int k = 0; k < inImage.size() + 4; ++k)
        if (!DiskImageBuilder::touch(image, QString("::/E%1.TXT").arg(k, 2, 10, QChar('0')), src))
            return {};
    return image;
}

void TestSignatureCarving::carvesFilesWhoseEntriesAreGone() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMap<QString, QByteArray> originals;
    const QString image = buildImage(dir, &originals);
    if (image.isEmpty())
        QSKIP("dosfstools and mtools are needed");
    QFile f(image);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();

    RecoveryLib lib(ScanCollector::noDevices(dir.path()));
    ScanCollector scan;
    IDiskScanner* scanner = nullptr;
    QVERIFY(scan.scanImage(&lib, image, &scanner));
    const auto hashes = scan.hashes(scanner);
    // The file system no longer names them.
    for (const auto& found : scan.files)
        QVERIFY2(found.path.startsWith("/Carved/"), qPrintable(found.path));
    for (auto it = originals.begin(); it != originals.end(); ++it) {
        const qint64 at = bytes.indexOf(it.value().left(4096));
        QVERIFY(at > 0 && at % 512 == 0);
        const QString expected = QString("/Carved/%1.%2").arg(at / 512, 8, 10, QChar('0')).arg(it.key());
        QVERIFY2(hashes.contains(expected),
                 qPrintable(expected + " missing; found: " + scan.paths().join(' ')));
        QCOMPARE(hashes.value(expected), DiskImageBuilder::sha256(it.value()));
    }
    QCOMPARE(int(scan.files.size()), originals.size());
}

void TestSignatureCarving::carvingHonoursTheRequestedTypes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMap<QString, QByteArray> originals;
    const QString image = buildImage(dir, &originals);
    if (image.isEmpty())
        QSKIP("dosfstools and mtools are needed");
    BlockDeviceRoots none;
    none.sysClassBlock = dir.filePath("none").toStdString();
    RecoveryLib lib(none);
    QCOMPARE(lib.AddDiskImage(image.toUtf8().constData(), nullptr), 0);
    IDiskPartition* table[kPartitionTableSize] = {};
    lib.GetPartitionList(table, nullptr);
    ScanCollector scan;
    QVERIFY(scan.scan(&lib, table[0], {"TIF", "docx", "ogg"}));
    QStringList extensions;
    for (const auto& found : scan.files)
        extensions << QFileInfo(found.path).suffix();
    extensions.sort();
    QCOMPARE(extensions, (QStringList{"docx", "ogg", "tif"}));
    // Nothing the engine could carve was asked for: it does not carve at all.
    ScanCollector none2;
    QVERIFY(none2.scan(&lib, table[0], {"txt"}));
    QCOMPARE(int(none2.files.size()), 0);
}

QTEST_GUILESS_MAIN(TestSignatureCarving)
#include "tst_SignatureCarving.moc"
