// The window's card pages driven as a user would, against the scripted fake engine.
#include "app/Quorvane.h"
#include "card/DiskPartitionNode.h"
#include "card/ZDQuickScanFileNode.h"
#include "card/ZDQuickScanThread.h"
#include "tests/ImageCompare.h"
#include "tests/card/FakeRecoveryLib.h"
#include "tools/demo/DialogDriver.h"

#include <QBuffer>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Builds a PNG in memory. The whole image is filled with colour except the top-left quarter, which
// is white, so a scaled preview can be checked for both colours at known points.
QByteArray pngBytes(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter(&image).fillRect(0, 0, width / 2, height / 2, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Produces deterministic bytes that depend on position and seed. The (i >> 8) term shifts the
// sequence every 256 bytes, so the data has no 256-byte period, and a misplaced chunk changes the
// file's contents.
QByteArray pattern(int size, int seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 17 + (i >> 8)) & 0xff);
    return bytes;
}

// A file that cannot be opened reads as "<missing>", which fails any comparison with expected
// contents and shows up in the failure message.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Rejects the next QFileDialog. The dialog opens inside the click and blocks it, so a parentless
// timer polls every 20 ms for it as the active modal widget. Once the dialog is found, the timer
// stops and deletes itself. This must be called before the click that opens the dialog.
void cancelFileDialog() {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        dialog->reject();
    });
    timer->start();
}

} // namespace

class tst_QuorvaneCard : public QObject {
    Q_OBJECT
  private slots:
    // Registers the quorvane resource collection, which provides ":/Quorvane/Skin/contact.png"
    // used in imagePreview.
    void initTestCase() { Q_INIT_RESOURCE(quorvane); }
    void init();
    void cleanup();
    void partitionPageListsOfferedPartitions();
    void scanStartsInOrderAndOpensImageView();
    void countsTickOncePerSecond();
    void stopBeforeAnyFile();
    void secondScanAfterHomeDeliversEachFileOnce();
    void scanThatCannotStart_data();
    void scanThatCannotStart();
    void kindViewsShowRowsAndDetails();
    void imagePreview();
    void sortedRowsRecoverTheirOwnFiles();
    void recoveryConfinesHostilePathsAndGoesOn();
    void recoveryLocksHomeAndShowsProgress();
    void stopEndsRecoveryAndRemovesTheUnfinishedFile();
    void closingDuringRecoveryStopsTheWorker();
    void cancelledDialogRecoversNothing();
    void openDiskImageAddsItsPartitions();
    void closingDuringScanStopsTheWorker();

  private:
    // Looks up a child by object name; a missing name ends the whole run with qFatal instead of
    // failing only the current test.
    template <typename T> T* widget(const char* name) {
        T* found = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    void click(const char* button) { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }
    // Scrolls first so the item's rect lies inside the viewport before its centre is clicked;
    // column chooses which cell receives the click.
    void clickRow(QTableWidget* table, int row, int column = 0) {
        QTableWidgetItem* item = table->item(row, column);
        QVERIFY(item);
        table->scrollToItem(item);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(item).center());
    }
    // Clicks the row and presses the space bar, which ticks the row's box.
    void tickRow(QTableWidget* table, int row) {
        clickRow(table, row, 0);
        QTest::keyClick(table, Qt::Key_Space);
    }
    // The row refers to the table as currently sorted.
    void openPartitionPageAndChoose(int row) {
        click("cardButton");
        clickRow(widget<QTableWidget>("deletediskTableWidget"), row);
    }
    // Clicks recoverDiskButton (its folder dialog already scripted) and waits for the worker to end.
    void recoverAndWait() {
        click("recoverDiskButton");
        QTRY_VERIFY_WITH_TIMEOUT(!widget<QPushButton>("stopRecoveryButton")->isVisible(), 20000);
    }
    void scanToTheEnd() {
        click("scanDiskButton");
        // The image view opening marks the end of a scan.
        QTRY_VERIFY_WITH_TIMEOUT(widget<QFrame>("ImageFrame")->isVisible(), 20000);
    }
    QStringList column(QTableWidget* table, int c) {
        QStringList texts;
        for (int r = 0; r < table->rowCount(); ++r)
            texts << (table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("<none>"));
        return texts;
    }

    // Recreated for every test; the window holds a raw pointer into it.
    std::unique_ptr<FakeRecoveryLib> m_lib;
    std::unique_ptr<Quorvane> m_window;
};

void tst_QuorvaneCard::init() {
    m_lib = std::make_unique<FakeRecoveryLib>();
    m_window = std::make_unique<Quorvane>();
    // The fake stands in for the engine the constructor loaded (or did not find).
    m_window->m_recoveryLib = m_lib.get();
    // Five partitions fill table slots 0–4. The fixed disk (0) and the in-use card (3) are not
    // offered, which leaves rows for BB CARD, the unnamed image shown as Untitled, and NT at index
    // 4.
    m_lib->addPartition({kKindFixed, kFsNtfs, QStringLiteral("system"), 1000, 512000, false});
    m_lib->addPartition({kKindRemovable, kFsFat32, QStringLiteral("BB CARD"), 7744512, 3965190144ull, false});
    m_lib->addPartition({kKindImage, kFsExfat, QString(), 2048, 1048576, false});
    m_lib->addPartition({kKindRemovable, kFsFat16, QStringLiteral("MOUNTED"), 100, 51200, true});
    m_lib->addPartition({kKindImage, kFsNtfs, QStringLiteral("NT"), 100, 51200, false});
    // Fills the window's own partition table after the engine pointer has been replaced, so later
    // listings read the fake partitions.
    m_lib->fillTable(m_window->m_partitionTable);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_QuorvaneCard::cleanup() {
    // The window is destroyed first because its destruction stops any worker, and a worker may
    // still be calling the fake engine, which must outlive it.
    m_window.reset();
    m_lib.reset();
}

void tst_QuorvaneCard::partitionPageListsOfferedPartitions() {
    click("cardButton");
    QVERIFY(widget<QFrame>("disklistFrame")->isVisible());
    QVERIFY(!widget<QFrame>("Welcomeframe")->isVisible());
    // The partition list page enlarges the window, and going home restores 849 × 452.
    QCOMPARE(m_window->size(), QSize(849, 620));
    auto* table = widget<QTableWidget>("deletediskTableWidget");
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->columnWidth(0), 320);
    QCOMPARE(table->columnWidth(1), 145);
    QCOMPARE(table->rowHeight(0), 23);
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Partition Type"));
    QCOMPARE(column(table, 0), QStringList({"BB CARD", "Untitled", "NT"}));
    // 51200 bytes is 50 × 1024, which shows as 50.00 KB.
    QCOMPARE(column(table, 1), QStringList({"3.69 GB", "1.00 MB", "50.00 KB"}));
    QCOMPARE(column(table, 2), QStringList({"FAT32 (MS-DOS)", "EXFAT", "NTFS "}));
    QCOMPARE(m_window->partitionList->size(), 3);
    // Row 2 keeps table index 4 because the two rejected slots are skipped.
    QCOMPARE(m_window->partitionList->at(2)->libraryIndex, 4);

    clickRow(table, 2, 1);
    // selectedPartition indexes partitionList, not the engine's table.
    QCOMPARE(m_window->selectedPartition, 2);
    // Sorted by name, the row of "NT" still selects its own partition.
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(table->horizontalHeader()->sectionViewportPosition(0) + 10, 10));
    // Clicking the name header sorts ascending, which moves NT to row 1.
    QCOMPARE(column(table, 0), QStringList({"BB CARD", "NT", "Untitled"}));
    clickRow(table, 1);
    QCOMPARE(m_window->selectedPartition, 2);
    // A null item leaves the selection as it was, while an item that belongs to no table clears it
    // to -1.
    m_window->ClickDeleteDiskTabelWidget(nullptr);
    QCOMPARE(m_window->selectedPartition, 2);
    QTableWidgetItem loose(QStringLiteral("in no table"));
    m_window->ClickDeleteDiskTabelWidget(&loose);
    QCOMPARE(m_window->selectedPartition, -1);

    auto* open = widget<QPushButton>("openDiskImageButton");
    QVERIFY(open->isVisible());
    QCOMPARE(open->text(), QStringLiteral("Open disk image..."));

    click("diskHomeButton");
    QVERIFY(widget<QFrame>("Welcomeframe")->isVisible());
    QVERIFY(!widget<QFrame>("disklistFrame")->isVisible());
    QCOMPARE(m_window->size(), QSize(849, 452));
    // Leaving the page frees the partition rows.
    QVERIFY(m_window->partitionList->isEmpty());
    click("cardButton");
    QCOMPARE(m_window->partitionList->size(), 3); // listed again from an empty list
}

void tst_QuorvaneCard::scanStartsInOrderAndOpensImageView() {
    FakeScanner& scanner = m_lib->scanner;
    scanner.addProgress(37);
    // By extension, these three files go to the image, audio and other lists.
    scanner.reportFile({QStringLiteral("/DCIM/IMG_0001.JPG"), QByteArray(2048, 'i')});
    scanner.reportFile({QStringLiteral("/BlackBerry/music/song.mp3"), QByteArray(1000, 'a')});
    scanner.reportFile({QStringLiteral("/BlackBerry/README"), QByteArray(24, 'o')});
    scanner.addProgress(100);
    // Row 2 is NT, library index 4, which is why partitions[4] is the one opened.
    openPartitionPageAndChoose(2);
    QSignalSpy progress(widget<QProgressBar>("diskProgressBar"), &QProgressBar::valueChanged);
    click("scanDiskButton");
    // While the scan runs, home, recovery and every kind button stay disabled.
    QVERIFY(widget<QFrame>("diskResultframe")->isVisible());
    for (const char* name : {"diskScanHomeButton", "recoverDiskButton", "imageButton", "videoButton",
                             "audioButton", "documentButton", "otherButton"})
        QVERIFY2(!widget<QPushButton>(name)->isEnabled(), name);
    QCOMPARE(m_lib->openedPartitions, QList<IDiskPartition*>({m_lib->partitions[4].get()}));
    // The exact flags, type count and mode that the window passes to the engine are pinned here.
    QCOMPARE(m_lib->openScanFlags, QList<int>({0x10000}));
    QCOMPARE(scanner.scanParam.types.size(), 89);
    QCOMPARE(scanner.scanParam.modes, QList<int>({2}));

    QTRY_VERIFY_WITH_TIMEOUT(widget<QFrame>("ImageFrame")->isVisible(), 20000);
    QVERIFY(!widget<QFrame>("diskScanFrame")->isVisible());
    QCOMPARE(scanner.prepareCount.load(), 2); // once by the window, once by the worker
    for (const char* name : {"diskScanHomeButton", "recoverDiskButton", "imageButton", "videoButton",
                             "audioButton", "documentButton", "otherButton"})
        QVERIFY2(widget<QPushButton>(name)->isEnabled(), name);
    QCOMPARE(m_window->imageFileList->size(), 1);
    QCOMPARE(m_window->audioFileList->size(), 1);
    QCOMPARE(m_window->otherFileList->size(), 1);
    QCOMPARE(m_window->foundFileCount, 3);
    QCOMPARE(m_window->foundFileBytes, quint64(2048 + 1000 + 24));
    // There are three value changes: the two scripted progress steps and the reset to 0 when the
    // scan ends.
    QCOMPARE(progress.size(), 3);
    QCOMPARE(progress.at(0).at(0).toInt(), 37);
    QCOMPARE(progress.at(1).at(0).toInt(), 100);
    QCOMPARE(widget<QProgressBar>("diskProgressBar")->value(), 0);
    // The refresh timer stops along with the scan.
    QVERIFY(!m_window->updateTimer->isActive());
    // The name column shows only the file name, without its folder.
    QCOMPARE(column(widget<QTableWidget>("imageTableWidget"), 0), QStringList({"IMG_0001.JPG"}));
}

void tst_QuorvaneCard::countsTickOncePerSecond() {
    FakeScanner& scanner = m_lib->scanner;
    scanner.reportFile({QStringLiteral("/a.jpg"), QByteArray(1024, 'a')});
    scanner.reportFile({QStringLiteral("/b.doc"), QByteArray(1024, 'b')});
    scanner.reportFile({QStringLiteral("/c.avi"), QByteArray(1024, 'c')});
    // Keeps the fake scanning after its scripted events until something stops it.
    scanner.runUntilStopped = true;
    openPartitionPageAndChoose(0);
    click("scanDiskButton");
    // Both labels read zero right after the click, before the first refresh.
    QCOMPARE(widget<QLabel>("allfilecountlab")->text(), QStringLiteral("0"));
    QCOMPARE(widget<QLabel>("allfileSizelab")->text(), QStringLiteral("0KB"));
    // The counters change only when the refresh timer ticks, so this waits for the tick; 3 × 1024
    // bytes then shows as 3.00 KB.
    QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>("allfilecountlab")->text(), QStringLiteral("3"), 20000);
    QCOMPARE(widget<QLabel>("allfileSizelab")->text(), QStringLiteral("3.00 KB"));
    QCOMPARE(widget<QLabel>("OtherFileNamelab_5")->text(), QStringLiteral("files in"));
    QVERIFY(widget<QFrame>("diskScanFrame")->isVisible());
    // Stop makes the sink end the scan, and the window then moves to the image view just as after
    // a normal end.
    click("scanStopBtn");
    QTRY_VERIFY_WITH_TIMEOUT(widget<QFrame>("ImageFrame")->isVisible(), 20000);
    QVERIFY(scanner.stoppedBySink);
    QCOMPARE(m_window->foundFileCount, 3); // files reported before the stop stay
}

void tst_QuorvaneCard::stopBeforeAnyFile() {
    FakeScanner& scanner = m_lib->scanner;
    // The scanner blocks on gate before sending any event, so the stop lands before the first
    // file.
    scanner.waitForGate = true;
    scanner.addProgress(5);
    scanner.reportFile({QStringLiteral("/never.jpg"), QByteArray("n")});
    openPartitionPageAndChoose(0);
    click("scanDiskButton");
    click("scanStopBtn");
    // The gate is released only after the stop, so the scripted file is never delivered.
    scanner.gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(widget<QFrame>("ImageFrame")->isVisible(), 20000);
    for (auto* list : {m_window->imageFileList, m_window->videoFileList, m_window->audioFileList,
                       m_window->documentFileList, m_window->otherFileList})
        QVERIFY(list->isEmpty());
    QCOMPARE(widget<QTableWidget>("imageTableWidget")->rowCount(), 0);
    // The image view counts as filled even though it has no rows.
    QVERIFY(m_window->imageViewFilled);
    QCOMPARE(m_window->foundFileCount, 0);
}

void tst_QuorvaneCard::secondScanAfterHomeDeliversEachFileOnce() {
    FakeScanner& scanner = m_lib->scanner;
    scanner.reportFile({QStringLiteral("/one.jpg"), QByteArray(100, '1')});
    scanner.reportFile({QStringLiteral("/one.wav"), QByteArray(100, '1')});
    openPartitionPageAndChoose(0);
    scanToTheEnd();
    click("audioButton");
    QCOMPARE(widget<QTableWidget>("AudioTableWidget")->rowCount(), 1);
    // Home clears the counts, file lists, partition rows, view flags and the table rows
    // themselves.
    click("diskScanHomeButton");
    QVERIFY(widget<QFrame>("Welcomeframe")->isVisible());
    QVERIFY(!widget<QFrame>("AudioFrame")->isVisible());
    QVERIFY(!widget<QFrame>("diskResultframe")->isVisible());
    QCOMPARE(m_window->size(), QSize(849, 452));
    QCOMPARE(m_window->foundFileCount, 0);
    QCOMPARE(m_window->foundFileBytes, quint64(0));
    QVERIFY(m_window->imageFileList->isEmpty());
    QVERIFY(m_window->partitionList->isEmpty());
    QVERIFY(!m_window->audioViewFilled);
    // Rows and records stay in step: no row of the first scan survives.
    QCOMPARE(widget<QTableWidget>("AudioTableWidget")->rowCount(), 0);
    QCOMPARE(widget<QTableWidget>("imageTableWidget")->rowCount(), 0);

    // Drops the first scan's script so that the second scan reports only the two new files.
    scanner.events.clear();
    scanner.reportFile({QStringLiteral("/two.jpg"), QByteArray(300, '2')});
    scanner.reportFile({QStringLiteral("/three.jpg"), QByteArray(300, '3')});
    openPartitionPageAndChoose(0);
    scanToTheEnd();
    // Rows appear in report order, and 300 + 300 bytes gives the total of 600.
    QCOMPARE(column(widget<QTableWidget>("imageTableWidget"), 0), QStringList({"two.jpg", "three.jpg"}));
    QCOMPARE(m_window->foundFileCount, 2);
    QCOMPARE(m_window->foundFileBytes, quint64(600));
    QVERIFY(m_window->audioFileList->isEmpty());
    click("audioButton");
    // The audio table, filled by the first scan, is rebuilt empty.
    QCOMPARE(widget<QTableWidget>("AudioTableWidget")->rowCount(), 0);
    // The engine's scan ran exactly twice, once per click.
    QCOMPARE(scanner.scanCount.load(), 2);
}

void tst_QuorvaneCard::scanThatCannotStart_data() {
    QTest::addColumn<bool>("choose");
    QTest::addColumn<int>("openResult");
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<QString>("shown");
    // Without a chosen row, the window refuses before asking the engine anything.
    QTest::newRow("no partition chosen") << false << 0 << QString() << "No partition was chosen.";
    // A failed open shows the engine's own error text.
    QTest::newRow("no rights") << true << -1 << "Permission denied opening /dev/sdb1"
                               << "Permission denied opening /dev/sdb1";
    // A nonzero result with no engine text falls back to a message that mentions administrator
    // rights.
    QTest::newRow("engine gives no reason") << true << 5 << QString() << "administrator rights";
}

void tst_QuorvaneCard::scanThatCannotStart() {
    QFETCH(bool, choose);
    QFETCH(int, openResult);
    QFETCH(QString, engineText);
    QFETCH(QString, shown);
    m_lib->openScanResult = openResult;
    m_lib->lastError = engineText;
    click("cardButton");
    if (choose)
        clickRow(widget<QTableWidget>("deletediskTableWidget"), 0);
    click("scanDiskButton");
    // The scan page still opens and shows the reason in label_14.
    QVERIFY(widget<QFrame>("diskScanFrame")->isVisible());
    QVERIFY2(widget<QLabel>("label_14")->text().contains(shown),
             qPrintable(widget<QLabel>("label_14")->text()));
    // Only home stays usable: no scan ran and the refresh timer never started.
    QVERIFY(widget<QPushButton>("diskScanHomeButton")->isEnabled());
    QVERIFY(!widget<QPushButton>("recoverDiskButton")->isEnabled());
    QVERIFY(!widget<QPushButton>("imageButton")->isEnabled());
    QVERIFY(!m_window->updateTimer->isActive());
    QCOMPARE(m_lib->scanner.scanCount.load(), 0);
    click("diskScanHomeButton");
    QVERIFY(widget<QFrame>("Welcomeframe")->isVisible());

    // The next scan that can start shows the waiting text again.
    m_lib->openScanResult = 0;
    openPartitionPageAndChoose(0);
    m_lib->scanner.waitForGate = true;
    click("scanDiskButton");
    // The failure text from the first part has been replaced by the waiting text.
    QVERIFY(widget<QLabel>("label_14")->text().contains(QStringLiteral("Please waiting...")));
    m_lib->scanner.gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(widget<QFrame>("ImageFrame")->isVisible(), 20000);
}

void tst_QuorvaneCard::kindViewsShowRowsAndDetails() {
    FakeScanner& scanner = m_lib->scanner;
    scanner.reportFile({QStringLiteral("/videos/clip.3gp"), QByteArray(4096, 'v')});
    scanner.reportFile({QStringLiteral("/voice/memo.amr"), QByteArray(10, 'a')});
    scanner.reportFile({QStringLiteral("/docs/cv.docx"), QByteArray(2000, 'd')});
    scanner.reportFile({QStringLiteral("/misc/app.cod"), QByteArray(1, 'o')});
    openPartitionPageAndChoose(0);
    scanToTheEnd();

    // Holds the widget names and expected texts for one kind of file. Images are checked
    // separately because this scan reports none.
    struct Kind {
        const char* button;
        const char* frame;
        const char* table;
        const char* name;
        const char* size;
        const char* source;
        QString file, sizeText, path;
    };
    // Size texts follow FormatFileSizeText: 4096 is 4.00 KB, 2000 / 1024 ≈ 1.953 gives 1.95 KB,
    // and 1 still reads "1 bytes".
    const QList<Kind> kinds = {
        {"videoButton", "VideoFrame", "videoTableWidget", "VideoFileNamelab", "VideoFileSizelab",
         "VideoFileSourcelab", "clip.3gp", "4.00 KB", "/videos/clip.3gp"},
        {"audioButton", "AudioFrame", "AudioTableWidget", "AudioFileNamelab", "AudioFileSizelab",
         "AudioFileSourcelab", "memo.amr", "10 bytes", "/voice/memo.amr"},
        {"documentButton", "documentFrame", "documentTableWidget", "DocumentFileNamelab",
         "DocumentFileSizelab", "DocumentFileSourcelab", "cv.docx", "1.95 KB", "/docs/cv.docx"},
        {"otherButton", "OtherFrame", "OtherTableWidget", "OtherFileNamelab", "OtherFileSizelab",
         "OtherFileSourcelab", "app.cod", "1 bytes", "/misc/app.cod"}};
    for (const Kind& kind : kinds) {
        click(kind.button);
        QVERIFY(widget<QFrame>(kind.frame)->isVisible());
        int visibleBodies = 0;
        for (const char* frame :
             {"diskScanFrame", "ImageFrame", "VideoFrame", "AudioFrame", "documentFrame", "OtherFrame"})
            visibleBodies += widget<QFrame>(frame)->isVisible() ? 1 : 0;
        // Each kind button shows exactly one body frame.
        QCOMPARE(visibleBodies, 1);
        auto* table = widget<QTableWidget>(kind.table);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->columnWidth(0), 180);
        QCOMPARE(table->columnWidth(1), 150);
        QCOMPARE(table->rowHeight(0), 23);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("    File Name"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), kind.file);
        QCOMPARE(table->item(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(table->item(0, 1)->text(), kind.sizeText);
        QCOMPARE(table->item(0, 2)->text(), kind.path);
        // Clicking the path cell fills the three detail labels with their prefixed texts.
        clickRow(table, 0, 2);
        QCOMPARE(widget<QLabel>(kind.name)->text(), QStringLiteral("File Name: ") + kind.file);
        QCOMPARE(widget<QLabel>(kind.size)->text(), QStringLiteral("File Size: ") + kind.sizeText);
        QCOMPARE(widget<QLabel>(kind.source)->text(), QStringLiteral("Source Path: ") + kind.path);
    }
    // The image kind has no files: an empty table, filled once.
    click("imageButton");
    QCOMPARE(widget<QTableWidget>("imageTableWidget")->rowCount(), 0);
    // A table is built once per scan: a tick survives switching views.
    auto* video = widget<QTableWidget>("videoTableWidget");
    click("videoButton");
    tickRow(video, 0);
    QCOMPARE(video->item(0, 0)->checkState(), Qt::Checked);
    click("otherButton");
    click("videoButton");
    // The tick is still there after switching views, so the table was not rebuilt.
    QCOMPARE(video->item(0, 0)->checkState(), Qt::Checked);
}

void tst_QuorvaneCard::imagePreview() {
    FakeScanner& scanner = m_lib->scanner;
    scanner.reportFile({QStringLiteral("/DCIM/red.png"), pngBytes(640, 480, Qt::red)});
    scanner.reportFile({QStringLiteral("/DCIM/broken.jpg"), QByteArray(5000, 'x')});
    FakeFileScript huge{QStringLiteral("/DCIM/huge.jpg"), pngBytes(10, 10, Qt::blue)};
    // The reported size is one byte over 64 MiB while the real data is a small PNG, so only the
    // size decides whether a preview is read.
    huge.reportedSize = qint64(64) * 1024 * 1024 + 1;
    scanner.reportFile(huge);
    FakeFileScript closed{QStringLiteral("/DCIM/closed.png"), pngBytes(10, 10, Qt::green)};
    // failOpen makes opening this file fail.
    closed.failOpen = true;
    scanner.reportFile(closed);
    openPartitionPageAndChoose(0);
    scanToTheEnd();
    auto* table = widget<QTableWidget>("imageTableWidget");
    auto* preview = widget<QLabel>("previewImagelab");
    // The fallback preview from the resource collection, which every failing row must show.
    const QImage fallback = QPixmap(QStringLiteral(":/Quorvane/Skin/contact.png")).toImage();
    QVERIFY(!fallback.isNull());

    clickRow(table, 0, 1);
    QCOMPARE(widget<QLabel>("filelocation")->text(), QStringLiteral("File Location: /DCIM/red.png"));
    // The 640 × 480 image is shown at 180 × 120.
    QCOMPARE(preview->pixmap(Qt::ReturnByValue).size(), QSize(180, 120));
    const QImage shown = preview->pixmap(Qt::ReturnByValue).toImage();
    // After scaling, (170, 110) lies in the red lower-right region and (5, 5) in the white
    // top-left quarter.
    QCOMPARE(QColor(shown.pixel(170, 110)), QColor(Qt::red));
    QCOMPARE(QColor(shown.pixel(5, 5)), QColor(Qt::white));

    // Rows 1–3 are the undecodable bytes, the oversized file and the file that fails to open, and
    // each one shows the fallback.
    for (int row : {1, 2, 3}) {
        m_lib->reads.clear();
        clickRow(table, row, 0);
        QUORVANE_COMPARE_IMAGES(preview->pixmap(Qt::ReturnByValue).toImage(), fallback);
        if (row == 2)
            QVERIFY(m_lib->reads.isEmpty()); // above 64 MiB nothing is read
    }
    // The location label follows the last clicked row even though its preview failed.
    QCOMPARE(widget<QLabel>("filelocation")->text(), QStringLiteral("File Location: /DCIM/closed.png"));
}

void tst_QuorvaneCard::sortedRowsRecoverTheirOwnFiles() {
    FakeScanner& scanner = m_lib->scanner;
    // Sizes in the opposite order of the names, and one across the chunk size.
    const QList<QPair<QString, QByteArray>> images = {{QStringLiteral("/DCIM/a.jpg"), pattern(524289, 1)},
                                                      {QStringLiteral("/DCIM/b.jpg"), pattern(524288, 2)},
                                                      {QStringLiteral("/DCIM/c.jpg"), pattern(900, 3)},
                                                      {QStringLiteral("/DCIM/d.jpg"), pattern(20, 4)}};
    for (const auto& image : images)
        scanner.reportFile({image.first, image.second});
    // A document file, ticked in its own table and recovered in the same run.
    scanner.reportFile({QStringLiteral("/docs/letter.pdf"), pattern(3000, 5)});
    openPartitionPageAndChoose(0);
    scanToTheEnd();
    auto* table = widget<QTableWidget>("imageTableWidget");
    // Sort by size, smallest first: d, c, b, a.
    QHeaderView* header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, 10));
    QCOMPARE(column(table, 0), QStringList({"d.jpg", "c.jpg", "b.jpg", "a.jpg"}));
    tickRow(table, 0); // d
    tickRow(table, 2); // b
    tickRow(table, 3); // a
    click("documentButton");
    // Ticks in a second kind's table join the same recovery.
    tickRow(widget<QTableWidget>("documentTableWidget"), 0);

    QTemporaryDir dir;
    m_lib->reads.clear(); // the row clicks read previews
    // Scripts the folder dialog to accept the temporary directory.
    acceptNextFileDialog(dir.path());
    recoverAndWait();
    // Files go under a Quorvane folder inside the chosen one, and each keeps its path from the
    // card.
    QCOMPARE(m_window->recoverDir, dir.path() + QStringLiteral("/Quorvane"));
    const QString root = m_window->recoverDir;
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/d.jpg")), images.at(3).second);
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/b.jpg")), images.at(1).second);
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/a.jpg")), images.at(0).second);
    // c.jpg was not ticked, so it is not written.
    QVERIFY(!QFile::exists(root + QStringLiteral("/DCIM/c.jpg")));
    QCOMPARE(readAll(root + QStringLiteral("/docs/letter.pdf")), pattern(3000, 5));
    // Table order: d first, then b (one read), then a (two reads, the second of one byte).
    QList<quint32> lengths;
    for (const FakeRead& read : m_lib->reads)
        lengths << read.length;
    // Reads come in 524288-byte chunks: d takes one read of 20, b exactly one chunk, a one chunk
    // plus 1 byte, and letter.pdf one read of 3000.
    QCOMPARE(lengths, QList<quint32>({20, 524288, 524288, 1, 3000}));
    // 20 + 524288 + 524289 + 3000 = 1051597 bytes, about 1.003 MB, which shows as 1.00 MB.
    QCOMPARE(widget<QLabel>("recoverStatuslab")->text(),
             QStringLiteral("4 files written (1.00 MB) to %1, none failed.").arg(root));
    // The buttons come back once the worker has ended.
    QVERIFY(widget<QPushButton>("recoverDiskButton")->isEnabled());
    QVERIFY(widget<QPushButton>("diskScanHomeButton")->isEnabled());

    // A second run into the same folder keeps what is there and writes beside it.
    QFile::remove(root + QStringLiteral("/DCIM/d.jpg"));
    QFile stale(root + QStringLiteral("/DCIM/b.jpg"));
    QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stale.write("stale");
    stale.close();
    acceptNextFileDialog(dir.path());
    recoverAndWait();
    // The existing b.jpg is kept, and the copy goes to "b (2).jpg" with the number placed before
    // the extension. d.jpg, which was removed, is written under its own name again.
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/b.jpg")), QByteArray("stale"));
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/b (2).jpg")), images.at(1).second);
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/a.jpg")), images.at(0).second);
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/a (2).jpg")), images.at(0).second);
    QCOMPARE(readAll(root + QStringLiteral("/DCIM/d.jpg")), images.at(3).second);
}

void tst_QuorvaneCard::recoveryConfinesHostilePathsAndGoesOn() {
    FakeScanner& scanner = m_lib->scanner;
    // Each ".." component is dropped rather than followed, so the file lands directly under the
    // Quorvane folder.
    scanner.reportFile({QStringLiteral("/../../../escaped.jpg"), QByteArray("hostile")});
    FakeFileScript broken{QStringLiteral("/DCIM/broken.jpg"), pattern(600000, 6)};
    // failReadAt makes a read fail partway into the 600000 bytes.
    broken.failReadAt = 1000;
    scanner.reportFile(broken);
    FakeFileScript closed{QStringLiteral("/DCIM/closed.jpg"), QByteArray("c")};
    closed.failOpen = true;
    scanner.reportFile(closed);
    // Backslashes count as separators and the drive colon becomes an underscore, which gives
    // C_/win.jpg.
    scanner.reportFile({QStringLiteral("C:\\..\\win.jpg"), QByteArray("win")});
    openPartitionPageAndChoose(0);
    scanToTheEnd();
    auto* table = widget<QTableWidget>("imageTableWidget");
    // Ticks all four rows, in report order.
    for (int r = 0; r < 4; ++r)
        tickRow(table, r);
    QTemporaryDir dir;
    const QString chosen = dir.path() + QStringLiteral("/out");
    // A subfolder is used so the checks can see whether anything reached the chosen folder or its
    // parent.
    QVERIFY(QDir().mkpath(chosen));
    acceptNextFileDialog(chosen);
    recoverAndWait();
    const QString root = chosen + QStringLiteral("/Quorvane");
    QCOMPARE(readAll(root + QStringLiteral("/escaped.jpg")), QByteArray("hostile"));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/escaped.jpg")));
    QVERIFY(!QFile::exists(chosen + QStringLiteral("/escaped.jpg")));
    QCOMPARE(readAll(root + QStringLiteral("/C_/win.jpg")), QByteArray("win"));
    // The file that failed to open leaves nothing behind.
    QVERIFY(!QFile::exists(root + QStringLiteral("/DCIM/closed.jpg")));
    // Failures do not end the run. "hostile" (7 bytes) and "win" (3 bytes) give 10 bytes written,
    // and the broken and unopenable files count as 2 failed.
    QCOMPARE(widget<QLabel>("recoverStatuslab")->text(),
             QStringLiteral("2 files written (10 bytes) to %1, 2 failed.").arg(root));
}

void tst_QuorvaneCard::recoveryLocksHomeAndShowsProgress() {
    FakeScanner& scanner = m_lib->scanner;
    scanner.reportFile({QStringLiteral("/a.jpg"), pattern(1100000, 7)});
    scanner.reportFile({QStringLiteral("/b.jpg"), pattern(100, 8)});
    openPartitionPageAndChoose(0);
    scanToTheEnd();
    auto* table = widget<QTableWidget>("imageTableWidget");
    tickRow(table, 0);
    tickRow(table, 1);
    // Every read waits for the test's permission, on the worker's thread.
    QSemaphore readAllowed;
    // The hook runs inside each read, and acquire blocks until the test releases a permit.
    m_lib->onRead = [&readAllowed] { readAllowed.acquire(); };
    auto* status = widget<QLabel>("recoverStatuslab");
    auto* home = widget<QPushButton>("diskScanHomeButton");
    auto* recover = widget<QPushButton>("recoverDiskButton");
    auto* stop = widget<QPushButton>("stopRecoveryButton");
    QTemporaryDir dir;
    acceptNextFileDialog(dir.path());
    click("recoverDiskButton");
    // The click has returned while the worker waits in its first read: the window is free to use.
    QTRY_COMPARE(status->text(), QStringLiteral("Recovering file 1 of 2 (0 bytes of 1.05 MB)..."));
    // While the worker runs, home and recover are disabled and the stop button is shown and
    // usable.
    QVERIFY(!home->isEnabled());
    QVERIFY(!recover->isEnabled());
    QVERIFY(stop->isVisible() && stop->isEnabled());
    // Switching views works while the copy is blocked.
    click("videoButton");
    QVERIFY(widget<QFrame>("VideoFrame")->isVisible());
    click("imageButton");
    readAllowed.release();
    // After one read of 524288 bytes, the status shows 512.00 KB out of 1100100 bytes in total,
    // which is 1.05 MB.
    QTRY_COMPARE(status->text(), QStringLiteral("Recovering file 1 of 2 (512.00 KB of 1.05 MB)..."));
    QVERIFY(!home->isEnabled());
    readAllowed.release(3); // the rest of a.jpg (two reads) and b.jpg
    // The stop button hides when the worker ends.
    QTRY_VERIFY_WITH_TIMEOUT(!stop->isVisible(), 20000);
    // Cleared so that later reads do not block on a semaphore that is about to go out of scope.
    m_lib->onRead = nullptr;
    QCOMPARE(status->text(),
             QStringLiteral("2 files written (1.05 MB) to %1, none failed.").arg(dir.path() + "/Quorvane"));
    QVERIFY(home->isEnabled());
    QVERIFY(recover->isEnabled());
    // The three reads of a.jpg reassemble into the full file.
    QCOMPARE(readAll(dir.path() + QStringLiteral("/Quorvane/a.jpg")), pattern(1100000, 7));
}

void tst_QuorvaneCard::stopEndsRecoveryAndRemovesTheUnfinishedFile() {
    FakeScanner& scanner = m_lib->scanner;
    scanner.reportFile({QStringLiteral("/a.jpg"), pattern(100, 1)});
    scanner.reportFile({QStringLiteral("/big.jpg"), pattern(1600000, 2)});
    scanner.reportFile({QStringLiteral("/c.jpg"), pattern(10, 3)});
    openPartitionPageAndChoose(0);
    scanToTheEnd();
    auto* table = widget<QTableWidget>("imageTableWidget");
    for (int r = 0; r < 3; ++r)
        tickRow(table, r);
    m_lib->reads.clear(); // the row clicks read previews
    QSemaphore readAllowed;
    m_lib->onRead = [&readAllowed] { readAllowed.acquire(); };
    QTemporaryDir dir;
    acceptNextFileDialog(dir.path());
    click("recoverDiskButton");
    readAllowed.release(); // a.jpg
    // The worker now waits in the first read of big.jpg.
    QTRY_COMPARE(m_lib->reads.size(), 2);
    // The stop button disables at once, while the worker is still blocked in its read.
    click("stopRecoveryButton");
    QVERIFY(!widget<QPushButton>("stopRecoveryButton")->isEnabled());
    // Enough permits are released that only the stop, not the semaphore, can end the copy.
    readAllowed.release(10);
    QTRY_VERIFY_WITH_TIMEOUT(!widget<QPushButton>("stopRecoveryButton")->isVisible(), 20000);
    m_lib->onRead = nullptr;
    const QString root = dir.path() + QStringLiteral("/Quorvane");
    QCOMPARE(m_lib->reads.size(), 2); // nothing was read after the stop
    // The partly copied big.jpg is removed, and c.jpg is never started.
    QCOMPARE(QDir(root).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
    QCOMPARE(widget<QLabel>("recoverStatuslab")->text(),
             QStringLiteral("Stopped. 1 file written (100 bytes) to %1, none failed.").arg(root));
    QVERIFY(widget<QPushButton>("diskScanHomeButton")->isEnabled());

    // The next run is not stopped by the last one's request.
    acceptNextFileDialog(dir.path());
    recoverAndWait();
    // a.jpg already exists, so its copy becomes "a (2).jpg", while big.jpg and c.jpg are written
    // fresh: the new run was not stopped.
    QCOMPARE(QDir(root).entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("a (2).jpg"), QStringLiteral("a.jpg"), QStringLiteral("big.jpg"),
                          QStringLiteral("c.jpg")}));
}

void tst_QuorvaneCard::closingDuringRecoveryStopsTheWorker() {
    // Twenty chunks of 524288 bytes, so the copy needs twenty reads.
    m_lib->scanner.reportFile({QStringLiteral("/huge.mov"), pattern(20 * 524288, 4)});
    openPartitionPageAndChoose(0);
    scanToTheEnd();
    click("videoButton");
    tickRow(widget<QTableWidget>("videoTableWidget"), 0);
    QSemaphore readAllowed;
    m_lib->onRead = [&readAllowed] { readAllowed.acquire(); };
    QTemporaryDir dir;
    acceptNextFileDialog(dir.path());
    click("recoverDiskButton");
    // Waits until the worker is inside its first read.
    QTRY_COMPARE(m_lib->reads.size(), 1);
    readAllowed.release(100); // more than the file needs: only the stop can end the copy early
    // Destroying the window while the worker copies must stop it. Fewer than twenty reads and no
    // leftover file show that the copy ended early and its partial output was removed.
    m_window.reset();
    m_lib->onRead = nullptr;
    QVERIFY(m_lib->reads.size() < 20);
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/Quorvane/huge.mov")));
}

void tst_QuorvaneCard::cancelledDialogRecoversNothing() {
    m_lib->scanner.reportFile({QStringLiteral("/a.jpg"), QByteArray("a")});
    openPartitionPageAndChoose(0);
    scanToTheEnd();
    tickRow(widget<QTableWidget>("imageTableWidget"), 0);
    m_lib->reads.clear(); // the row click read a preview
    // Set up before the click, because the dialog blocks inside it.
    cancelFileDialog();
    click("recoverDiskButton");
    // Rejecting the dialog starts nothing: there are no reads and no target folder.
    QVERIFY(m_lib->reads.isEmpty());
    QVERIFY(m_window->recoverDir.isEmpty());
}

void tst_QuorvaneCard::openDiskImageAddsItsPartitions() {
    QTemporaryDir dir;
    const QString image = dir.path() + QStringLiteral("/card.img");
    QFile file(image);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 512 zero bytes: the file only needs to exist for the dialog, since its partitions come from
    // offerImage.
    file.write(QByteArray(512, '\0'));
    file.close();
    // The second partition is unallocated and is not offered, so only one row is added.
    m_lib->offerImage(image, {{kKindImage, kFsFat32, QStringLiteral("IMAGE"), 2048, 1048576, false},
                              {kKindImage, kFsUnallocated, QString(), 10, 5120, false}});
    click("cardButton");
    auto* table = widget<QTableWidget>("deletediskTableWidget");
    QCOMPARE(table->rowCount(), 3);
    acceptNextFileDialog(image);
    click("openDiskImageButton");
    QCOMPARE(column(table, 0), QStringList({"BB CARD", "Untitled", "NT", "IMAGE"}));
    // The added row becomes the selection, at index 3 in partitionList.
    QCOMPARE(m_window->selectedPartition, 3);
    QVERIFY(widget<QLabel>("diskListStatuslab")->text().contains(QStringLiteral("Added 1 partition")));
    m_lib->scanner.reportFile({QStringLiteral("/x.jpg"), QByteArray("x")});
    scanToTheEnd();
    // The five partitions from init occupy indexes 0–4, so the image's partition is index 5.
    QCOMPARE(m_lib->openedPartitions.last(), static_cast<IDiskPartition*>(m_lib->partitions[5].get()));

    click("diskScanHomeButton");
    // The image's partition stays in the table, so the relisted page has four rows.
    click("cardButton");
    const QString other = dir.path() + QStringLiteral("/other.img");
    QVERIFY(file.copy(other));
    acceptNextFileDialog(other);
    // other.img was never offered to the fake, so opening it fails and no row is added.
    click("openDiskImageButton");
    QCOMPARE(table->rowCount(), 4);
    QVERIFY2(widget<QLabel>("diskListStatuslab")->text().contains(QStringLiteral("cannot open")),
             qPrintable(widget<QLabel>("diskListStatuslab")->text()));
}

void tst_QuorvaneCard::closingDuringScanStopsTheWorker() {
    m_lib->scanner.runUntilStopped = true;
    openPartitionPageAndChoose(0);
    click("scanDiskButton");
    // More than three notifications show that the worker is running before the window is
    // destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(m_lib->scanner.notifyCount.load() > 3, 20000);
    m_window.reset();
    // Destroying the window stopped the scan through its sink.
    QVERIFY(m_lib->scanner.stoppedBySink);
}

// QTEST_MAIN creates a QApplication, which the window and its widgets need.
QTEST_MAIN(tst_QuorvaneCard)
#include "tst_QuorvaneCard.moc"
