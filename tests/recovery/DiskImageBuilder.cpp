#include "tests/recovery/DiskImageBuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

bool DiskImageBuilder::haveTool(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty() ||
           !QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin", "/usr/bin"}).isEmpty();
}

bool DiskImageBuilder::run(const QString& program, const QStringList& arguments, QString* log) {
    QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin", "/usr/bin"});
    if (path.isEmpty()) {
        if (log)
            *log = program + " is not installed";
        return false;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MTOOLS_SKIP_CHECK", "1");
    env.insert("MTOOLS_NO_VFAT", "0");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    if (!process.waitForFinished(600000)) {
        if (log)
            *log = program + " did not finish";
        return false;
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (log)
        *log = output;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool DiskImageBuilder::makeFat(const QString& image, int sizeKiB, const QString& label, int fatBits,
                               int sectorsPerCluster) {
    QFile::remove(image);
    QStringList args{"-C", "-n", label.isEmpty() ? QString("NO NAME") : label};
    if (fatBits)
        args << "-F" << QString::number(fatBits);
    // Small FAT16 volumes only reach the FAT16 cluster count with one sector per cluster.
    if (fatBits == 16 && sectorsPerCluster == 0 && sizeKiB < 65536)
        sectorsPerCluster = 1;
    if (sectorsPerCluster)
        args << "-s" << QString::number(sectorsPerCluster);
    args << image << QString::number(sizeKiB);
    return run("mkfs.fat", args);
}

bool DiskImageBuilder::makeExfat(const QString& image, qint64 bytes, const QString& label) {
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(bytes))
        return false;
    file.close();
    QStringList args;
    if (!label.isEmpty())
        args << "-L" << label;
    args << image;
    return run("mkfs.exfat", args);
}

bool DiskImageBuilder::mkdir(const QString& image, const QString& dir) {
    return run("mmd", {"-i", image, dir});
}

bool DiskImageBuilder::copyIn(const QString& image, const QStringList& files, const QString& targetDir) {
    return run("mcopy", QStringList{"-i", image, "-o"} + files + QStringList{targetDir});
}

bool DiskImageBuilder::remove(const QString& image, const QStringList& paths) {
    return run("mdel", QStringList{"-i", image} + paths);
}

bool DiskImageBuilder::touch(const QString& image, const QString& path, const QString& scratchDir) {
    const QString empty = scratchDir + "/" + QFileInfo(path).fileName();
    if (!writeFile(empty, QByteArray()))
        return false;
    const bool ok = run("mcopy", {"-i", image, "-o", empty, path});
    QFile::remove(empty);
    return ok;
}

bool DiskImageBuilder::writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool DiskImageBuilder::patch(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(bytes) == bytes.size();
}

QByteArray DiskImageBuilder::sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}
