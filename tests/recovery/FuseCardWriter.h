// Writes files into exFAT and NTFS card images the way a handset or a computer does: through the
// file system's own driver, mounted with FUSE (exfat-fuse over a loop device, ntfs-3g over the image
// file), so that the images hold what real drivers make of interleaved writes, deletions and quick
// formats. Needs root, /dev/fuse and, for exFAT, a free loop device; available() says whether this
// machine has them, and the tests skip otherwise.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class FuseCardWriter {
  public:
    enum class FileSystem { Exfat, Ntfs };
    // One write: bytes appended to file (a name in the card's root folder), flushed to the card
    // before the next write, so that writes to two files in turn leave both fragmented.
    struct Write {
        QString file;
        QByteArray bytes;
    };

    static bool available(FileSystem fs);
    // A fresh card of sizeMiB with the writes done in order, then the files in remove deleted.
    // false (and the reason in *log) when any step fails.
    static bool build(const QString& image, FileSystem fs, int sizeMiB, const QList<Write>& writes,
                      const QStringList& remove, QString* log = nullptr);
    // A quick format of the card, as a camera's "format" does: new, empty metadata, data left.
    static bool reformat(const QString& image, FileSystem fs, QString* log = nullptr);
    // Files saved at once, as a phone saves a burst: the first half of each, then the rest of each,
    // so that each lies in two fragments with the others' clusters between.
    static QList<Write> inHalves(const QList<QPair<QString, QByteArray>>& files);
};
