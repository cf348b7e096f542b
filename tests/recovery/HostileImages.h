// Card images built to hurt: geometry that lies about the card's size, partition tables that list
// one file system many times, hundreds of deleted entries on one range, a root directory the file
// system cannot find. Used by the engine's tests and as fuzz seeds.
#pragma once

#include <QByteArray>
#include <QString>

class HostileImages {
  public:
    // A 1 MiB image whose FAT32 boot sector claims a card of nearly 2 TiB (a FAT of 512 MiB).
    static QByteArray claimsHugeGeometry();
    // A protective MBR and a GPT whose entries all start at sector 64 (each ending elsewhere),
    // followed by fileSystem at that sector.
    static QByteArray overlappingGpt(const QByteArray& fileSystem, int entries);
    // A FAT image of sizeKiB (mkfs.fat) whose root holds `entries` deleted files, each claiming
    // claimBytes from cluster 2 on, where claimed (random bytes of claimBytes, seeded) lies.
    // Empty when mkfs.fat is missing.
    static QByteArray sharedClaims(const QString& scratchDir, int sizeKiB, int entries, int claimBytes,
                                   QByteArray* claimed);
    // A FAT32 image (mkfs.fat, 33 MiB) with one deleted file, whose boot sector names a root
    // cluster far beyond the last cluster: opening works, walking the folders fails.
    static QByteArray unreachableRoot(const QString& scratchDir);
    // Short name entry of 32 bytes: name11 blank-padded, first cluster and size.
    static QByteArray fatEntry(const QByteArray& name11, quint8 attributes, quint32 cluster, quint32 size);
};
