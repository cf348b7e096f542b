/*
 * Collects what a recovery scan reports and reads the found files back, driving the library only
 * through its public interfaces. Notify receives every event during Scan: it counts them, keeps
 * progress values and records each found file with its path, size and handle, and can end the scan
 * after a set number of events. scanImage adds an image and hands its first new partition to scan,
 * which opens the scanner, sets types and mode and runs Scan with this object as the sink. After a
 * scan, read, hashes and paths work on the recorded files through the scanner that scan returned.
 */
#include "tests/recovery/ScanCollector.h"

#include "tests/recovery/DiskImageBuilder.h"

int ScanCollector::Notify(int event, int arg1, int, int, int, IFoundFile* file) {
    // Every event is counted before the stop check below, so the event that reaches
    // stopAfterEvents is still recorded.
    ++events;
    if (event == kNotifyProgress)
        progress.append(arg1);
    if (event == kNotifyFoundFile && file) {
        char16_t buffer[520] = {};
        uint32_t length = 520;
        // fromUtf16 without a length reads up to the first zero unit, which the zero-filled buffer
        // provides after the path.
        file->GetPath(buffer, &length);
        files.push_back({QString::fromUtf16(buffer), file->GetSize(), file});
    }
    // With stopAfterEvents at 0 the very first event returns -1; any negative value never stops.
    if (stopAfterEvents >= 0 && events >= stopAfterEvents)
        return -1;
    return 0;
}

bool ScanCollector::scan(IRecoveryLib* lib, IDiskPartition* partition, const QStringList& types,
                         IDiskScanner** scannerOut) {
    IDiskScanner* scanner = nullptr;
    int reserved = 0;
    // The scanner is kept only when OpenScan answers 0 and hands back a non-null pointer.
    if (lib->OpenScan(partition, kOpenScanDefault, &reserved, &scanner) != 0 || !scanner)
        return false;
    scanner->Prepare();
    IScanParam* param = nullptr;
    if (scanner->GetScanParam(&param) != 0 || !param)
        return false;
    // An empty list adds no types, leaving whatever the parameters hold by default.
    for (const QString& t : types)
        param->AddFileType(t.toLocal8Bit().constData());
    param->SetScanMode(2);
    // Prepare runs again once the types and mode are set, before Scan.
    scanner->Prepare();
    // Scan's answer is stored rather than returned, so scan still reports true for a scan that ran
    // but failed or was stopped from Notify.
    scanResult = scanner->Scan(this);
    if (scannerOut)
        *scannerOut = scanner;
    return true;
}

bool ScanCollector::scanImage(IRecoveryLib* lib, const QString& image, IDiskScanner** scannerOut,
                              const QStringList& types) {
    IDiskPartition* table[kPartitionTableSize] = {};
    int before = 0;
    // The partition count before adding the image is the index the image's first partition gets:
    // with 2 already listed, the new one is table[2].
    lib->GetPartitionList(table, &before);
    int added = 0;
    // added counts partitions; an image that yields none is treated as a failure.
    if (lib->AddDiskImage(image.toUtf8().constData(), &added) != 0 || added == 0)
        return false;
    lib->GetPartitionList(table, nullptr);
    return scan(lib, table[before], types, scannerOut);
}

recovery::BlockDeviceRoots ScanCollector::noDevices(const QString& dir) {
    recovery::BlockDeviceRoots roots;
    roots.sysClassBlock = (dir + "/no-sys").toStdString();
    roots.udevData = (dir + "/no-udev").toStdString();
    roots.mountInfo = (dir + "/no-mountinfo").toStdString();
    roots.swaps = (dir + "/no-swaps").toStdString();
    return roots;
}

QByteArray ScanCollector::read(IDiskScanner* scanner, IFoundFile* file, quint32 chunk) {
    IFileReader* reader = nullptr;
    if (scanner->OpenFile(file, &reader) != 0 || !reader)
        return {};
    const quint64 size = file->GetSize();
    // The buffer is sized to the reported length up front and cut back below to what was actually
    // read.
    QByteArray out(int(size), '\0');
    quint64 offset = 0;
    while (offset < size) {
        uint32_t got = 0;
        // Each request is the smaller of chunk and what remains: 1,200,000 bytes with the default
        // chunk reads 524288, 524288, then 151424.
        const uint32_t want = uint32_t(std::min<quint64>(chunk, size - offset));
        // An error or a read of zero bytes ends the loop, leaving a shorter result instead of zero
        // padding.
        if (reader->Read(out.data() + offset, want, offset, &got) != 0 || got == 0)
            break;
        offset += got;
    }
    out.truncate(int(offset));
    return out;
}

QMap<QString, QByteArray> ScanCollector::hashes(IDiskScanner* scanner) const {
    QMap<QString, QByteArray> out;
    for (const Found& f : files)
        out.insert(f.path, DiskImageBuilder::sha256(read(scanner, f.file)));
    return out;
}

QStringList ScanCollector::paths() const {
    QStringList out;
    for (const Found& f : files)
        out.append(f.path);
    // Sorted so lists from different scans compare whatever order the files were reported in.
    out.sort();
    return out;
}
