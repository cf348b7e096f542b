#include "tools/recover/PathConfinement.h"

#include <QStringList>

namespace {

// Linux refuses only "/" and NUL in a name; control characters are replaced too, since no file
// manager shows them, and a name is cut to the 255 bytes a Linux file system allows.
QString confinedComponent(const QString& component) {
    QString name;
    for (const QChar c : component)
        name.append(c.unicode() < 0x20 || c == QChar(0x7F) ? QChar('_') : c);
    if (name == "." || name == "..")
        name = "_";
    while (name.toUtf8().size() > 255)
        name.chop(1);
    return name;
}

} // namespace

QString confinedPath(const QString& root, const QString& reported) {
    QStringList parts;
    // Both separators count: a FAT or NTFS name never holds either.
    for (const QString& part : QString(reported).replace('\\', '/').split('/', Qt::SkipEmptyParts)) {
        const QString name = confinedComponent(part);
        if (!name.isEmpty())
            parts.append(name);
    }
    if (parts.isEmpty())
        parts.append("_");
    return root + "/" + parts.join('/');
}
