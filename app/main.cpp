#include "app/Quorvane.h"

#include <QApplication>
#include <QTextCodec>

int main(int argc, char* argv[]) {
    Q_INIT_RESOURCE(quorvane);
    QApplication app(argc, argv);
    QCoreApplication::addLibraryPath("./plugins");
    // Debian's Qt knows no codec called "System"; the locale's own codec is the same thing there.
    QTextCodec* codec = QTextCodec::codecForName("System");
    if (!codec)
        codec = QTextCodec::codecForLocale();
    if (codec)
        QTextCodec::setCodecForLocale(codec);
    int result = 0;
    {
        Quorvane window;
        window.show();
        result = app.exec();
    }
    return result;
}
