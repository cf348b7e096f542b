// Runs a scan through the library's interfaces, as the program does, and keeps what it reports.
#pragma once

#include "card/RecoveryInterfaces.h"
#include "recovery/BlockDeviceList.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

class ScanCollector final : public INotifySink {
  public:
    struct Found {
        QString path;
        quint64 size = 0;
        IFoundFile* file = nullptr;
    };

    // Stop after this many events (-1: never).
    int stopAfterEvents = -1;
    std::vector<Found> files;
    QList<int> progress;
    int events = 0;
    int scanResult = 0; // what Scan answered

    int Notify(int event, int arg1, int arg2, int arg3, int arg4, IFoundFile* file) override;

    // OpenScan, the types, Scan; false when the scan could not be opened.
    bool scan(IRecoveryLib* lib, IDiskPartition* partition, const QStringList& types = {},
              IDiskScanner** scannerOut = nullptr);
    // Adds image to lib and scans the first partition it adds; false when either fails.
    bool scanImage(IRecoveryLib* lib, const QString& image, IDiskScanner** scannerOut = nullptr,
                   const QStringList& types = {});
    // Roots under dir where the library finds no devices, so it lists only the images it is given.
    static recovery::BlockDeviceRoots noDevices(const QString& dir);
    // The whole content of a found file through OpenFile/Read in chunks of chunk bytes.
    static QByteArray read(IDiskScanner* scanner, IFoundFile* file, quint32 chunk = 524288);
    // path -> sha256 of every file found, read through scanner.
    QMap<QString, QByteArray> hashes(IDiskScanner* scanner) const;
    QStringList paths() const;
};
