// quorvane-demo OUTDIR: writes the demo backup as OUTDIR/demo.ipd and OUTDIR/demo.bbb.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "tools/demo/DemoHandset.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: quorvane-demo OUTDIR\n";
        return 2;
    }
    const QString folder = args.at(1);
    QDir().mkpath(folder);
    const QList<DatabaseRecords> databases = DemoHandset::databases();
    const bool ipd = writeBytes(folder + "/demo.ipd", wholeIpdFile(databases));
    // Folder shape with uid-named files and a manifest, as current desktop software writes them.
    const bool bbb = writeZipArchive(folder + "/demo.bbb", bbbEntries(databases, BbbShape::UidFiles));
    if (!ipd || !bbb) {
        err << "cannot write the demo backup into " << folder << "\n";
        return 1;
    }
    QTextStream(stdout) << folder << "/demo.ipd\n" << folder << "/demo.bbb\n";
    return 0;
}
