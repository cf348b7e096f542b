// What a writer did to a folder, for fuzz targets that check it: every file's bytes and every link's target
// before and after, and the report of a broken rule.
#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>

#include <cstdio>
#include <cstdlib>

inline QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and link below dir, links never followed: a file's bytes, a link as "<link to TARGET>".
inline QHash<QString, QByteArray> folderSnapshot(const QString& dir) {
    QHash<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            files.insert(path, "<link to " + info.symLinkTarget().toUtf8() + ">");
        else if (info.isFile())
            files.insert(path, readWholeFile(path));
    }
    return files;
}

// A broken rule: says which, on stderr, and aborts, so the fuzzer keeps the input.
[[noreturn]] inline void fuzzViolation(const char* area, const char* what, const QString& path) {
    std::fprintf(stderr, "%s: %s: %s\n", area, what, qPrintable(path));
    std::abort();
}
