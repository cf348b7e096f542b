// quorvane-extract: reads a BlackBerry backup from the command line (see ExtractModes.h for the modes).
#include "tools/extract/ExtractModes.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    const int code = runExtract(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
