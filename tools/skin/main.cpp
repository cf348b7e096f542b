// quorvane-skin OUTDIR: draws every image of the skin bundle into OUTDIR (run with
// QT_QPA_PLATFORM=offscreen).
#include "tools/skin/SkinArtwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: quorvane-skin OUTDIR\n";
        return 2;
    }
    const QDir out(args.at(1));
    if (!QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << "\n";
        return 1;
    }
    int failures = 0;
    for (const SkinImage& item : SkinArtwork::allImages()) {
        QImageWriter writer(out.filePath(item.name), "png");
        // Smallest PNG: the bundle stores the files as they are, uncompressed by rcc.
        writer.setQuality(0);
        if (!writer.write(item.image.convertToFormat(QImage::Format_ARGB32))) {
            err << item.name << ": " << writer.errorString() << "\n";
            ++failures;
        }
        if (item.name == "smallog.png") {
            // The program file's own icon is the window icon in the .ico container.
            QImageWriter icon(out.filePath("bbicon.ico"), "ico");
            if (!icon.write(item.image.convertToFormat(QImage::Format_ARGB32))) {
                err << "bbicon.ico: " << icon.errorString() << "\n";
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
