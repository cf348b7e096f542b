// Archives that a .bbb must never be allowed to do harm with, each the smallest that shows one fault:
// links out of the folder, duplicate names, encryption, expansion beyond any backup, over-long paths.
// Shared by the opening tests and the seeds of the archive fuzz target.
#pragma once

#include "tools/demo/ArchiveWriter.h"

#include <QList>
#include <QString>

struct HostileArchive {
    QString name;
    QList<ArchiveEntry> entries;
};

// Database file contents: a small single-database file of the memo database with one memo.
QByteArray sampleMemoDatabaseFile();

QList<HostileArchive> hostileArchives();
// The archive of that name from hostileArchives(); empty entries when there is none.
QList<ArchiveEntry> hostileArchive(const QString& name);
