/*
 * Builds backup files from DatabaseRecords. wholeIpdFile puts every record into one .ipd, tagged
 * with its database's position in the list. bbbEntries lists a .bbb archive's entries: a manifest,
 * a Databases/ folder, and then either that whole .ipd or one .dat per database. The .dat files
 * are named by position or by uid, and uidOf keeps those uids the same as the ones the manifest
 * lists.
 */
#include "tools/demo/BackupFiles.h"

#include <QString>

namespace {

// Made-up database uids, as a manifest lists them.
quint32 uidOf(int index) {
    // Index 0 gives 125, index 1 gives 132 and index 2 gives 139.
    return 125u + 7u * quint32(index);
}

// Lists each database's uid, record count and name in list order.
QByteArray manifest(const QList<DatabaseRecords>& databases) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BlackBerry_Backup>\n"
                     "<Version>3.0</Version>\n<Databases>\n";
    for (int i = 0; i < databases.size(); ++i)
        xml += "<Database uid=\"" + QByteArray::number(uidOf(i)) + "\" recordCount=\"" +
               QByteArray::number(databases.at(i).records.size()) + "\">" + databases.at(i).name +
               "</Database>\n";
    return xml + "</Databases>\n</BlackBerry_Backup>\n";
}

} // namespace

QByteArray wholeIpdFile(const QList<DatabaseRecords>& databases) {
    QList<QByteArray> names;
    QVector<IpdRecord> records;
    for (int id = 0; id < databases.size(); ++id) {
        names << databases.at(id).name;
        const DatabaseRecords& database = databases.at(id);
        for (int i = 0; i < database.records.size(); ++i) {
            IpdRecord record;
            // The database id is the position in the list, the same order in which names are given
            // to buildIpdFile.
            record.databaseId = quint16(id);
            record.fields = database.records.at(i);
            // leading.value(i) gives an empty array when the vector is shorter than the record
            // list, so those records get no leading bytes.
            record.leading = database.leading.value(i);
            records << record;
        }
    }
    return buildIpdFile(names, records);
}

QList<ArchiveEntry> bbbEntries(const QList<DatabaseRecords>& databases, BbbShape shape) {
    QList<ArchiveEntry> entries;
    entries << ArchiveEntry{"Manifest.xml", manifest(databases), ArchiveEntry::Kind::File, {}};
    entries << ArchiveEntry{"Databases/", {}, ArchiveEntry::Kind::Folder, {}};
    if (shape == BbbShape::WholeFile) {
        entries << ArchiveEntry{
            "Databases/Databases.ipd", wholeIpdFile(databases), ArchiveEntry::Kind::File, {}};
        return entries;
    }
    for (int i = 0; i < databases.size(); ++i) {
        QVector<IpdRecord> records;
        const DatabaseRecords& database = databases.at(i);
        for (int r = 0; r < database.records.size(); ++r) {
            IpdRecord record;
            record.fields = database.records.at(r);
            record.leading = database.leading.value(r);
            records << record;
        }
        // NumberedFiles counts from 1 while UidFiles uses the manifest's uid: the third database
        // becomes 3.dat or 139.dat.
        const quint32 number = shape == BbbShape::NumberedFiles ? quint32(i + 1) : uidOf(i);
        entries << ArchiveEntry{"Databases/" + QString::number(number) + ".dat",
                                buildDatabaseFile(databases.at(i).name, records),
                                ArchiveEntry::Kind::File,
                                {}};
    }
    return entries;
}
