// Writes ZIP archives entry by entry, for .bbb backups made by the demo generator and the tests
// (including hostile ones: names and links are stored exactly as given).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct ArchiveEntry {
    enum class Kind { File, Folder, SymbolicLink, HardLink };
    QString name;
    QByteArray data;
    Kind kind = Kind::File;
    QString linkTarget;
    // Stored with the traditional PKWARE encryption under the password "password".
    bool encrypted = false;
};

// Writes entries in order into a new ZIP archive at path; false when it cannot be written.
bool writeZipArchive(const QString& path, const QList<ArchiveEntry>& entries);
