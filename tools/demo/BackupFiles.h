// Turns lists of records per database into the files a user has: a whole .ipd file, or a .bbb archive
// in one of the shapes that desktop software writes. For the demo backup, tests and benchmarks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

#include "tools/demo/ArchiveWriter.h"
#include "tools/ipdwriter/IpdWriter.h"

struct DatabaseRecords {
    QByteArray name;
    QVector<QVector<IpdField>> records;
    // Bytes before a record's fields (a message's fixed part), by record index; missing means none.
    QVector<QByteArray> leading = {};
};

enum class BbbShape {
    WholeFile,     // "Databases/Databases.ipd"
    NumberedFiles, // "Databases/1.dat", "Databases/2.dat", ... one database per file
    UidFiles,      // "Databases/<uid>.dat" named by database uid, beside "Manifest.xml"
};

// One .ipd file holding every database, records in database order.
QByteArray wholeIpdFile(const QList<DatabaseRecords>& databases);

// The entries of a .bbb archive of the given shape.
QList<ArchiveEntry> bbbEntries(const QList<DatabaseRecords>& databases, BbbShape shape);
