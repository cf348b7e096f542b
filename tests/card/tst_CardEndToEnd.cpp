// The card pages with the real recovery engine: a FAT image made here with mkfs.fat and mtools,
// with files deleted from it, is listed, scanned, previewed and recovered through the window.
#include "app/Quorvane.h"
#include "card/ZDQuickScanFileNode.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/SampleFiles.h"
#include "tools/demo/DialogDriver.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Top-left quarter yellow on blue, so the preview check can tell orientation and scaling from two
// pixels.
QByteArray pngPicture() {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 200));
    QPainter painter(&image);
    painter.fillRect(0, 0, 160, 120, Qt::yellow);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A missing file reads as a marker that cannot equal any real content, so the comparison fails
// with a readable value.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Matches the text of column 0 only. Returns -1 when no row has that name.
int rowOf(QTableWidget* table, const QString& name) {
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0) && table->item(r, 0)->text() == name)
            return r;
    }
    return -1;
}

} // namespace

class tst_CardEndToEnd : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void scanPreviewAndRecoverDeletedFiles();

  private:
    // A missing object name ends the run with a message instead of dereferencing null.
    template <typename T> T* widget(const char* name) {
        T* found = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    void click(const char* button) { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }
    // QVERIFY only returns from this helper. The calling test goes on, and its next check fails.
    void clickRow(QTableWidget* table, int row, int column = 0) {
        QTableWidgetItem* item = table->item(row, column);
        QVERIFY(item);
        // Scrolling first puts the item inside the viewport, so the click lands on it.
        table->scrollToItem(item);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(item).center());
    }
    // The click selects the row and Space toggles its check box. The comparison catches a toggle
    // that turned the row off.
    void tickRow(QTableWidget* table, int row) {
        clickRow(table, row);
        QTest::keyClick(table, Qt::Key_Space);
        QCOMPARE(table->item(row, 0)->checkState(), Qt::Checked);
    }

    QTemporaryDir m_dir;
    QString m_image;
    QMap<QString, QByteArray> m_deleted; // file name to bytes
    std::unique_ptr<Quorvane> m_window;
};

// Builds a FAT image, copies four files into it and deletes three, so only the deleted ones should
// come back from the scan.
void tst_CardEndToEnd::initTestCase() {
    Q_INIT_RESOURCE(quorvane);
    // Skips the whole test when the image cannot be built here.
    if (!DiskImageBuilder::haveTool("mkfs.fat") || !DiskImageBuilder::haveTool("mcopy"))
        QSKIP("dosfstools and mtools are needed");
    QVERIFY(m_dir.isValid());
    m_image = m_dir.filePath("bbcard.img");
    QVERIFY(DiskImageBuilder::makeFat(m_image, 8192, "BBCARD", 16));
    QVERIFY(DiskImageBuilder::mkdir(m_image, "::/BlackBerry"));
    QVERIFY(DiskImageBuilder::mkdir(m_image, "::/BlackBerry/pictures"));
    m_deleted.insert("holiday_picture.png", pngPicture());
    // Larger than one read of the copy loop.
    m_deleted.insert("big_camera_photo.jpg", SampleFiles::make("jpg", 700000, 7));
    m_deleted.insert("voice_note_01.mp3", SampleFiles::make("mp3", 40000, 3));
    // Copied in and never deleted. The check at the end makes sure it is not recovered.
    const QByteArray kept = SampleFiles::make("pdf", 5000, 5);
    QStringList sources;
    for (auto it = m_deleted.constBegin(); it != m_deleted.constEnd(); ++it) {
        const QString source = m_dir.filePath(it.key());
        QVERIFY(DiskImageBuilder::writeFile(source, it.value()));
        sources << source;
    }
    QVERIFY(DiskImageBuilder::writeFile(m_dir.filePath("still_here.pdf"), kept));
    QVERIFY(DiskImageBuilder::copyIn(m_image, sources + QStringList{m_dir.filePath("still_here.pdf")},
                                     "::/BlackBerry/pictures"));
    QStringList doomed;
    for (const QString& name : m_deleted.keys())
        doomed << "::/BlackBerry/pictures/" + name;
    // Removed only after all four files were copied in, so the deleted files have already taken
    // their place in the image.
    QVERIFY(DiskImageBuilder::remove(m_image, doomed));

    // The engine reads the variable when the window's constructor asks for the partition table.
    qputenv("QUORVANE_DISK_IMAGES", m_image.toLocal8Bit());
    m_window = std::make_unique<Quorvane>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_CardEndToEnd::scanPreviewAndRecoverDeletedFiles() {
    // Without the engine library nothing below can work, so this fails early with a clear reason.
    QVERIFY2(m_window->m_recoveryLib, "the engine library beside the test was not loaded");
    click("cardButton");
    auto* partitions = widget<QTableWidget>("deletediskTableWidget");
    const int row = rowOf(partitions, "BBCARD");
    QVERIFY(row >= 0);
    QCOMPARE(partitions->item(row, 1)->text(), QStringLiteral("8.00 MB"));
    QCOMPARE(partitions->item(row, 2)->text(), QStringLiteral("FAT16 (MS-DOS)"));
    // Selecting the partition row is needed before scanning, since the scan runs on the selected
    // partition.
    clickRow(partitions, row);
    click("scanDiskButton");
    // A scan of the image can take a while. The frame showing marks that results are listed.
    QTRY_VERIFY_WITH_TIMEOUT(widget<QFrame>("ImageFrame")->isVisible(), 60000);
    QVERIFY(widget<QPushButton>("recoverDiskButton")->isEnabled());

    auto* images = widget<QTableWidget>("imageTableWidget");
    const int picture = rowOf(images, "holiday_picture.png");
    const int photo = rowOf(images, "big_camera_photo.jpg");
    QVERIFY2(picture >= 0 && photo >= 0, "deleted pictures not listed");
    QCOMPARE(images->item(picture, 2)->text(), QStringLiteral("/BlackBerry/pictures/holiday_picture.png"));

    // Clicking column 1 rather than the check box column shows the preview without ticking the
    // row.
    clickRow(images, picture, 1);
    QCOMPARE(widget<QLabel>("filelocation")->text(),
             QStringLiteral("File Location: /BlackBerry/pictures/holiday_picture.png"));
    const QImage preview = widget<QLabel>("previewImagelab")->pixmap(Qt::ReturnByValue).toImage();
    // The preview is expected at 180 by 120. Pixel (10, 10) must be in the yellow corner and (170,
    // 110) in the blue.
    QCOMPARE(preview.size(), QSize(180, 120));
    QCOMPARE(QColor(preview.pixel(10, 10)), QColor(Qt::yellow));
    QCOMPARE(QColor(preview.pixel(170, 110)), QColor(20, 90, 200));

    tickRow(images, picture);
    tickRow(images, photo);
    // The mp3 is listed on the audio page, not among images, so that page is opened to tick it.
    click("audioButton");
    auto* audio = widget<QTableWidget>("AudioTableWidget");
    const int note = rowOf(audio, "voice_note_01.mp3");
    QVERIFY(note >= 0);
    tickRow(audio, note);

    QTemporaryDir out;
    // Armed before the click, because the folder dialog opens from inside the click's handler.
    acceptNextFileDialog(out.path());
    click("recoverDiskButton");
    // The stop button stays visible while recovery runs, so its hiding marks the end of the run.
    QTRY_VERIFY_WITH_TIMEOUT(!widget<QPushButton>("stopRecoveryButton")->isVisible(), 20000);
    // Card paths are kept below a Quorvane folder inside the chosen directory.
    const QString root = out.path() + QStringLiteral("/Quorvane/BlackBerry/pictures/");
    for (auto it = m_deleted.constBegin(); it != m_deleted.constEnd(); ++it)
        QVERIFY2(readAll(root + it.key()) == it.value(), qPrintable(it.key()));
    QVERIFY(!QFile::exists(root + QStringLiteral("still_here.pdf")));
    // The status must count exactly the three ticked files.
    QVERIFY2(widget<QLabel>("recoverStatuslab")->text().startsWith(QStringLiteral("3 files written")),
             qPrintable(widget<QLabel>("recoverStatuslab")->text()));
    // The window is closed here, while the image and its temporary folder still exist.
    m_window.reset();
}

QTEST_MAIN(tst_CardEndToEnd)
#include "tst_CardEndToEnd.moc"
