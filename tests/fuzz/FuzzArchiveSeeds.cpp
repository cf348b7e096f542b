// Writes the seeds of the archive fuzz target: the demo backup as a .bbb in its three shapes, and every
// hostile archive the opening tests use.
#include "tools/demo/BackupFiles.h"
#include "tools/demo/DemoHandset.h"
#include "tools/demo/HostileArchives.h"

#include "tests/fuzz/SeedFolder.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    // The demo handset draws its photos, which needs a GUI application (offscreen will do).
    QGuiApplication app(argc, argv);
    QDir out;
    if (!openSeedFolder(argc, argv, "quorvane-fuzz-archive-seeds", out))
        return 2;
    bool ok = true;
    const QList<DatabaseRecords> demo = DemoHandset::databases();
    ok &= writeZipArchive(out.filePath("demo-whole.bbb"), bbbEntries(demo, BbbShape::WholeFile));
    ok &= writeZipArchive(out.filePath("demo-numbered.bbb"), bbbEntries(demo, BbbShape::NumberedFiles));
    ok &= writeZipArchive(out.filePath("demo-uid.bbb"), bbbEntries(demo, BbbShape::UidFiles));
    int number = 0;
    for (const HostileArchive& archive : hostileArchives())
        ok &= writeZipArchive(out.filePath(QString("hostile-%1.bbb").arg(++number)), archive.entries);
    return ok ? 0 : 1;
}
