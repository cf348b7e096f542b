// The window's backup side driven as a user drives it: the real file dialogs (accepted by a timer),
// the scan frame, the category views, sorting and clicking rows, export, failures and a second opening.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QHeaderView>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include "SmallBackup.h"
#include "app/Quorvane.h"
#include "backup/PRBBScanThread.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "tests/FileSizeLimit.h"
#include "tests/ImageCompare.h"
#include "tools/demo/DialogDriver.h"
#include "viewing/BackupOpening.h"

// Lets QTest::addColumn and QFETCH carry the archive shape enum as a data column.
Q_DECLARE_METATYPE(BbbShape)

namespace {

// Returns one column's texts in the order the rows are shown now, so after a header click it gives
// the sorted order. Every cell of the column must hold an item.
QStringList columnTexts(const QTableWidget* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// Clicks the middle of the cell's on-screen rectangle. The row has to lie in the visible part of
// the table for the click to land on it.
void clickRow(QTableWidget* table, int row, int column = 0) {
    const QRect cell = table->visualItemRect(table->item(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// Clicks ten pixels into the section, away from its boundary with the section before, at half the
// header's height. A click sorts by that column, and a second click turns the order around, as the
// notes check shows.
void clickHeader(QTableWidget* table, int column) {
    QHeaderView* header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

// The window with a backup opened through its own button and dialog.
void openBackup(Quorvane& window, const QString& path) {
    // Armed before the click, because the dialog opens and runs inside the click and would
    // otherwise wait there with nothing to accept it.
    acceptNextFileDialog(path);
    QTest::mouseClick(window.ui.SelectButton, Qt::LeftButton);
}

} // namespace

class tst_QuorvaneBackup : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void openIpdShowsScanThenContacts();
    void openBbbShapes_data();
    void openBbbShapes();
    void sortedRowsShowTheClickedRecord();
    void exportWritesTheTree();
    void openingFailuresSayWhat_data();
    void openingFailuresSayWhat();
    void secondOpeningDeliversEachRecordOnce();
    void failedOpeningLeavesNoStaleRecords();
    void openingWhileReadingIsRefused();
    void readProblemsStayInTheScanFrame_data();
    void readProblemsStayInTheScanFrame();

  private:
    // Lives for the whole run and holds the small IPD and every other backup the tests write.
    QTemporaryDir m_root;
    QString m_ipd;
};

void tst_QuorvaneBackup::initTestCase() {
    // Makes the compiled-in resources available, such as the document picture compared in the
    // content view.
    Q_INIT_RESOURCE(quorvane);
    QVERIFY(m_root.isValid());
    m_ipd = m_root.filePath("small.ipd");
    // Written once here; the tests after it only read it.
    QVERIFY(writeBytes(m_ipd, wholeIpdFile(SmallBackup::databases())));
}

void tst_QuorvaneBackup::openIpdShowsScanThenContacts() {
    Quorvane window;
    window.show();
    openBackup(window, m_ipd);
    QCOMPARE(window.size(), QSize(849, 620));
    // Right after the click, the result area shows the scan frame, before the background read has
    // filled the contact view.
    QVERIFY(window.ui.Resultframe->isVisible());
    QVERIFY(!window.ui.Welcomeframe->isVisible());
    QVERIFY(window.ui.ScanFrame->isVisible());
    QVERIFY(!window.ui.ContactFrame->isVisible());
    // A plain .ipd is read in place as one file, not as a folder of database files.
    QCOMPARE(window.bbScanThread->path, m_ipd);
    QVERIFY(!window.bbScanThread->folderMode);
    QTRY_VERIFY(window.ui.ContactFrame->isVisible());
    QVERIFY(!window.ui.ScanFrame->isVisible());
    QCOMPARE(columnTexts(window.ui.contantTableWidget, 0), SmallBackup::contactNames());
    // The read thread is waited for before the window goes out of scope, as at the end of each
    // test that opens a backup.
    QVERIFY(window.bbScanThread->wait(10000));
}

void tst_QuorvaneBackup::openBbbShapes_data() {
    QTest::addColumn<BbbShape>("shape");
    QTest::addColumn<QString>("readPath");
    QTest::addColumn<bool>("folderMode");
    // Whole-file archives are read through the unpacked .ipd. The two folder shapes are read
    // through the unpacked Databases folder in folder mode.
    QTest::newRow("Databases/Databases.ipd") << BbbShape::WholeFile << "/Databases/Databases.ipd" << false;
    QTest::newRow("Databases/1.dat ...") << BbbShape::NumberedFiles << "/Databases" << true;
    QTest::newRow("Databases/<uid>.dat with a manifest") << BbbShape::UidFiles << "/Databases" << true;
}

void tst_QuorvaneBackup::openBbbShapes() {
    QFETCH(BbbShape, shape);
    QFETCH(QString, readPath);
    QFETCH(bool, folderMode);
    const QString archive = m_root.filePath("small.bbb");
    QVERIFY(writeZipArchive(archive, bbbEntries(SmallBackup::databases(), shape)));
    Quorvane window;
    window.show();
    openBackup(window, archive);
    // The archive is unpacked into the opening's work folder, and the read starts at the shape's
    // path there.
    QCOMPARE(window.bbScanThread->path, BackupOpening::workFolder() + readPath);
    QCOMPARE(window.bbScanThread->folderMode, folderMode);
    QTRY_VERIFY(window.ui.ContactFrame->isVisible());
    QVERIFY(window.bbScanThread->wait(10000));
    // Polled, since the window may still be taking in records after the thread has ended. The
    // other counts are read once this one has settled.
    QTRY_COMPARE(window.contactList->size(), 4);
    QCOMPARE(window.smsList->size(), 3);
    QCOMPARE(window.noteList->size(), 2);
    QCOMPARE(window.callLogList->size(), 2);
    QCOMPARE(window.calendarList->size(), 1);
    QCOMPARE(window.mmsList->size(), 1);
    QCOMPARE(window.contentList->size(), 2);
}

void tst_QuorvaneBackup::sortedRowsShowTheClickedRecord() {
    Quorvane window;
    window.show();
    openBackup(window, m_ipd);
    QTRY_VERIFY(window.ui.ContactFrame->isVisible());

    QTableWidget* contacts = window.ui.contantTableWidget;
    // One click on the name header sorts ascending, which must match std::sort of the names.
    clickHeader(contacts, 0);
    QStringList sorted = SmallBackup::contactNames();
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(columnTexts(contacts, 0), sorted);
    for (int row = 0; row < contacts->rowCount(); ++row) {
        const QString name = contacts->item(row, 0)->text();
        // row % 3 spreads the clicks over the first three columns. The detail labels must then
        // follow the clicked row whichever cell is hit, even after sorting has moved rows away
        // from their insertion order.
        clickRow(contacts, row, row % 3);
        QCOMPARE(window.ui.ContactNamelab->text(), name);
        QCOMPARE(window.ui.contactPhoneNumlab->text(), "Home Phone: " + SmallBackup::homePhoneOf(name));
        const QSize picture = window.ui.ContactImagelab->pixmap(Qt::ReturnByValue).size();
        QCOMPARE(picture, name == "Ann Lee" ? QSize(130, 100) : QSize(128, 128));
    }
    // The order check above makes a name's index in sorted equal to its table row.
    clickRow(contacts, sorted.indexOf("Ann Lee"));
    QCOMPARE(window.ui.contactMoblieCalllab->text(), QString("Mobile Phone: +44 7700 900101"));
    QCOMPARE(window.ui.contactWorkCall->text(), QString("Work Phone: +44 20 7946 0101"));
    QCOMPARE(window.ui.contactPinNumlab->text(), QString("PinNumber: 2A00F00"));
    QCOMPARE(window.ui.ContactImagelab->pixmap(Qt::ReturnByValue).toImage().pixelColor(65, 50),
             QColor(30, 144, 255));

    QTest::mouseClick(window.ui.messageButton, Qt::LeftButton);
    QVERIFY(window.ui.MessageFrame->isVisible());
    QVERIFY(!window.ui.ContactFrame->isVisible());
    QTableWidget* messages = window.ui.messageTableWidget;
    // Sorts by the text column. Each row is then clicked on another column, and the content label
    // must show that row's text.
    clickHeader(messages, 2);
    QCOMPARE(columnTexts(messages, 2).first(), QString("Dinner at 7?"));
    for (int row = 0; row < messages->rowCount(); ++row) {
        clickRow(messages, row, 1);
        QCOMPARE(window.ui.MessagaeContent->text(), messages->item(row, 2)->text());
    }

    QTest::mouseClick(window.ui.noteButton, Qt::LeftButton);
    QTableWidget* notes = window.ui.noteTableWidget;
    clickHeader(notes, 0);
    // The second click on the same header turns the order around.
    clickHeader(notes, 0); // descending: Wi-Fi first
    QCOMPARE(notes->item(0, 0)->text(), QString("Wi-Fi"));
    clickRow(notes, 0);
    QCOMPARE(window.ui.noteContentlab->text(), QString("Ask Margaret"));

    QTest::mouseClick(window.ui.ContentButton, Qt::LeftButton);
    QTableWidget* content = window.ui.ContentTableWidget;
    clickHeader(content, 0);
    QCOMPARE(columnTexts(content, 0),
             (QStringList{"/store/home/user/documents/list.txt", "/store/home/user/pictures/sunset.png"}));
    clickRow(content, 1);
    QCOMPARE(window.ui.ContentImage->pixmap(Qt::ReturnByValue).size(), QSize(201, 161));
    // A text file shows the document picture from the resources, compared pixel by pixel. The
    // picture row clicked just before shows its own image.
    clickRow(content, 0);
    QUORVANE_COMPARE_IMAGES(window.ui.ContentImage->pixmap(Qt::ReturnByValue).toImage(),
                            QImage(":/Quorvane/Skin/documentImg.png"));

    QTest::mouseClick(window.ui.callButton, Qt::LeftButton);
    QCOMPARE(columnTexts(window.ui.callTableWidget, 2), (QStringList{"Ingoing", "Outgoing"}));
    QTest::mouseClick(window.ui.mmsButton, Qt::LeftButton);
    QCOMPARE(columnTexts(window.ui.MMSTableWidget, 2), QStringList{"note.txt"});
    QTest::mouseClick(window.ui.calButton, Qt::LeftButton);
    QCOMPARE(columnTexts(window.ui.caldTableWidget, 1), QStringList{"Cedar Dental, check-up"});
    QVERIFY(window.ui.CaldFrame->isVisible());
    // The calendar view is the one left open when the test ends.
    QVERIFY(window.bbScanThread->wait(10000));
}

void tst_QuorvaneBackup::exportWritesTheTree() {
    Quorvane window;
    window.show();
    openBackup(window, m_ipd);
    QTRY_VERIFY(window.ui.ContactFrame->isVisible());
    // Waited for before saving, so the export holds the whole backup.
    QVERIFY(window.bbScanThread->wait(10000));
    QTemporaryDir chosen;
    acceptNextFileDialog(chosen.path());
    QTest::mouseClick(window.ui.SaveButton, Qt::LeftButton);
    // The export makes a Quorvane folder inside the chosen one, and its files and contents are
    // compared with the expected tree.
    const QString difference = SmallBackup::treeDifference(SmallBackup::treeOf(chosen.filePath("Quorvane")),
                                                           SmallBackup::exportTree());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The count in the message is the number of files in the expected tree.
    const QString done = QString("Export written to %1 (%2 files).")
                             .arg(chosen.filePath("Quorvane"))
                             .arg(SmallBackup::exportTree().size());
    QVERIFY(window.ui.exportResultlab->isVisible());
    QCOMPARE(window.ui.exportResultlab->text(), done);
    QCOMPARE(window.ui.SaveButton->toolTip(), done);

    // Files that cannot be written are counted and removed, and the line names the reason.
    const rlim_t limitBytes = 200;
    const QMap<QString, QByteArray> tree = SmallBackup::exportTree();
    QMap<QString, QByteArray> smallFiles;
    for (auto it = tree.begin(); it != tree.end(); ++it)
        if (it.value().size() <= int(limitBytes))
            smallFiles.insert(it.key(), it.value());
    // Both groups must be non-empty, so this run really is partly written.
    QVERIFY(!smallFiles.isEmpty() && smallFiles.size() < tree.size());
    // For example, 10 expected files of which 7 fit give failing 3, and a message saying 3 could
    // not be written and 7 were.
    const int failing = tree.size() - smallFiles.size();
    QTemporaryDir full;
    acceptNextFileDialog(full.path());
    {
        // The limit holds only inside these braces, so later writes in the test are not affected.
        FileSizeLimit limit(limitBytes);
        QVERIFY(limit.active());
        QTest::mouseClick(window.ui.SaveButton, Qt::LeftButton);
    }
    const QString incomplete = window.ui.exportResultlab->text();
    QVERIFY2(
        incomplete.startsWith(QString("Export incomplete: %1 files could not be written to %2, %3 written. "
                                      "First failure: ")
                                  .arg(failing)
                                  .arg(full.filePath("Quorvane"))
                                  .arg(smallFiles.size())),
        qPrintable(incomplete));
    QVERIFY2(incomplete.endsWith("(File too large)."), qPrintable(incomplete));
    // Files that failed leave nothing behind: the folder holds exactly the small files.
    QCOMPARE(SmallBackup::treeOf(full.filePath("Quorvane")), smallFiles);

    // A folder that cannot be made: nothing was written, and the line says why.
    QTemporaryDir denied;
    // A plain file takes the export folder's name, so the folder cannot be made.
    QFile blocker(denied.filePath("Quorvane"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    acceptNextFileDialog(denied.path());
    QTest::mouseClick(window.ui.SaveButton, Qt::LeftButton);
    const QString nothing = window.ui.exportResultlab->text();
    QVERIFY2(
        nothing.startsWith(
            QString("Nothing was exported: cannot make the folder %1 (").arg(denied.filePath("Quorvane"))),
        qPrintable(nothing));

    // Opening another backup clears the line.
    openBackup(window, m_ipd);
    QCOMPARE(window.ui.exportResultlab->text(), QString());
    QVERIFY(window.bbScanThread->wait(10000));
}

void tst_QuorvaneBackup::openingFailuresSayWhat_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("line");
    // The zip holding only a manifest is read into its row before scratch is deleted at the end of
    // this function.
    QTemporaryDir scratch;
    writeZipArchive(scratch.filePath("m.zip"), {{"Manifest.xml", "<m/>", ArchiveEntry::Kind::File, {}}});
    QFile manifestOnly(scratch.filePath("m.zip"));
    manifestOnly.open(QIODevice::ReadOnly);
    // 500 bytes of one repeated letter are not an archive at all.
    QTest::newRow("not an archive") << QByteArray(500, 'x') << "The archive cannot be unpacked.";
    QTest::newRow("archive without backup") << manifestOnly.readAll() << "The archive holds no backup.";
}

void tst_QuorvaneBackup::openingFailuresSayWhat() {
    QFETCH(QByteArray, archive);
    QFETCH(QString, line);
    const QString path = m_root.filePath("broken.bbb");
    QVERIFY(writeBytes(path, archive));
    Quorvane window;
    window.show();
    // The scan line's text before any opening, kept to check that it comes back after a failure.
    const QString waiting = window.ui.label_8->text();
    openBackup(window, path);
    // The failure stays in the scan frame's line, with the progress bar hidden and no read
    // running.
    QVERIFY(window.ui.ScanFrame->isVisible());
    QCOMPARE(window.ui.label_8->text(), line);
    QVERIFY(!window.ui.progressBar->isVisible());
    QVERIFY(!window.bbScanThread->isRunning());
    // Home, then a good backup: the waiting text is back and the read goes on as usual.
    QTest::mouseClick(window.ui.HomeButton, Qt::LeftButton);
    QVERIFY(window.ui.Welcomeframe->isVisible());
    openBackup(window, m_ipd);
    // A good opening after the failure restores the waiting text and shows the progress bar again.
    QCOMPARE(window.ui.label_8->text(), waiting);
    QVERIFY(window.ui.progressBar->isVisible());
    QTRY_VERIFY(window.ui.ContactFrame->isVisible());
    QVERIFY(window.bbScanThread->wait(10000));
}

void tst_QuorvaneBackup::readProblemsStayInTheScanFrame_data() {
    QTest::addColumn<int>("cut"); // bytes taken off the small backup's end; -1 for random bytes instead
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<int>("contacts");
    // Taking 3 bytes off the end cuts only the last record. The line ends in "records read", and
    // all contacts still show.
    QTest::newRow("cut in the middle of the last record")
        << 3 << "records read" << SmallBackup::contactNames().size();
    // Filler bytes fail at the header check, and no contact is shown.
    QTest::newRow("random bytes") << -1 << "not a backup (no BlackBerry backup header)" << 0;
}

void tst_QuorvaneBackup::readProblemsStayInTheScanFrame() {
    QFETCH(int, cut);
    QFETCH(QString, lineEnd);
    QFETCH(int, contacts);
    const QByteArray whole = wholeIpdFile(SmallBackup::databases());
    const QString path = m_root.filePath("problem.ipd");
    QVERIFY(writeBytes(path, cut >= 0 ? whole.left(whole.size() - cut) : QByteArray(2000, '\x5a')));
    Quorvane window;
    window.show();
    openBackup(window, path);
    QVERIFY(window.bbScanThread->wait(10000));
    QTRY_VERIFY(window.ui.label_8->text().endsWith(lineEnd));
    // The line begins with the path of the file that was read.
    QVERIFY(window.ui.label_8->text().startsWith(path));
    // The end of the read leaves the line in sight; the categories show what was read.
    QCoreApplication::processEvents();
    QVERIFY(window.ui.ScanFrame->isVisible());
    QVERIFY(!window.ui.ContactFrame->isVisible());
    // The contacts button still shows whatever was read before the problem.
    QTest::mouseClick(window.ui.ContactButton, Qt::LeftButton);
    QVERIFY(window.ui.ContactFrame->isVisible());
    QCOMPARE(window.ui.contantTableWidget->rowCount(), contacts);
    // A sound backup afterwards reads as usual.
    openBackup(window, m_ipd);
    QTRY_VERIFY(window.ui.ContactFrame->isVisible());
    QVERIFY(window.bbScanThread->wait(10000));
}

// Each opening delivers each record once and shows only the backup opened last: two handsets' records
// must not mix in the views or in an export.
void tst_QuorvaneBackup::secondOpeningDeliversEachRecordOnce() {
    Quorvane window;
    window.show();
    for (int opening = 1; opening <= 2; ++opening) {
        // Each round opens the same backup again after going home.
        openBackup(window, m_ipd);
        QTRY_VERIFY(window.ui.ContactFrame->isVisible());
        QVERIFY(window.bbScanThread->wait(10000));
        QTRY_COMPARE(window.contactList->size(), 4);
        QTest::mouseClick(window.ui.HomeButton, Qt::LeftButton);
    }
    // Lets pending deliveries run before counting, so a record delivered twice would show in the
    // counts.
    QCoreApplication::processEvents();
    // The counts are those of one backup, not doubled.
    QCOMPARE(window.smsList->size(), 3);
    QCOMPARE(window.contentList->size(), 2);
    QCOMPARE(window.ui.contantTableWidget->rowCount(), 4);

    // A backup of memos only: nothing of the first handset is left on any button.
    const QString memos = m_root.filePath("memos.ipd");
    // A backup with a single memo and no other database.
    QVERIFY(writeBytes(memos, buildIpdFile({"Memos"}, {{0, IpdFields::memoFields("Only", "this")}})));
    openBackup(window, memos);
    QTRY_VERIFY(window.ui.ContactFrame->isVisible());
    QVERIFY(window.bbScanThread->wait(10000));
    QCoreApplication::processEvents();
    // Only the memo is left; every list and table from the first backup is empty.
    QCOMPARE(window.noteList->size(), 1);
    QCOMPARE(window.noteList->at(0)->getTitle(), QString("Only"));
    QCOMPARE(window.contactList->size(), 0);
    QCOMPARE(window.smsList->size(), 0);
    QCOMPARE(window.ui.contantTableWidget->rowCount(), 0);
    QTest::mouseClick(window.ui.messageButton, Qt::LeftButton);
    QCOMPARE(window.ui.messageTableWidget->rowCount(), 0);
}

// A file that fails to open after a good backup leaves no records of that backup to show or to save.
void tst_QuorvaneBackup::failedOpeningLeavesNoStaleRecords() {
    Quorvane window;
    window.show();
    openBackup(window, m_ipd);
    QTRY_VERIFY(window.ui.ContactFrame->isVisible());
    QVERIFY(window.bbScanThread->wait(10000));
    QTRY_COMPARE(window.contactList->size(), 4);
    // A clicked row fills the detail labels, which the failed opening must then clear.
    clickRow(window.ui.contantTableWidget, 0);
    QVERIFY(!window.ui.ContactNamelab->text().isEmpty());

    const QString broken = m_root.filePath("stale.bbb");
    QVERIFY(writeBytes(broken, QByteArray(500, 'x')));
    QTest::mouseClick(window.ui.HomeButton, Qt::LeftButton);
    openBackup(window, broken);
    QCOMPARE(window.ui.label_8->text(), QString("The archive cannot be unpacked."));
    // All seven record lists are empty.
    QCOMPARE(window.contactList->size() + window.smsList->size() + window.noteList->size() +
                 window.callLogList->size() + window.calendarList->size() + window.mmsList->size() +
                 window.contentList->size(),
             0);
    QCOMPARE(window.ui.ContactNamelab->text(), QString());
    QTest::mouseClick(window.ui.ContactButton, Qt::LeftButton);
    QCOMPARE(window.ui.contantTableWidget->rowCount(), 0);

    QTemporaryDir chosen;
    acceptNextFileDialog(chosen.path());
    // The export after the failed opening must write only files without records.
    QTest::mouseClick(window.ui.SaveButton, Qt::LeftButton);
    // Whatever the export writes (empty listings, CSV files of a header row, calendars and message lists
    // without entries) holds nothing of the first backup.
    QDirIterator written(chosen.path(), QDir::Files, QDirIterator::Subdirectories);
    while (written.hasNext()) {
        written.next();
        QFile file(written.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        const QString suffix = written.fileInfo().suffix();
        // Files with any other suffix must be empty.
        bool holdsNoRecord = content.isEmpty();
        // A CSV holds only the UTF-8 byte-order mark and one header line ended by CRLF, with no
        // double quote anywhere.
        if (suffix == "csv")
            holdsNoRecord = content.startsWith("\xef\xbb\xbf") && content.count("\r\n") == 1 &&
                            content.endsWith("\r\n") && !content.contains('"');
        else if (suffix == "ics")
            holdsNoRecord = !content.contains("BEGIN:VEVENT");
        else if (suffix == "xml")
            holdsNoRecord = content.contains("<smses count=\"0\"") && !content.contains("<sms ");
        else if (suffix == "vcf")
            holdsNoRecord = !content.contains("BEGIN:VCARD");
        QVERIFY2(holdsNoRecord, qPrintable(written.filePath()));
    }
}

void tst_QuorvaneBackup::openingWhileReadingIsRefused() {
    const QString first = m_root.filePath("first.bbb");
    const QString second = m_root.filePath("second.bbb");
    // Two archives of different shapes. A second opening that went through would change the read
    // path away from the Databases folder.
    QVERIFY(writeZipArchive(first, bbbEntries(SmallBackup::databases(), BbbShape::NumberedFiles)));
    QVERIFY(writeZipArchive(second, bbbEntries(SmallBackup::databases(), BbbShape::WholeFile)));
    Quorvane window;
    window.show();
    // The read stops at its first memo until the test lets it go on, so it is surely still running.
    QSemaphore proceed;
    // Connected without a context object, the lambda runs in the emitting thread. Its acquire
    // therefore blocks the read itself until permits are released.
    const QMetaObject::Connection hold = connect(window.bbScanThread, &PRBBScanThread::ScanNoteFileNode,
                                                 [&proceed](PRBlackBerryNoteNode*) { proceed.acquire(); });
    openBackup(window, first);
    QVERIFY(window.bbScanThread->isRunning());
    const QString unpacked = BackupOpening::workFolder() + "/Databases";
    // The first archive's unpacked files, which the refused opening must leave as they are.
    const QStringList filesBefore = QDir(unpacked).entryList(QDir::Files);
    QVERIFY(filesBefore.contains("1.dat"));

    QTest::mouseClick(window.ui.HomeButton, Qt::LeftButton);
    openBackup(window, second);
    QCOMPARE(window.ui.label_8->text(),
             BackupOpening::failureText(BackupOpening::OpeningFailure::ReadStillRunning));
    // Nothing was unpacked over the running read's files, and the thread still points at the first
    // archive's folder.
    QCOMPARE(QDir(unpacked).entryList(QDir::Files), filesBefore);
    QCOMPARE(window.bbScanThread->path, unpacked);

    // Disconnected first so later memos do not block; 100 permits free the held call with room to
    // spare.
    disconnect(hold);
    proceed.release(100);
    QTRY_VERIFY(window.ui.ContactFrame->isVisible());
    QVERIFY(window.bbScanThread->wait(10000));
    // The held read goes on to deliver both memos and all contacts.
    QTRY_COMPARE(window.noteList->size(), 2);
    QCOMPARE(window.contactList->size(), 4);
}

QTEST_MAIN(tst_QuorvaneBackup)
#include "tst_QuorvaneBackup.moc"
