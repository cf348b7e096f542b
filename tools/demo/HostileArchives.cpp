#include "tools/demo/HostileArchives.h"

#include "tools/ipdwriter/IpdWriter.h"

using Kind = ArchiveEntry::Kind;

QByteArray sampleMemoDatabaseFile() {
    return buildDatabaseFile("Memos", {{0, IpdFields::memoFields("Shopping", "milk")}});
}

QList<HostileArchive> hostileArchives() {
    const ArchiveEntry memos{"Databases/1.dat", sampleMemoDatabaseFile(), Kind::File, {}};
    QString deep = "Databases";
    while (deep.size() < 1200)
        deep += "/deep";
    return {
        {"plain", {{"Databases/", {}, Kind::Folder, {}}, memos}},
        // "s" is the folder itself on disk, so the second link climbs out although its text cancels.
        {"link climbing through a link to its folder",
         {{"s", {}, Kind::SymbolicLink, "."},
          {"Databases/Databases.ipd", {}, Kind::SymbolicLink, "../s/../planted.ipd"}}},
        // Unpacked into "work", the link leads to "fifo" beside it.
        {"link to a FIFO", {{"Databases/1.dat", {}, Kind::SymbolicLink, "../../fifo"}}},
        {"duplicate database file",
         {memos,
          {"Databases/1.dat",
           buildDatabaseFile("Memos", {{0, IpdFields::memoFields("Later", "wins")}}),
           Kind::File,
           {}}}},
        {"encrypted file the reader does not need",
         {{"Manifest.xml", "<BlackBerry_Backup/>", Kind::File, {}, true}, memos}},
        {"encrypted database file",
         {memos, {"Databases/3.dat", sampleMemoDatabaseFile(), Kind::File, {}, true}}},
        // Two megabytes of zeros deflate to a few kilobytes: an expansion no backup has.
        {"expansion beyond any backup",
         {memos, {"Databases/2.dat", QByteArray(2 << 20, '\0'), Kind::File, {}}}},
        {"path deeper than the system allows", {memos, {deep + "/x.dat", "x", Kind::File, {}}}},
    };
}

QList<ArchiveEntry> hostileArchive(const QString& name) {
    for (const HostileArchive& archive : hostileArchives())
        if (archive.name == name)
            return archive.entries;
    return {};
}
