#include "tests/recovery/HostileImages.h"

#include "tests/recovery/DiskImageBuilder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

void putLe16(QByteArray* b, int at, quint16 v) {
    qToLittleEndian(v, b->data() + at);
}
void putLe32(QByteArray* b, int at, quint32 v) {
    qToLittleEndian(v, b->data() + at);
}
void putLe64(QByteArray* b, int at, quint64 v) {
    qToLittleEndian(v, b->data() + at);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QByteArray HostileImages::fatEntry(const QByteArray& name11, quint8 attributes, quint32 cluster,
                                   quint32 size) {
    QByteArray e(32, '\0');
    e.replace(0, 11, name11.leftJustified(11, ' ', true));
    e[11] = char(attributes);
    putLe16(&e, 20, quint16(cluster >> 16));
    putLe16(&e, 26, quint16(cluster & 0xFFFF));
    putLe32(&e, 28, size);
    return e;
}

QByteArray HostileImages::claimsHugeGeometry() {
    QByteArray image(1 << 20, '\0');
    // FAT32 boot sector: 512-byte sectors, 32 per cluster, 32 reserved, 2 FATs of 1048576 sectors
    // (room for 2^27 clusters), 0xFFFFFFFF sectors in all.
    const QByteArray jump("\xEB\x58\x90MSWIN4.1", 11);
    image.replace(0, jump.size(), jump);
    putLe16(&image, 11, 512);
    image[13] = 32;
    putLe16(&image, 14, 32);
    image[16] = 2;
    image[21] = char(0xF8);
    putLe32(&image, 32, 0xFFFFFFFFu);
    putLe32(&image, 36, 1048576);
    putLe32(&image, 44, 2);
    putLe16(&image, 48, 1);
    putLe16(&image, 50, 6);
    image[66] = 0x29;
    image.replace(71, 19, QByteArray("HUGE       FAT32   "));
    image[510] = char(0x55);
    image[511] = char(0xAA);
    // The first FAT entries as a formatter writes them: media, end of chain, the root's end.
    const QByteArray fat("\xF8\xFF\xFF\x0F\xFF\xFF\xFF\x0F\xFF\xFF\xFF\x0F", 12);
    image.replace(32 * 512, fat.size(), fat);
    return image;
}

QByteArray HostileImages::overlappingGpt(const QByteArray& fileSystem, int entries) {
    const qint64 firstLba = 64;
    const qint64 sectors = (fileSystem.size() + 511) / 512;
    QByteArray image(int(firstLba * 512), '\0');
    image += fileSystem;
    image += QByteArray(int(sectors * 512 - fileSystem.size()), '\0');
    // Protective MBR: one entry of type 0xEE over the whole disk.
    image[446 + 4] = char(0xEE);
    putLe32(&image, 446 + 8, 1);
    putLe32(&image, 446 + 12, quint32(image.size() / 512 - 1));
    image[510] = char(0x55);
    image[511] = char(0xAA);
    QByteArray header(92, '\0');
    header.replace(0, 8, "EFI PART");
    putLe64(&header, 72, 2);
    putLe32(&header, 80, quint32(entries));
    putLe32(&header, 84, 128);
    image.replace(512, header.size(), header);
    for (int i = 0; i < entries; ++i) {
        const int at = 1024 + i * 128;
        image[at] = char(0xA2); // any non-zero type
        image[at + 16] = char(i + 1);
        putLe64(&image, at + 32, quint64(firstLba));
        putLe64(&image, at + 40, quint64(firstLba + sectors - 1 - i % 7));
    }
    return image;
}

QByteArray HostileImages::sharedClaims(const QString& scratchDir, int sizeKiB, int entries, int claimBytes,
                                       QByteArray* claimed) {
    const QString path = scratchDir + "/shared-claims.img";
    if (!DiskImageBuilder::makeFat(path, sizeKiB, "CLAIMS", sizeKiB > 4096 ? 16 : 12, 1))
        return {};
    QByteArray image = readAll(path);
    QFile::remove(path);
    const int sector = qFromLittleEndian<quint16>(image.constData() + 11);
    const int reserved = qFromLittleEndian<quint16>(image.constData() + 14);
    const int fats = quint8(image[16]);
    const int rootEntries = qFromLittleEndian<quint16>(image.constData() + 17);
    const int fatSectors = qFromLittleEndian<quint16>(image.constData() + 22);
    const int root = (reserved + fats * fatSectors) * sector;
    const int data = root + rootEntries * 32;
    if (entries + 1 > rootEntries || data + claimBytes > image.size())
        return {};
    QRandomGenerator rng(entries);
    QByteArray bytes(claimBytes, '\0');
    for (char& c : bytes)
        c = char(rng.bounded(256));
    image.replace(data, bytes.size(), bytes);
    // The label entry mkfs wrote stays first; the deleted entries follow it.
    for (int i = 0; i < entries; ++i) {
        QByteArray e =
            fatEntry(QString("F%1BIN").arg(i, 7, 10, QChar('0')).toLatin1(), 0x20, 2, quint32(claimBytes));
        e[0] = char(0xE5);
        image.replace(root + 32 * (i + 1), 32, e);
    }
    if (claimed)
        *claimed = bytes;
    return image;
}

QByteArray HostileImages::unreachableRoot(const QString& scratchDir) {
    const QString path = scratchDir + "/unreachable-root.img";
    const QString file = scratchDir + "/GONE.TXT";
    if (!DiskImageBuilder::makeFat(path, 33 * 1024, "NOROOT", 32, 1) ||
        !DiskImageBuilder::writeFile(file, QByteArray(3000, 'g')) ||
        !DiskImageBuilder::copyIn(path, {file}, "::/") || !DiskImageBuilder::remove(path, {"::/GONE.TXT"}))
        return {};
    QFile::remove(file);
    QByteArray image = readAll(path);
    QFile::remove(path);
    putLe32(&image, 44, 0x0FFFFFF0);
    return image;
}
