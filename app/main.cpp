// Program entry: the application object, plug-in path and local 8-bit codec, then the one window.
#include "app/Quorvane.h"

#include <QApplication>
#include <QFont>
#include <QTextCodec>

int main(int argc, char* argv[]) {
    // The skin lives in a static library, whose resource registration the linker would otherwise drop.
    Q_INIT_RESOURCE(quorvane);
    int result = 0;
    {
        QApplication app(argc, argv);
        // Relative on purpose: resolved against the working directory, not the program's folder.
        QCoreApplication::addLibraryPath("./plugins");
        // The labels ask for "Lucida Bright", which Debian does not ship; fontconfig would fall back to a
        // wide sans face that clips the fixed-width labels. These serif faces fit them.
        QFont::insertSubstitutions("Lucida Bright",
                                   {"Liberation Serif", "Nimbus Roman", "DejaVu Serif Condensed"});
        // Debian's Qt knows no codec called "System"; the locale's own codec is the same thing there.
        QTextCodec* codec = QTextCodec::codecForName("System");
        if (!codec)
            codec = QTextCodec::codecForLocale();
        if (codec)
            QTextCodec::setCodecForLocale(codec);
        Quorvane window;
        window.show();
        result = app.exec();
    }
    Q_CLEANUP_RESOURCE(quorvane);
    return result;
}
