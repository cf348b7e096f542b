// Writes the fuzz corpus seeds: generated backups and single-database files, intact and damaged.
#include "tools/ipdwriter/BackupSamples.h"

#include "tests/fuzz/SeedFolder.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDir out;
    if (!openSeedFolder(argc, argv, "quorvane-fuzz-seeds", out))
        return 2;
    bool ok = true;
    // Small content so that the mutator spends its time on structure.
    const QByteArray whole = demoBackup(2000);
    ok &= writeBytes(out.filePath("demo.ipd"), whole);
    ok &= writeBytes(out.filePath("demo-truncated.ipd"), whole.left(whole.size() * 2 / 3));
    const DemoBackup contents = demoBackupContents(2000);
    IpdRecord liar = contents.records.at(0);
    liar.lengthOverride = 0xfffffff0ll;
    ok &= writeBytes(out.filePath("huge-length.ipd"),
                     buildIpdFile(contents.names, {liar, contents.records.at(1)}));
    const QMap<QString, QByteArray> files = demoDatabaseFiles(2000);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        ok &= writeBytes(out.filePath("single-" + it.key()), it.value());
    return ok ? 0 : 1;
}
