// Category views: tables filled from the lists, rows and records in step after sorting, pane texts
// and pictures.
#include <QBuffer>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

#include "viewing/CategoryViews.h"

using namespace CategoryViews;

namespace {

// A table set up like the window's: sortable by header click, no sort indicator.
std::unique_ptr<QTableWidget> windowLikeTable() {
    // The table starts with 0 rows and 5 columns, so the columnCount checks below prove that
    // fillCategoryTable sets the column count itself.
    auto table = std::make_unique<QTableWidget>(0, 5);
    table->setSortingEnabled(true);
    table->horizontalHeader()->setSortIndicatorShown(false);
    return table;
}

QStringList column(const QTableWidget& table, int c) {
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r)
        texts << (table.item(r, c) ? table.item(r, c)->text() : QString("<none>"));
    return texts;
}

// Saves the image into an in-memory buffer in the named format. If the save fails, the result
// stays empty. This gives contentPreview real file bytes without touching the disk.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class tst_CategoryViews : public QObject {
    Q_OBJECT
  private slots:
    // Registers the compiled-in resource so the ":/Quorvane/Skin/..." images load. Without it
    // those QImages are null and the picture tests fail at their isNull checks.
    void initTestCase() { Q_INIT_RESOURCE(quorvane); }
    void tablesShowListsInOrder();
    void emptyListKeepsColumns();
    void sortedRowsStillFindTheirRecord();
    void refillShowsLaterRecordsInListOrder();
    void sizesSortByByteCount();
    void headersComeFromTheRowsAndKeepTheFormFont();
    void listIndexOfRejectsStrangers();
    void contactPaneTexts();
    void contactPicture();
    void contentPreview_data();
    void contentPreview();
};

// An SMS list gives three columns (145, 145, 320). The same table refilled with a content list
// gets two columns, so every fill reshapes the table for its category.
void tst_CategoryViews::tablesShowListsInOrder() {
    QList<PRBlackBerrySMSMessageNode*> sms;
    PRBlackBerrySMSMessageNode a, b;
    a.phoneNumber = "111";
    a.content = "first\nline two";
    b.phoneNumber = "222";
    b.content = "second";
    sms << &a << &b;
    auto table = windowLikeTable();
    fillCategoryTable(table.get(), sms);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->columnWidth(0), 145);
    QCOMPARE(table->columnWidth(1), 145);
    QCOMPARE(table->columnWidth(2), 320);
    // The first column is blank for both rows because neither node has a name set. The content
    // keeps its line break rather than being cut at it.
    QCOMPARE(column(*table, 0), (QStringList{"", ""}));
    QCOMPARE(column(*table, 1), (QStringList{"111", "222"}));
    QCOMPARE(column(*table, 2), (QStringList{"first\nline two", "second"}));
    // Row 1 ("second") is checked at a height of 23.
    QCOMPARE(table->rowHeight(1), 23);
    // Filling keeps header-click sorting on and the sort indicator hidden, as windowLikeTable set
    // them.
    QVERIFY(table->isSortingEnabled());
    QVERIFY(!table->horizontalHeader()->isSortIndicatorShown());

    PRBlackBerryContentNode file;
    file.fileName = "/store/x.jpg";
    file.fileSizeText = "1.50 KB";
    // The list is built inline from a stack node's address. That pointer only has to stay valid
    // during the call.
    fillCategoryTable(table.get(), QList<PRBlackBerryContentNode*>{&file});
    QCOMPARE(table->columnCount(), 2);
    // In the content layout the file-name column is 465 wide, and the size column shows
    // fileSizeText exactly as stored.
    QCOMPARE(table->columnWidth(0), 465);
    QCOMPARE(column(*table, 1), QStringList{"1.50 KB"});
}

// Filling with two rows and then with an empty list drops the rows to 0. The call layout's three
// columns, and column 2's width of 220, stay, so an empty category still shows its headers.
void tst_CategoryViews::emptyListKeepsColumns() {
    auto table = windowLikeTable();
    PRBlackBerryCallNode call;
    // The same node pointer listed twice is accepted and gives two rows.
    fillCategoryTable(table.get(), QList<PRBlackBerryCallNode*>{&call, &call});
    fillCategoryTable(table.get(), QList<PRBlackBerryCallNode*>());
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->columnWidth(2), 220);
}

// After the user sorts by clicking a header, every cell must still lead back to its own record
// through listIndexOf.
void tst_CategoryViews::sortedRowsStillFindTheirRecord() {
    QList<PRBlackBerryContactNode*> list;
    // owned keeps the nodes alive for the whole test. list holds the raw pointers that
    // fillCategoryTable takes.
    std::vector<std::unique_ptr<PRBlackBerryContactNode>> owned;
    for (const char* name : {"Mia", "Ann", "Zoe", "Bob"}) {
        owned.push_back(std::make_unique<PRBlackBerryContactNode>());
        owned.back()->name = name;
        owned.back()->email = QString(name).toLower() + "@example.org";
        list << owned.back().get();
    }
    auto table = windowLikeTable();
    // The table is shown so the header is laid out. sectionViewportPosition and the simulated
    // click need real geometry.
    table->show();
    fillCategoryTable(table.get(), list);
    QCOMPARE(column(*table, 0), (QStringList{"Mia", "Ann", "Zoe", "Bob"}));
    // Sort as the user does, by clicking the "Name" header.
    QHeaderView* header = table->horizontalHeader();
    // The click lands 5 px inside section 0, 5 px down. The first click on a header sorts that
    // column ascending, as the next check shows.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    QCOMPARE(column(*table, 0), (QStringList{"Ann", "Bob", "Mia", "Zoe"}));
    // Every column, not only the name, is checked. The index must sit on each cell, so a selection
    // in any column finds the right node. Comparing the node's name with the row's name cell
    // proves that rows and records were reordered together.
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const int index = listIndexOf(table->item(row, c), list.size());
            QVERIFY(index >= 0);
            QCOMPARE(list.at(index)->name, table->item(row, 0)->text());
        }
    }
}

// Clicking the size header must order rows by fileSize in bytes, not by the displayed text.
void tst_CategoryViews::sizesSortByByteCount() {
    std::vector<std::unique_ptr<PRBlackBerryContentNode>> owned;
    QList<PRBlackBerryContentNode*> list;
    // By text, "9.00 KB" would come after "10.00 KB" and "512 byte" after both.
    for (const auto& file : {std::make_pair("b.jpg", qint64(10240)), std::make_pair("c.jpg", qint64(512)),
                             std::make_pair("a.jpg", qint64(9216))}) {
        owned.push_back(std::make_unique<PRBlackBerryContentNode>());
        owned.back()->fileName = file.first;
        owned.back()->fileSize = file.second;
        // The texts are built from the byte counts: 10240 / 1024 = 10 gives "10.00 KB", 9216 /
        // 1024 = 9 gives "9.00 KB", and 512 gives "512 byte".
        owned.back()->fileSizeText =
            file.second == 512 ? "512 byte" : QString("%1.00 KB").arg(file.second / 1024);
        list << owned.back().get();
    }
    auto table = windowLikeTable();
    table->show();
    fillCategoryTable(table.get(), list);
    QHeaderView* header = table->horizontalHeader();
    // This click on section 1 sorts the size column ascending: 512, 9216, 10240 bytes.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(column(*table, 1), (QStringList{"512 byte", "9.00 KB", "10.00 KB"}));
    // The top row after sorting maps back through its name cell's index to c.jpg, the 512-byte
    // file.
    QCOMPARE(list.at(listIndexOf(table->item(0, 0), list.size()))->fileName, QString("c.jpg"));
    // The name column has no sort key and still sorts by its text.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    // The name column sorts plain text ascending: a.jpg, b.jpg, c.jpg.
    QCOMPARE(column(*table, 0), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
}

// A header item placed before filling is kept as the same object, and its text stays. The headers
// added for the other columns take its font. This also happens with an empty list.
void tst_CategoryViews::headersComeFromTheRowsAndKeepTheFormFont() {
    auto table = windowLikeTable();
    QFont formFont("Tahoma");
    formFont.setPointSize(13);
    auto* formHeader = new QTableWidgetItem("Name");
    formHeader->setFont(formFont);
    table->setHorizontalHeaderItem(0, formHeader);
    fillCategoryTable(table.get(), QList<PRBlackBerrySMSMessageNode*>());
    QCOMPARE(table->columnCount(), 3);
    // Pointer equality shows the header item was kept, not replaced by a new item with the same
    // text.
    QCOMPARE(table->horizontalHeaderItem(0), formHeader);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c) {
        QVERIFY(table->horizontalHeaderItem(c));
        headers << table->horizontalHeaderItem(c)->text();
        QCOMPARE(table->horizontalHeaderItem(c)->font(), formFont);
    }
    QCOMPARE(headers, (QStringList{"Name", "Phone Number", "Content"}));
}

// A refill must lay the rows out in list order even though the table was sorted before.
void tst_CategoryViews::refillShowsLaterRecordsInListOrder() {
    QList<PRBlackBerryNoteNode*> list;
    PRBlackBerryNoteNode b, a, c;
    b.title = "b";
    a.title = "a";
    c.title = "c";
    list << &b << &a;
    auto table = windowLikeTable();
    fillCategoryTable(table.get(), list);
    // Sorting stays enabled after this call. The refill below must still show b, a, c in list
    // order, not the ascending order from here.
    table->sortItems(0, Qt::AscendingOrder);
    QCOMPARE(column(*table, 0), (QStringList{"a", "b"}));
    list << &c;
    fillCategoryTable(table.get(), list);
    QCOMPARE(column(*table, 0), (QStringList{"b", "a", "c"}));
    // Row 2 holds c, the third list entry, and its cell in column 1 also carries index 2.
    QCOMPARE(listIndexOf(table->item(2, 1), list.size()), 2);
}

// listIndexOf returns -1 in four cases: a null item, an item without kListIndexRole data, an index
// equal to the count, or a negative index. Only indexes from 0 to count - 1 come back, as 2 does
// with a count of 3.
void tst_CategoryViews::listIndexOfRejectsStrangers() {
    QCOMPARE(listIndexOf(nullptr, 3), -1);
    QTableWidgetItem plain("no index");
    QCOMPARE(listIndexOf(&plain, 3), -1);
    QTableWidgetItem beyond("x");
    beyond.setData(kListIndexRole, 3);
    QCOMPARE(listIndexOf(&beyond, 3), -1);
    beyond.setData(kListIndexRole, -1);
    QCOMPARE(listIndexOf(&beyond, 3), -1);
    beyond.setData(kListIndexRole, 2);
    QCOMPARE(listIndexOf(&beyond, 3), 2);
}

// Each pane line keeps its label even when the field is empty. The address line reads as the
// address parts joined end to end: "1 Main St" + ", " + "UK", with the empty parts adding nothing.
void tst_CategoryViews::contactPaneTexts() {
    PRBlackBerryContactNode c;
    c.name = "Ann Lee";
    c.homePhone = "111";
    c.workPhone = "222";
    c.mobilePhone = "333";
    c.phoneNumber = "222";
    c.address = "1 Main St";
    c.address2 = ", ";
    c.address5 = "UK";
    const ContactPane pane = contactPane(c);
    QCOMPARE(pane.name, QString("Ann Lee"));
    QCOMPARE(pane.homePhone, QString("Home Phone: 111"));
    QCOMPARE(pane.workPhone, QString("Work Phone: 222"));
    QCOMPARE(pane.mobilePhone, QString("Mobile Phone: 333"));
    // The label is written "PinNumber:" with no blank inside it, and it stays even with no PIN.
    QCOMPARE(pane.pinNumber, QString("PinNumber: "));
    QCOMPARE(pane.email, QString("Email: "));
    QCOMPARE(pane.address, QString("Address: 1 Main St, UK"));
    QCOMPARE(pane.note, QString("Note: "));
}

// A contact without a photo gets the skin's contact image. A 300x50 photo still comes out 130x100,
// with the photo's colour at the centre pixel (65, 50).
void tst_CategoryViews::contactPicture() {
    PRBlackBerryContactNode c;
    const QImage skin(":/Quorvane/Skin/contact.png");
    QVERIFY(!skin.isNull());
    QCOMPARE(CategoryViews::contactPicture(c), skin);
    c.photo = QImage(300, 50, QImage::Format_RGB32);
    c.photo.fill(Qt::red);
    const QImage shown = CategoryViews::contactPicture(c);
    QCOMPARE(shown.size(), QSize(130, 100));
    QCOMPARE(QColor(shown.pixel(65, 50)), QColor(Qt::red));
}

void tst_CategoryViews::contentPreview_data() {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("shows"); // "preview", "document" or "nothing"
    QTest::newRow("upper-case JPG") << "/store/a.JPG" << encoded(picture, "JPEG") << "preview";
    QTest::newRow("png") << "b.png" << encoded(picture, "PNG") << "preview";
    QTest::newRow("jpeg name holding png bytes") << "c.jpeg" << encoded(picture, "PNG") << "preview";
    QTest::newRow("gif is a document") << "d.gif" << encoded(picture, "PNG") << "document";
    QTest::newRow("no dot") << "readme" << QByteArray("text") << "document";
    QTest::newRow("undecodable jpg") << "e.jpg" << QByteArray("not an image") << "nothing";
}

void tst_CategoryViews::contentPreview() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, data);
    QFETCH(QString, shows);
    PRBlackBerryContentNode node;
    node.fileName = fileName;
    node.data = data;
    const QImage image = CategoryViews::contentPreview(node);
    if (shows == "preview") {
        // A previewable picture always comes out 201x161, whatever the source size (here 64x48).
        QCOMPARE(image.size(), QSize(201, 161));
    } else if (shows == "document") {
        const QImage document(":/Quorvane/Skin/documentImg.png");
        QVERIFY(!document.isNull());
        QCOMPARE(image, document);
    } else {
        QVERIFY(image.isNull());
    }
}

QTEST_MAIN(tst_CategoryViews)
#include "tst_CategoryViews.moc"
