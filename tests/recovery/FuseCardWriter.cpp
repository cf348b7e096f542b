#include "tests/recovery/FuseCardWriter.h"

#include "tests/recovery/DiskImageBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

bool mkfs(const QString& image, FuseCardWriter::FileSystem fs, QString* log) {
    if (fs == FuseCardWriter::FileSystem::Exfat)
        return DiskImageBuilder::run("mkfs.exfat", {"-L", "CARD", image}, log);
    return DiskImageBuilder::run("mkfs.ntfs", {"-F", "-f", "-q", "-L", "CARD", image}, log);
}

// The card mounted at a temporary folder for the object's lifetime.
class Mounted {
  public:
    Mounted(const QString& image, FuseCardWriter::FileSystem fs, QString* log) : m_log(log) {
        if (!m_folder.isValid())
            return;
        QString device = image;
        if (fs == FuseCardWriter::FileSystem::Exfat) {
            // exfat-fuse mounts block devices only.
            QProcess losetup;
            losetup.start("losetup", {"-f", "--show", image});
            if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0) {
                if (m_log)
                    *m_log = "losetup: " + QString::fromLocal8Bit(losetup.readAllStandardError());
                return;
            }
            m_loop = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
            device = m_loop;
        }
        const QString driver = fs == FuseCardWriter::FileSystem::Exfat ? "mount.exfat-fuse" : "ntfs-3g";
        m_mounted = DiskImageBuilder::run(driver, {device, m_folder.path()}, m_log);
    }
    ~Mounted() { unmount(); }
    bool ok() const { return m_mounted; }
    QString path() const { return m_folder.path(); }
    // Writes everything back to the image; false when the unmount fails.
    bool unmount() {
        bool ok = true;
        if (m_mounted) {
            ::sync();
            ok = DiskImageBuilder::run("umount", {m_folder.path()}, m_log);
            m_mounted = false;
        }
        if (!m_loop.isEmpty()) {
            ok = DiskImageBuilder::run("losetup", {"-d", m_loop}, m_log) && ok;
            m_loop.clear();
        }
        return ok;
    }

  private:
    QString* m_log;
    QTemporaryDir m_folder;
    QString m_loop;
    bool m_mounted = false;
};

} // namespace

bool FuseCardWriter::available(FileSystem fs) {
    if (::geteuid() != 0 || !QFileInfo::exists("/dev/fuse"))
        return false;
    if (fs == FileSystem::Exfat)
        return DiskImageBuilder::haveTool("mkfs.exfat") && DiskImageBuilder::haveTool("mount.exfat-fuse") &&
               DiskImageBuilder::haveTool("losetup") && QFileInfo::exists("/dev/loop-control");
    return DiskImageBuilder::haveTool("mkfs.ntfs") && DiskImageBuilder::haveTool("ntfs-3g");
}

bool FuseCardWriter::build(const QString& image, FileSystem fs, int sizeMiB, const QList<Write>& writes,
                           const QStringList& remove, QString* log) {
    QFile::remove(image);
    {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(sizeMiB) << 20))
            return false;
    }
    if (!mkfs(image, fs, log))
        return false;
    Mounted card(image, fs, log);
    if (!card.ok())
        return false;
    for (const Write& write : writes) {
        QFile file(card.path() + "/" + write.file);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
            file.write(write.bytes) != write.bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
            return false;
    }
    for (const QString& name : remove)
        if (!QFile::remove(card.path() + "/" + name))
            return false;
    return card.unmount();
}

bool FuseCardWriter::reformat(const QString& image, FileSystem fs, QString* log) {
    return mkfs(image, fs, log);
}

QList<FuseCardWriter::Write> FuseCardWriter::inHalves(const QList<QPair<QString, QByteArray>>& files) {
    QList<Write> writes;
    for (int half = 0; half < 2; ++half)
        for (const auto& file : files) {
            const int middle = file.second.size() / 2;
            writes.append({file.first, half == 0 ? file.second.left(middle) : file.second.mid(middle)});
        }
    return writes;
}
