/*
 * Writes one diagnostic text as Latin-1; it succeeds only when the file opens and every byte is
 * written.
 */
#include "backup/DiagnosticDump.h"

#include <QDir>
#include <QFile>

namespace Backup {

bool writeNumberFile(const QString& folder, int number, const QString& text) {
    QFile file(QDir(folder).filePath(QString::number(number) + QStringLiteral(".txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toLatin1();
    return file.write(bytes) == bytes.size();
}

} // namespace Backup
