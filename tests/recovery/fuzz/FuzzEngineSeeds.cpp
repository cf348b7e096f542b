// Writes the seed corpus for the engine's fuzz targets: one file of each carved format and small
// FAT images with deleted files (when dosfstools and mtools are there), and the hostile card
// images the engine is tested against, cut to the fuzzers' input limit.
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/HostileImages.h"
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
    DiskImageBuilder::writeFile(out + "/huge-geometry.img", HostileImages::claimsHugeGeometry());
    const QString inner = out + "/gpt-inner.img";
    if (DiskImageBuilder::makeFat(inner, 512, "INNER", 12)) {
        QFile f(inner);
        if (f.open(QIODevice::ReadOnly))
            DiskImageBuilder::writeFile(out + "/overlapping-gpt.img",
                                        HostileImages::overlappingGpt(f.readAll(), 128));
        QFile::remove(inner);
    }
    const QByteArray claims = HostileImages::sharedClaims(out, 1000, 300, 600 * 1024, nullptr);
    if (!claims.isEmpty())
        DiskImageBuilder::writeFile(out + "/shared-claims.img", claims);
    // The boot sector, FATs and first clusters: enough for the root cluster to be looked up.
    const QByteArray noRoot = HostileImages::unreachableRoot(out);
    if (!noRoot.isEmpty())
        DiskImageBuilder::writeFile(out + "/unreachable-root.img", noRoot.left(1 << 20));
    // A picture and an archive each in two fragments with noise between, for the joining of fragments.
    for (const char* ext : {"png", "zip"}) {
        const QByteArray file = SampleFiles::make(ext, 20000, 3);
        QByteArray card(128 * 1024, '\0');
        QByteArray noise(8192, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + (i >> 5) * 131) & 0xff);
        card.replace(4096, 2048, file.left(2048));
        card.replace(4096 + 2048, noise.size(), noise);
        card.replace(4096 + 2048 + noise.size(), file.size() - 2048, file.mid(2048));
        DiskImageBuilder::writeFile(out + QString("/two-fragments-%1.img").arg(ext), card);
    }
    return 0;
}
