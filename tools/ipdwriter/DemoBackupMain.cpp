// quorvane-demo-backup FILE.ipd [FOLDER]: writes the generated real-looking backup, and optionally the same
// records as a folder of single-database files (as a .bbb archive's "Databases" folder holds them).
#include "tools/ipdwriter/BackupSamples.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "usage: quorvane-demo-backup FILE.ipd [FOLDER]\n");
        return 2;
    }
    if (!writeBytes(args.at(0), demoBackup())) {
        std::fprintf(stderr, "quorvane-demo-backup: cannot write %s\n", qPrintable(args.at(0)));
        return 1;
    }
    if (args.size() == 2) {
        const QDir folder(args.at(1));
        const QMap<QString, QByteArray> files = demoDatabaseFiles();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!folder.mkpath(".") || !writeBytes(folder.filePath(it.key()), it.value())) {
                std::fprintf(stderr, "quorvane-demo-backup: cannot write into %s\n", qPrintable(args.at(1)));
                return 1;
            }
        }
    }
    return 0;
}
