// libFuzzer entry point over the whole road of a .bbb: archive bytes -> unpacking into a private
// temporary folder -> reading -> export into another. Disk use per input is capped by the unpacking
// limits; time and memory by libFuzzer's -timeout and -rss_limit_mb.
#include "backup/IpdReader.h"
#include "viewing/BackupExport.h"
#include "viewing/BackupOpening.h"
#include "viewing/BackupRecordCollector.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Undecodable pictures make the image decoders warn on every input; the warnings are expected and slow.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_archive";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* const application =
        (qInstallMessageHandler(quiet), new QCoreApplication(argc, argv));
    (void)application;

    QTemporaryDir work;
    QTemporaryDir exported;
    if (!work.isValid() || !exported.isValid())
        return 0;
    const QString backup = work.filePath("input.bbb");
    QFile file(backup);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return 0;
    file.close();

    BackupOpening::UnpackLimits limits;
    limits.maxTotalBytes = 16 << 20;
    limits.ratioFloorBytes = 1 << 20;
    const BackupOpening::PreparedBackup prepared =
        BackupOpening::PrepareBackupFile(backup, work.filePath("unpacked"), limits);
    if (prepared.failure != BackupOpening::OpeningFailure::None)
        return 0;
    BackupRecordCollector collector;
    Backup::IpdReader reader;
    if (prepared.folderMode)
        reader.scanDatabaseFolder(prepared.path, collector);
    else
        reader.scanBackupFile(prepared.path, collector);
    BackupExport::exportAll(collector.records(), BackupExport::exportFolderFor(exported.path()));
    return 0;
}
