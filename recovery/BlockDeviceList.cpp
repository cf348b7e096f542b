/*
 * Lists partitions from sysfs, the mount and swap tables and udev's records, all at paths taken
 * from Roots. The sorted sysfs names are walked twice. The first pass finds disks that have
 * partition children, which are then left out in favour of their partitions. The second builds
 * each description: its kind, /dev path, byte length, an in-use flag from devicesInUse, and file
 * system and label from udev or, for cards with no udev record, from probing.
 */
#include "recovery/BlockDeviceList.h"

#include "recovery/DiskSource.h"
#include "recovery/FileSystemProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QTextStream>

namespace recovery {

namespace {

// Yields at most 4096 bytes of the first line, trimmed, or an empty string when the file cannot be
// opened; callers treat empty as absent.
QString readLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

// udev escapes blanks and other bytes in labels as \xNN.
QString unescapeUdev(const QString& text) {
    // Works on the UTF-8 bytes, so a character spread over several escapes comes back whole;
    // My\x20Card becomes My Card.
    QByteArray out;
    const QByteArray in = text.toUtf8();
    for (int i = 0; i < in.size(); ++i) {
        // Only a backslash, x and two hex digits decode; anything else, such as \x at the very end
        // or \xZZ, is copied byte by byte.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int v = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

struct UdevFacts {
    QString type;
    QString version;
    QString label;
    bool usb = false;
};

// Reads the record named b<major:minor> (for example b179:1), whose lines look like
// E:ID_FS_TYPE=vfat; each mid() count is the length of its prefix. A missing record leaves every
// field empty and usb false, which sends cards to probing.
UdevFacts udevFacts(const QString& dataRoot, const QString& majorMinor) {
    UdevFacts facts;
    QFile file(dataRoot + "/b" + majorMinor);
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    QString plainLabel;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(8192)).trimmed();
        if (line.startsWith("E:ID_FS_TYPE="))
            facts.type = line.mid(13);
        else if (line.startsWith("E:ID_FS_VERSION="))
            facts.version = line.mid(16);
        else if (line.startsWith("E:ID_FS_LABEL_ENC="))
            facts.label = unescapeUdev(line.mid(18));
        else if (line.startsWith("E:ID_FS_LABEL="))
            plainLabel = line.mid(14);
        else if (line == "E:ID_BUS=usb")
            facts.usb = true;
    }
    // The encoded label keeps blanks and other bytes exactly, so it wins; the plain one is used
    // only when the encoded one is missing or empty.
    if (facts.label.isEmpty())
        facts.label = plainLabel;
    return facts;
}

uint32_t codeForUdevType(const UdevFacts& facts) {
    // vfat is split by the version udev reports: FAT32 gives kFsFat32, any other value, empty
    // included, gives kFsFat16.
    if (facts.type == "vfat")
        return facts.version == "FAT32" ? kFsFat32 : kFsFat16;
    if (facts.type == "exfat")
        return kFsExfat;
    if (facts.type == "ntfs" || facts.type == "ntfs3")
        return kFsNtfs;
    return kFsUnknown;
}

// Devices (major:minor) that hold the running system or are mounted for writing, or swap.
QSet<QString> devicesInUse(const BlockDeviceList::Roots& roots) {
    QSet<QString> inUse;
    QFile mounts(QString::fromStdString(roots.mountInfo));
    if (mounts.open(QIODevice::ReadOnly)) {
        while (!mounts.atEnd()) {
            // id parent major:minor root mount-point options ...
            const QStringList f = QString::fromUtf8(mounts.readLine(65536)).split(' ');
            if (f.size() < 6)
                continue;
            // Mountinfo fields: f[2] is major:minor, f[4] the mount point, f[5] the per-mount
            // options; the root file system counts even when read-only, any other mount only when
            // rw is among its options.
            if (f[4] == "/" || f[5].split(',').contains("rw"))
                inUse.insert(f[2]);
        }
    }
    QFile swaps(QString::fromStdString(roots.swaps));
    if (swaps.open(QIODevice::ReadOnly)) {
        swaps.readLine(4096);
        while (!swaps.atEnd()) {
            const QString device =
                QString::fromUtf8(swaps.readLine(4096)).split(' ', Qt::SkipEmptyParts).value(0);
            const QString name = QFileInfo(device).fileName();
            // The first line is the column header. A swap entry counts only when its file name has
            // a sysfs entry giving major:minor; other paths yield an empty string and add nothing.
            const QString dev = readLine(QString::fromStdString(roots.sysClassBlock) + "/" + name + "/dev");
            if (!dev.isEmpty())
                inUse.insert(dev);
        }
    }
    return inUse;
}

bool skippedDevice(const QString& name) {
    // Memory, loop and optical devices, device-mapper targets and the boot areas of eMMC chips
    // hold no card partitions.
    static const char* const prefixes[] = {"loop", "ram", "zram", "sr", "fd", "md", "dm-", "nbd"};
    for (const char* p : prefixes)
        if (name.startsWith(p))
            return true;
    // eMMC boot and RPMB areas are told by boot anywhere in the name or an rpmb ending, as in
    // mmcblk0boot0 and mmcblk0rpmb.
    return name.contains("boot") || name.endsWith("rpmb");
}

} // namespace

std::vector<EnginePartition::Description> BlockDeviceList::list(const Roots& roots) {
    std::vector<EnginePartition::Description> out;
    const QString sys = QString::fromStdString(roots.sysClassBlock);
    QDir dir(sys);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    const QSet<QString> inUse = devicesInUse(roots);
    // Disks that have partitions are represented by those partitions only.
    QSet<QString> partitioned;
    for (const QString& name : names) {
        if (!QFile::exists(sys + "/" + name + "/partition"))
            continue;
        // A partition's sysfs link resolves inside its disk's directory, so the parent's name is
        // the disk: .../mmcblk0/mmcblk0p1 gives mmcblk0. A disk with no partition table is kept
        // and listed as itself.
        partitioned.insert(QFileInfo(QFileInfo(sys + "/" + name).canonicalFilePath()).dir().dirName());
    }
    for (const QString& name : names) {
        if (skippedDevice(name))
            continue;
        const QString entry = sys + "/" + name;
        const bool isPartition = QFile::exists(entry + "/partition");
        if (!isPartition && partitioned.contains(name))
            continue;
        const QString canonical = QFileInfo(entry).canonicalFilePath();
        const QString disk = isPartition ? QFileInfo(canonical).dir().dirName() : name;
        const QString diskEntry = sys + "/" + disk;
        // Removability is read from the disk's entry, also when listing one of its partitions.
        const bool removable = readLine(diskEntry + "/removable") == "1";
        const QString majorMinor = readLine(entry + "/dev");
        const UdevFacts facts = udevFacts(QString::fromStdString(roots.udevData), majorMinor);
        // Built-in SD readers often say "not removable"; USB disks hold cards too.
        const bool card = removable || disk.startsWith("mmcblk") || canonical.contains("/usb") || facts.usb;
        EnginePartition::Description d;
        d.kind = card ? kKindRemovable : kKindFixed;
        d.path = (QString::fromStdString(roots.dev) + "/" + name).toStdString();
        // sysfs counts size in 512-byte units whatever the sector size: 62333952 units give
        // 31914983424 bytes.
        d.length = readLine(entry + "/size").toULongLong() * 512;
        // Matched on this entry's own major:minor, so a mounted partition marks only itself, not
        // its siblings or its disk.
        d.inUse = inUse.contains(majorMinor);
        // With a udev type the code comes from that alone, kFsUnknown for unlisted types, and no
        // probe is made. Only cards without a udev record are probed. A device that cannot be
        // opened is still listed, with the description's default file system and label.
        if (!facts.type.isEmpty()) {
            d.fileSystem = codeForUdevType(facts);
            d.label = facts.label.toStdU16String();
        } else if (card) {
            // No udev record: probe, which works when we may read the device (root, 'disk').
            std::string ignored;
            if (auto source = DiskSource::open(d.path, &ignored)) {
                const FileSystemProbe probe = FileSystemProbe::probe(*source);
                d.fileSystem = probe.code;
                d.label = probe.label;
            }
        }
        out.push_back(std::move(d));
    }
    return out;
}

} // namespace recovery
