// The output folder of a seed generator, from its one argument.
#pragma once

#include <QDir>
#include <QString>

#include <cstdio>

// False, with a line on stderr, when the arguments are not one folder or it cannot be created.
inline bool openSeedFolder(int argc, char** argv, const char* tool, QDir& out) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", tool);
        return false;
    }
    out = QDir(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return false;
    }
    return true;
}
