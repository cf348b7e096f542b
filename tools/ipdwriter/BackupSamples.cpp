/*
 * Builds the demo backup's records in memory and turns them into either one IPD file or one file
 * per database. demoBackupContents fixes the database name table and appends records in a mixed
 * order, each tagged with its name's index; demoBackup and demoDatabaseFiles both start from it,
 * so the two forms hold the same records. Binary content comes from pattern(), which gives the
 * same bytes for the same size and seed on every run.
 */
#include "tools/ipdwriter/BackupSamples.h"

#include "tools/ipdwriter/PimFields.h"

using namespace IpdFields;

namespace {

// id is the database's index in the name table, as the enum in demoBackupContents gives it.
IpdRecord rec(quint16 id, const QVector<IpdField>& fields) {
    IpdRecord r;
    r.databaseId = id;
    r.fields = fields;
    return r;
}

// Each byte is the top eight bits of the next step of a 32-bit generator started from the seed, so
// files differ by seed and stay the same between runs.
QByteArray pattern(int size, int seed) {
    QByteArray out(size, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = char(x >> 24);
    }
    return out;
}

} // namespace

DemoBackup demoBackupContents(int contentBytes) {
    DemoBackup b;
    b.names = {"Phone Call Logs", "Tasks", "Address Book - All", "SMS Messages", "Browser Bookmarks",
               "MMS Messages",    "Memos", "Calendar - All",     "Content Store"};
    // The values follow the order of names, so Calls is 0 for "Phone Call Logs" and Content is 8
    // for "Content Store"; changing one list means changing the other.
    enum { Calls, Tasks, Contacts, Sms, Bookmarks, Mms, Memos, Calendar, Content };
    QVector<IpdRecord>& r = b.records;
    r << rec(
        Contacts,
        contactFields({text(32, "Smith"), text(32, "Ann"), text(33, "Acme Ltd"), text(55, "Engineer"),
                       text(1, "ann@example.org"), text(6, "+44 20 7946 0001"), text(8, "+44 7700 900123"),
                       text(10, "2100ABCD"), text(35, "1 High Street"), text(38, "London"),
                       text(39, "Greater London"), text(41, "EC1A 1BB"), text(40, "United Kingdom"),
                       text(82, "1980-04-01"), text(54, "http://example.org/ann"),
                       text(64, "Met at the fair<br>2009"), bytes(77, pngPicture(48, 64))}));
    r << rec(Calls, callLogFields("Ann Smith", "+44 7700 900123", 1, 300));
    r << rec(Tasks, taskFields("Call the bank", "about the new card",
                               QDateTime(QDate(2010, 1, 4), QTime(9, 30), Qt::UTC), 0, 0));
    r << rec(Sms, smsFields(true, "+44 7700 900123", "See you at 8?", 1262304000000ull));
    r << rec(Contacts, contactFields({text(32, "Lee"), text(7, "555 0101"), text(17, "555 0102")}));
    r << rec(Sms, smsFields(false, "+44 7700 900123", "Yes, at the station.", 1262304060000ull));
    r << rec(Sms, smsFields(true, "+30 21 0000 0000", QString::fromUtf8("Καλημέρα! Τι κάνεις;"),
                            1262304120000ull, SmsCoding::Ucs2));
    r << rec(Sms, smsFields(true, "+86 10 0000 0000", QString::fromUtf8("你好，明天见"), 1262304180000ull,
                            SmsCoding::Ucs2));
    r << rec(Calls, callLogFields("", "+1 555 0100", 0, 42));
    r << rec(Bookmarks, bookmarkFields("Example", "http://example.org"));
    r << rec(Calls, callLogFields("Lee", "555 0101", 3, 0));
    // At the default 307200 bytes, contentBytes / 100 is 3072 copies of the 28-byte line, 86016
    // bytes; below 100 bytes qMax still keeps one copy.
    r << rec(Mms,
             mmsFields({"+44 7700 900123", "+44 7700 900456"}, "holiday.txt",
                       QByteArray("Greetings from the seaside!\n").repeated(qMax(1, contentBytes / 100))));
    r << rec(Memos, memoFields("Shopping", "milk<br>eggs&nbsp;bread\r\n"));
    // An older handset's memo in Windows-1252.
    r << rec(Memos, {bytes(1, QByteArray("Caf\xe9 list\0", 10)), bytes(2, QByteArray("cr\xe8me br\xfbl\xe9"
                                                                                     "e \x80 4",
                                                                                     16) +
                                                                              '\0')});
    r << rec(Calendar, calendarFields("Dentist", "Room 4"));
    r << rec(Calendar, calendarFields({text(2, "Lunch"), text(2, " at noon"), text(3, "with Ann")}));
    // The largest file, exactly contentBytes; the tone further down is a third of that, 102400
    // bytes at the default.
    r << rec(Content, contentStoreFields("BlackBerry/pictures/IMG00001.jpg", pattern(contentBytes, 1)));
    r << rec(Content,
             contentStoreFields("BlackBerry/documents/notes.txt", QByteArray("plain notes\n").repeated(20)));
    // Built from its two fields directly rather than through contentStoreFields.
    r << rec(Content, {text(1, "BlackBerry/empty.dat"), integer(7, 0, 8)});
    r << rec(Content, contentStoreFields("BlackBerry/music/tone.mp3", pattern(contentBytes / 3, 2)));
    return b;
}

QByteArray demoBackup(int contentBytes) {
    const DemoBackup b = demoBackupContents(contentBytes);
    return buildIpdFile(b.names, b.records, endMarker());
}

QMap<QString, QByteArray> demoDatabaseFiles(int contentBytes) {
    const DemoBackup b = demoBackupContents(contentBytes);
    QMap<QString, QByteArray> files;
    // Each name gets a file, even one with no records, and records keep their order within each
    // database.
    for (int id = 0; id < b.names.size(); ++id) {
        QVector<IpdRecord> records;
        for (const IpdRecord& r : b.records) {
            if (r.databaseId == id)
                records.append(r);
        }
        // QMap orders keys as strings, so with ten or more names "10.dat" would sort before
        // "2.dat".
        files.insert(QString::number(id + 1) + QStringLiteral(".dat"),
                     buildDatabaseFile(b.names.at(id), records));
    }
    return files;
}
