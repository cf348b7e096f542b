// Prints how long the window's user-interface thread needs to show a category of 100,000 records,
// to sort it and to answer a row click, and how long the export of 100,000 records with 1,000
// content files takes. Run offscreen: QT_QPA_PLATFORM=offscreen bench_viewing [RECORDS [views]]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/Quorvane.h"
#include "viewing/BackupExport.h"

namespace {

// Shared stream on standard output for the timing lines and the counts printed between them.
QTextStream out(stdout);

// The show calls are timed together with the event processing that follows them (layout and the
// first paint), which is what the user waits for.
template <typename F> double millisecondsOf(F&& run) {
    // nsecsElapsed() is divided by 1e6 to give fractional milliseconds: 1,234,567 ns becomes
    // 1.234567, which report prints as 1.2.
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

void report(const char* what, double ms) {
    // The field width -58 left-aligns the label in 58 characters, and the time is right-aligned in
    // 9 characters with one decimal, so the columns line up.
    out << QString("%1 %2 ms\n").arg(what, -58).arg(ms, 9, 'f', 1);
}

} // namespace

int main(int argc, char* argv[]) {
    Q_INIT_RESOURCE(quorvane);
    QApplication app(argc, argv);
    // The optional first argument sets the count of every category; without it the count is
    // 100,000.
    const int records = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const int contentFiles = 1000;

    Quorvane window;
    window.show();
    for (int i = 0; i < records; ++i) {
        auto* contact = new PRBlackBerryContactNode;
        // (i * 7919) % records scrambles the zero-padded leading number, so the names are not
        // appended in sorted order and the later sort has real work; the trailing i keeps every
        // name distinct. With 100,000 records, i = 1 gives "Person 007919 1".
        contact->name = QString("Person %1 %2").arg((i * 7919) % records, 6, 10, QChar('0')).arg(i);
        contact->email = QString("person%1@example.org").arg(i);
        contact->workPhone = QString("+44 20 7946 %1").arg(i % 10000, 4, 10, QChar('0'));
        contact->mobilePhone = QString("+44 7700 9%1").arg(i % 100000, 5, 10, QChar('0'));
        window.contactList->append(contact);
        auto* sms = new PRBlackBerrySMSMessageNode;
        sms->phoneNumber = contact->mobilePhone;
        // Odd indices become incoming messages and even ones outgoing.
        sms->messageType = i % 2 ? "Incoming" : "outgoing";
        sms->content = QString("Message number %1: see you at the harbour at %2 o'clock").arg(i).arg(i % 24);
        window.smsList->append(sms);
        auto* call = new PRBlackBerryCallNode;
        call->name = " " + contact->name;
        call->phoneNumber = contact->workPhone;
        call->callType = "Outgoing";
        call->duration = "2minutes";
        window.callLogList->append(call);
        auto* note = new PRBlackBerryNoteNode;
        note->title = QString("Memo %1").arg(i);
        note->content = "Milk, bread, tomatoes";
        window.noteList->append(note);
        auto* entry = new PRBlackBerryCalenderNode;
        entry->subject = QString("Meeting %1").arg(i);
        entry->information = "Room 4";
        window.calendarList->append(entry);
        auto* mms = new PRBlackBerryMMSMessageNode;
        mms->number = contact->mobilePhone;
        mms->contentDataName = "text.txt";
        mms->contentData = "Hello";
        // Only the first contentFiles MMS nodes go into the list; the rest are deleted at once
        // because nothing else holds them. With the default, 1,000 MMS remain.
        if (i < contentFiles)
            window.mmsList->append(mms);
        else
            delete mms;
    }
    for (int i = 0; i < contentFiles; ++i) {
        auto* file = new PRBlackBerryContentNode;
        // i % 900 repeats names, so files 900 to 999 share their names with files 0 to 99, and the
        // export meets 100 equal names.
        file->fileName = QString("/store/home/user/camera/IMG%1.jpg").arg(i % 900, 5, 10, QChar('0'));
        // Each file holds 64 KiB filled with the byte char(i), about 64 MB over 1,000 files.
        file->data = QByteArray(64 * 1024, char(i));
        file->fileSize = file->data.size();
        file->fileSizeText = "64.00 KB";
        window.contentList->append(file);
    }
    out << "records per category: " << records << ", content files: " << contentFiles
        << ", MMS content files: " << window.mmsList->size() << "\n";

    // The first show is reported apart from the second, so the cost of a first build can be
    // compared with a rebuild of the same table.
    report("show contacts (ClickContactAction), first", millisecondsOf([&] {
               window.ClickContactAction();
               app.processEvents();
           }));
    report("show contacts again (table rebuilt)", millisecondsOf([&] {
               window.ClickContactAction();
               app.processEvents();
           }));
    report("show messages (ClickMessageAction)", millisecondsOf([&] {
               window.ClickMessageAction();
               app.processEvents();
           }));
    report("show calls (ClickCallAction)", millisecondsOf([&] {
               window.ClickCallAction();
               app.processEvents();
           }));
    report("show memos (ClickNoteAction)", millisecondsOf([&] {
               window.ClickNoteAction();
               app.processEvents();
           }));
    // Memos were shown last, so contacts are shown again untimed to fill the contact table before
    // it is sorted and clicked.
    window.ClickContactAction();
    app.processEvents();
    QTableWidget* table = window.ui.contantTableWidget;
    // Only the sort-indicator change is timed; the events it queues are processed afterwards,
    // outside the measurement.
    report("sort contacts by name (header click)",
           millisecondsOf([&] { table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder); }));
    app.processEvents();
    double click = 0;
    const int clicks = 1000;
    for (int i = 0; i < clicks; ++i) {
        // (i * 97) % rowCount spreads the clicks over the rows and i % 3 over the first three
        // columns: i = 5 gives row 485, column 2. Each click handler is timed on its own, without
        // event processing.
        QTableWidgetItem* item = table->item((i * 97) % table->rowCount(), i % 3);
        click += millisecondsOf([&] { window.ClickedContactTabelWidget(item); });
    }
    report("answer a contact row click (mean of 1000)", click / clicks);
    app.processEvents();

    // A second argument "views" stops after the view timings and skips every export measurement.
    if (argc > 2 && QString(argv[2]) == "views")
        return 0;
    QTemporaryDir folder;
    // The window's seven lists are bundled here for the export functions.
    const BackupRecords lists{*window.callLogList, *window.contactList,  *window.smsList,    *window.mmsList,
                              *window.noteList,    *window.calendarList, *window.contentList};
    // This writer collects the written count and the failures of the whole exportAll run, printed
    // just below.
    BackupExport::ExportWriter all(BackupExport::exportFolderFor(folder.path()));
    report("export everything (exportAll)", millisecondsOf([&] { BackupExport::exportAll(lists, all); }));
    out << "files written: " << all.written() << ", failed: " << all.failures().size() << "\n";
    // A fresh temporary folder is used so the vCards do not meet the names already written by the
    // first export.
    report("  of which vCards (writeContactCards, into a fresh folder)", millisecondsOf([&] {
               QTemporaryDir other;
               BackupExport::ExportWriter writer(BackupExport::exportFolderFor(other.path()));
               BackupExport::writeContactCards(lists.contactList, writer);
           }));
    report("  of which content files (writeContentStoreFiles, beside the first export)", millisecondsOf([&] {
               BackupExport::ExportWriter writer(BackupExport::exportFolderFor(folder.path()));
               BackupExport::writeContentStoreFiles(lists.contentList, writer);
           }));
    report("  of which the message listing (writeMessageListing)", millisecondsOf([&] {
               BackupExport::ExportWriter writer(BackupExport::exportFolderFor(folder.path()));
               BackupExport::writeMessageListing(lists.smsList, writer);
           }));
    // Equal names are numbered from a set of taken names, not one existence check per candidate.
    QList<PRBlackBerryContactNode*> nameless;
    // Default-constructed contacts with no name are set up here, for the name-numbering
    // measurements below.
    for (int i = 0; i < 4000; ++i)
        nameless << new PRBlackBerryContactNode;
    report("100000 equal names numbered (TakenNames, no disk)", millisecondsOf([&] {
               BackupExport::TakenNames taken;
               // Claiming the same name 100,000 times measures the numbering alone, with no disk
               // access.
               for (int i = 0; i < 100000; ++i)
                   taken.claim(QStringLiteral("Unkown.vcf"));
           }));
    // The folder is removed outside the timing: only the writing is measured. The file system's own cost
    // of as many files, written plainly, stands beside it (it varies with the machine's load).
    QTemporaryDir plainFolder;
    report("4000 files written plainly (the file system's own cost)", millisecondsOf([&] {
               for (int i = 0; i < 4000; ++i) {
                   // Each plain file holds the vCard text of the first nameless contact; a file
                   // that fails to open is skipped without a report.
                   QFile file(plainFolder.filePath(QString("Unkown_%1.vcf").arg(i)));
                   if (file.open(QIODevice::WriteOnly))
                       file.write(BackupExport::vCardText(*nameless.first()));
               }
           }));
    QTemporaryDir namelessFolder;
    // These options limit the contact export to vCards.
    BackupExport::ExportOptions cardsOnly;
    cardsOnly.formats = BackupExport::FileFormat::VCard;
    // The second round gets a new writer on the same folder, so it meets the 4,000 files of the
    // first round and writes its own beside them.
    for (int round = 1; round <= 2; ++round) {
        BackupExport::ExportWriter writer(BackupExport::exportFolderFor(namelessFolder.path()));
        report(round == 1 ? "4000 contacts without a name (writeContactCards)"
                          : "  the same again into the same folder (numbered beside them)",
               millisecondsOf([&] { BackupExport::writeContactCards(nameless, writer, cardsOnly); }));
        out << "files written: " << writer.written() << ", failed: " << writer.failures().size() << "\n";
    }
    // The nameless contacts were never appended to the window's lists, so they are deleted here.
    qDeleteAll(nameless);
    return 0;
}
