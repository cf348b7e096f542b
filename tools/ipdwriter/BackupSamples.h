// A small real-looking backup: all seven databases with unknown ones between them, records interleaved,
// a contact photo, multi-chunk content-store and MMS files, UCS-2 and Windows-1252 texts, an end marker.
// For the demo backup, tests, the extract tool's checks and the fuzz seeds.
//
//     writeBytes("demo.ipd", demoBackup());
//     for (auto it = files.begin(); ...) writeBytes(dir + "/" + it.key(), it.value());  //
//     demoDatabaseFiles()
#pragma once

#include "tools/ipdwriter/IpdWriter.h"

#include <QMap>

struct DemoBackup {
    QList<QByteArray> names;
    QVector<IpdRecord> records;
};

// contentBytes: size of the largest content-store file (the others are smaller).
DemoBackup demoBackupContents(int contentBytes = 300 * 1024);
QByteArray demoBackup(int contentBytes = 300 * 1024);
// The same records as a folder of single-database files, one per database, named "1.dat", "2.dat", ...
// in name-table order (unknown databases included).
QMap<QString, QByteArray> demoDatabaseFiles(int contentBytes = 300 * 1024);
