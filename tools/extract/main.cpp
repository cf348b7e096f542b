// quorvane-extract: reads a BlackBerry backup from the command line (see ExtractModes.h for the modes).
#include "tools/extract/ExtractModes.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    // The file descriptors themselves, unbuffered: the dump hands over 64 KB at a time, which a
    // stdio stream and a QFile buffer would each copy once more.
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    const int code = runExtract(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
