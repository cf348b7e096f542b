// Builds disk-image fixtures for the engine's tests and benchmark with the system's own tools
// (mkfs.fat, mkfs.exfat, mtools), no root and no mounting.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class DiskImageBuilder {
  public:
    // Runs program with arguments; false (and the output in *log) when it fails or is missing.
    static bool run(const QString& program, const QStringList& arguments, QString* log = nullptr);
    static bool haveTool(const QString& program);

    // A FAT image of sizeKiB with the given label; fatBits 12, 16 or 32 (0: mkfs.fat decides).
    static bool makeFat(const QString& image, int sizeKiB, const QString& label, int fatBits = 0,
                        int sectorsPerCluster = 0);
    static bool makeExfat(const QString& image, qint64 bytes, const QString& label);
    // mtools: "::" paths inside the image.
    static bool mkdir(const QString& image, const QString& dir);
    static bool copyIn(const QString& image, const QStringList& files, const QString& targetDir);
    static bool remove(const QString& image, const QStringList& paths);
    // Writes an empty file into the image (reuses a free directory slot, allocates no cluster).
    static bool touch(const QString& image, const QString& path, const QString& scratchDir);

    // Writes file with bytes; false on failure.
    static bool writeFile(const QString& path, const QByteArray& bytes);
    // Writes bytes at offset into an existing file.
    static bool patch(const QString& path, qint64 offset, const QByteArray& bytes);
    static QByteArray sha256(const QByteArray& bytes);
};
