// Writes the seed corpus for the engine's fuzz targets: one file of each carved format and small
// FAT images with deleted files (when dosfstools and mtools are there).
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/SampleFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString out = app.arguments().value(1, "corpus");
    QDir().mkpath(out);
    for (const QString& ext : SampleFiles::extensions())
        DiskImageBuilder::writeFile(out + "/seed." + ext, SampleFiles::make(ext, 3000, 1));
    // Small enough for the fuzzers' input limit of 1 MiB.
    for (int kib : {256, 1000}) {
        const QString image = out + QString("/fat%1k.img").arg(kib);
        if (!DiskImageBuilder::makeFat(image, kib, "SEED", 12))
            continue;
        const QString file = out + "/PHOTO.JPG";
        DiskImageBuilder::writeFile(file, SampleFiles::make("jpg", 3000, 2));
        DiskImageBuilder::copyIn(image, {file}, "::/");
        DiskImageBuilder::remove(image, {"::/PHOTO.JPG"});
        QFile::remove(file);
    }
    return 0;
}
