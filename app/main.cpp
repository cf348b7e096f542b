// Program entry: the application object, plug-in path and local 8-bit codec, then the one window.
#include "app/Quorvane.h"

#include <QApplication>
#include <QTextCodec>

int main(int argc, char* argv[]) {
    // The skin lives in a static library, whose resource registration the linker would otherwise drop.
    Q_INIT_RESOURCE(quorvane);
    int result = 0;
    {
        QApplication app(argc, argv);
        // Relative on purpose: resolved against the working directory, not the program's folder.
        QCoreApplication::addLibraryPath("./plugins");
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
