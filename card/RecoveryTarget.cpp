#include "card/RecoveryTarget.h"

#include "card/RecoveryInterfaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quorvane::card {

namespace {

QString deviceName(quint64 device) {
    return QStringLiteral("%1:%2").arg(major(dev_t(device))).arg(minor(dev_t(device)));
}

QString firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

// The folder, or its nearest parent that exists.
QString existingFolder(const QString& dir) {
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    while (!QFileInfo::exists(path) && path != QDir::rootPath() && !path.isEmpty())
        path = QFileInfo(path).path();
    return path;
}

} // namespace

QString PartitionSourcePath(IDiskPartition* partition, quint64* offset) {
    if (!partition)
        return QString();
    uint32_t length = 0;
    partition->GetSourcePath(nullptr, &length, nullptr);
    if (length == 0 || length > 65536)
        return QString();
    QByteArray path(int(length) + 1, '\0');
    uint32_t room = length + 1;
    uint64_t start = 0;
    if (partition->GetSourcePath(path.data(), &room, &start) != 0)
        return QString();
    if (offset)
        *offset = start;
    return QString::fromUtf8(path.constData());
}

bool DeviceHoldsFileSystem(quint64 sourceDevice, quint64 folderDevice, const QString& sysRoot) {
    if (sourceDevice == folderDevice)
        return true;
    // A partition's sysfs folder lies inside its disk's; the disk's "dev" names it.
    const QString entry =
        QFileInfo(sysRoot + QStringLiteral("/dev/block/") + deviceName(folderDevice)).canonicalFilePath();
    if (entry.isEmpty() || !QFileInfo::exists(entry + QStringLiteral("/partition")))
        return false;
    return firstLine(QFileInfo(entry).path() + QStringLiteral("/dev")) == deviceName(sourceDevice);
}

QString RecoveryTargetRefusal(const QString& sourcePath, const QString& targetDir, const QString& sysRoot) {
    if (sourcePath.isEmpty())
        return QString();
    struct stat source = {};
    struct stat folder = {};
    if (::stat(QFile::encodeName(sourcePath).constData(), &source) != 0 ||
        ::stat(QFile::encodeName(existingFolder(targetDir)).constData(), &folder) != 0)
        return QString();
    bool onSource = false;
    if (S_ISBLK(source.st_mode)) {
        onSource = DeviceHoldsFileSystem(quint64(source.st_rdev), quint64(folder.st_dev), sysRoot);
    } else if (S_ISREG(source.st_mode)) {
        // An image attached to a loop device and mounted: the folder's file system is the image's.
        const QString backing =
            firstLine(sysRoot + QStringLiteral("/dev/block/") + deviceName(quint64(folder.st_dev)) +
                      QStringLiteral("/loop/backing_file"));
        onSource = !backing.isEmpty() &&
                   QFileInfo(backing).canonicalFilePath() == QFileInfo(sourcePath).canonicalFilePath();
    }
    if (!onSource)
        return QString();
    return QStringLiteral("%1 lies on the card being scanned: writing there would overwrite the files being "
                          "recovered. Choose a folder on another disk.")
        .arg(QDir::toNativeSeparators(targetDir));
}

} // namespace quorvane::card
