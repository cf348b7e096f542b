// quorvane-skin-preview IMAGEDIR OUT.png: lays the skin images out as the window's pages show them, with the
// window's own style sheets (frame image cascading to the labels, transparent image buttons), so that the
// artwork can be judged in place before it is committed. Some buttons are shown in their hover image.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>

namespace {

// Absolute image directory that every style sheet url() is built from. main sets it before
// building any page, and the pages read it only while being built.
QString g_dir;

// For example, with g_dir "/tmp/skin" and name "homeNom.png" this gives
// url(/tmp/skin/homeNom.png).
QString url(const QString& name) {
    return QString("url(%1/%2)").arg(g_dir, name);
}

// The rule has no selector, so it applies to the frame and all its descendants. Children that
// paint a background, such as labels, show the frame image unless their own sheet overrides it.
QFrame* frame(QWidget* parent, QRect geometry) {
    auto* f = new QFrame(parent);
    f->setGeometry(geometry);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    f->setStyleSheet("background-image: " + url("MainImage.png") + ";");
    return f;
}

QPushButton* button(QWidget* parent, QRect geometry, const QString& image) {
    auto* b = new QPushButton(parent);
    b->setGeometry(geometry);
    // The rule is scoped to QPushButton, so the image applies only to the button itself. The
    // transparent background and border leave only the image visible.
    b->setStyleSheet(
        "QPushButton{background:transparent;\nborder:transparent;\nbackground-image: " + url(image) + ";}\n");
    return b;
}

QLabel* label(QWidget* parent, QRect geometry, const QString& text, const QString& style = QString()) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    // A style sheet is set only when one is given, so a plain label keeps the frame image it
    // inherits.
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

// An empty label whose own background-image replaces the inherited frame image, used to place one
// skin image by itself.
QLabel* picture(QWidget* parent, QRect geometry, const QString& image) {
    return label(parent, geometry, QString(), "background-image: " + url(image) + ";");
}

QTableWidget* table(QWidget* parent, QRect geometry, const QStringList& headers, int rows) {
    auto* t = new QTableWidget(rows, headers.size(), parent);
    t->setGeometry(geometry);
    t->setStyleSheet("background:transparent;");
    t->setHorizontalHeaderLabels(headers);
    t->setFrameShape(QFrame::NoFrame);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->horizontalHeader()->setFixedHeight(22);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < headers.size(); ++c)
            t->setItem(r, c, new QTableWidgetItem(QString("%1 %2").arg(headers.at(c).trimmed()).arg(r + 1)));
    // Selects the second row so the selection colour shows. Every caller asks for at least three
    // rows.
    t->selectRow(1);
    return t;
}

// Style sheet font rules shared by the pages; the number before the size is the font weight.
const char* lucida14 = "font: 14pt \"Lucida Bright\";";
const char* lucida12b = "font: 75 12pt \"Lucida Bright\";";
const char* lucida10b = "font: 75 10pt \"Lucida Bright\";";
const char* lucida8 = "font: 8pt \"Lucida Bright\";";

// When hoverSecond is true, the second entry button uses its hover image. main builds the page
// both ways so the sheet shows both states.
QWidget* welcomePage(bool hoverSecond) {
    auto* page = new QWidget;
    page->resize(849, 442);
    // The frame starts 10 above the page and is 10 taller, so it covers exactly the page's 442
    // rows.
    QFrame* f = frame(page, QRect(0, -10, 849, 452));
    // Buttons are created before the labels and pictures placed over them, because Qt paints later
    // siblings on top.
    button(f, QRect(130, 120, 264, 203), "firstBtn.png");
    label(f, QRect(10, 20, 431, 31), "Welcome to Tarnwick Quorvane", lucida14);
    label(f, QRect(130, 360, 531, 16), "*Extract data and files from BlackBerry's .BBB or .IPD backup files.",
          lucida10b);
    picture(f, QRect(200, 140, 69, 80), "ipdBtn.png");
    label(f, QRect(170, 230, 181, 16), "Backup File Recovery", lucida12b);
    label(f, QRect(170, 260, 191, 41), "Extrac and recover data stored in .bbb and .ipd backup files.",
          lucida8)
        ->setWordWrap(true);
    button(f, QRect(450, 120, 264, 203), hoverSecond ? "firstBtnDown.png" : "firstBtn.png");
    label(f, QRect(490, 225, 181, 21), "Memory Card Recovery", lucida12b);
    label(f, QRect(490, 265, 201, 41),
          "Recover lost data from the memory card. Please insert the memory card on the computer.", lucida8)
        ->setWordWrap(true);
    picture(f, QRect(520, 140, 69, 80), "cardBtn.png");
    label(f, QRect(130, 380, 681, 31),
          "*Recover deleted Photos, Videos, Audios, Documents and others from BlackBerry's external memory "
          "card.",
          lucida10b);
    return page;
}

QWidget* backupPage() {
    auto* page = new QWidget;
    page->resize(849, 600);
    QFrame* f = frame(page, QRect(0, 0, 849, 600));
    button(f, QRect(120, 10, 91, 65), "contentStoreNom.png");
    button(f, QRect(300, 10, 91, 65), "messageNom.png");
    button(f, QRect(390, 10, 91, 65), "noteOn.png");
    button(f, QRect(480, 10, 91, 65), "CalendarReminderNom.png");
    button(f, QRect(570, 0, 91, 79), "MMSMessageBtn.png");
    button(f, QRect(660, 10, 91, 65), "callNom.png");
    button(f, QRect(50, 570, 77, 26), "homeNom.png");
    button(f, QRect(750, 560, 61, 26), "saveNom.png");
    button(f, QRect(210, 10, 91, 65), "contactOn.png");
    // body is a later sibling of f, so it covers f from y 80 to 551, below the toolbar buttons.
    QFrame* body = frame(page, QRect(0, 80, 850, 471));
    table(body, QRect(0, 0, 581, 425), {"Name", "Email", "Phone", "File Path", "Index"}, 8);
    picture(body, QRect(590, 10, 131, 101), "contact.png");
    label(body, QRect(730, 20, 111, 16), "Ada Lovelace");
    label(body, QRect(730, 50, 111, 16), "Engineer");
    label(body, QRect(730, 80, 111, 16), "Analytical Ltd");
    label(body, QRect(590, 130, 201, 16), "Phone: +44 20 7946 0000");
    label(body, QRect(590, 160, 201, 16), "Work: +44 20 7946 0001");
    label(body, QRect(590, 190, 201, 16), "Mobile: +44 7700 900000");
    label(body, QRect(590, 220, 201, 16), "Email: ada@example.org");
    label(body, QRect(590, 370, 201, 51), "Note: met at the engine exhibition.")->setWordWrap(true);
    return page;
}

QWidget* scanPage() {
    auto* page = new QWidget;
    page->resize(849, 600);
    QFrame* f = frame(page, QRect(0, 0, 850, 600));
    button(f, QRect(200, 0, 91, 79), "imageButton.png");
    button(f, QRect(380, 0, 91, 79), "audioBtnDown.png");
    button(f, QRect(470, 0, 91, 79), "DocumentBtn.png");
    button(f, QRect(560, 10, 91, 65), "contentStoreNom.png");
    button(f, QRect(50, 570, 77, 26), "homeNom.png");
    button(f, QRect(750, 570, 61, 26), "saveDown.png");
    button(f, QRect(290, 0, 91, 79), "videoBtn.png");
    // This frame is a child of f, and f sits at the page origin, so its coordinates match page
    // coordinates.
    QFrame* scan = frame(f, QRect(0, 80, 850, 471));
    auto* bar = new QProgressBar(scan);
    bar->setGeometry(80, 10, 680, 12);
    bar->setValue(24);
    picture(scan, QRect(100, 90, 256, 256), "bigLog.png");
    label(scan, QRect(480, 90, 281, 71),
          "<html><head/><body><p><span style=\" font-size:12pt; font-weight:600;\">Tarnwick "
          "Quorvane</span></p></body></html>");
    label(
        scan, QRect(480, 190, 281, 161),
        "<html><head/><body><p>Please waiting...</p><p>Scanning time might take several seconds to few hours "
        "depending on your blackberry data, and selected media size, speed, intensity of file system "
        "corruption and physical conditions.</p><p><br/></p></body></html>")
        ->setWordWrap(true);
    auto* stop = new QPushButton(scan);
    stop->setGeometry(770, 5, 51, 21);
    // border-image stretches the image to the button's 51 x 21 rectangle, whereas background-image
    // draws it unscaled.
    stop->setStyleSheet("border-image: " + url("stopbtn.png") + ";");
    // The counters get a bold 16 pt font set directly on the widget instead of through a style
    // sheet.
    QFont big("Lucida Bright", 16);
    big.setBold(true);
    QLabel* count = label(scan, QRect(380, 340, 181, 41), "1234");
    count->setFont(big);
    count->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QLabel* in = label(scan, QRect(569, 340, 71, 21), "files in");
    in->setFont(QFont("Lucida Bright", 14));
    QLabel* size = label(scan, QRect(640, 340, 191, 31), "56.78 MB");
    size->setFont(big);
    return page;
}

QWidget* cardViewPage() {
    auto* page = new QWidget;
    page->resize(849, 600);
    QFrame* f = frame(page, QRect(0, 0, 850, 600));
    button(f, QRect(200, 0, 91, 79), "imageButtonDown.png");
    button(f, QRect(380, 0, 91, 79), "audioBtn.png");
    button(f, QRect(470, 0, 91, 79), "DocumentBtn.png");
    button(f, QRect(560, 10, 91, 65), "contentStoreOn.png");
    button(f, QRect(50, 570, 77, 26), "homeNom.png");
    button(f, QRect(750, 570, 61, 26), "saveNom.png");
    button(f, QRect(290, 0, 91, 79), "videoBtnDown.png");
    QFrame* body = frame(page, QRect(0, 80, 850, 471));
    // The check box below, at (3, 138), lies over the left end of this table's 22-high header,
    // which starts at y 134. The header's leading spaces keep its text clear of the box.
    table(body, QRect(0, 134, 851, 291), {"    File Name", "File Size", "Source Path", "Create Date"}, 9);
    picture(body, QRect(160, 10, 181, 120), "documentImg.png");
    label(body, QRect(390, 10, 401, 81), "/DCIM/Camera/IMG_0042.jpg", lucida10b)
        ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* check = new QCheckBox(body);
    check->setGeometry(3, 138, 16, 16);
    check->setStyleSheet("background:transparent;");
    return page;
}

QWidget* diskListPage() {
    auto* page = new QWidget;
    page->resize(849, 600);
    QFrame* f = frame(page, QRect(0, 0, 850, 600));
    button(f, QRect(50, 520, 77, 26), "homeNom.png");
    // The inner frame covers f's top 471 rows, so the home and scan buttons at y 520 and 530 stay
    // visible below it.
    QFrame* inner = frame(f, QRect(0, 0, 850, 471));
    table(inner, QRect(40, 160, 771, 201), {"Partition Name", "Partition Size", "Partition Type"}, 3);
    label(inner, QRect(40, 40, 431, 31), "Welcome to Tarnwick Quorvane", lucida14);
    label(inner, QRect(40, 110, 431, 20), "Please select the BlackBerry's external memory card. ",
          "font: 75 9pt \"Lucida Bright\";");
    button(f, QRect(700, 530, 89, 24), "scanbtn.png");
    return page;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly two arguments are required after the program name; otherwise usage is printed and
    // the exit code is 2.
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: quorvane-skin-preview IMAGEDIR OUT.png\n";
        return 2;
    }
    // Made absolute so the style sheet urls do not depend on the current directory. This must
    // happen before the pages are built.
    g_dir = QDir(args.at(1)).absolutePath();
    const QList<QWidget*> pages = {welcomePage(false), welcomePage(true), backupPage(),
                                   scanPage(),         cardViewPage(),    diskListPage()};
    const int columns = 2;
    const int cellW = 849 + 16, cellH = 600 + 16;
    // Each cell is the 849 x 600 page plus an 8-pixel margin on every side. With six pages the
    // sheet is 2 * 865 = 1730 wide and (6 + 1) / 2 = 3 rows of 616, so 1848 high.
    QImage sheet(columns * cellW, ((pages.size() + 1) / columns) * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(0x55, 0x55, 0x55));
    QPainter p(&sheet);
    for (int i = 0; i < pages.size(); ++i) {
        // Polishing applies the style sheets before grab() renders the page, which it does without
        // the page being shown.
        pages.at(i)->ensurePolished();
        const QPixmap shot = pages.at(i)->grab();
        // Page i = 3 goes to column 1, row 1, drawn at (873, 624).
        p.drawPixmap((i % columns) * cellW + 8, (i / columns) * cellH + 8, shot);
    }
    p.end();
    // Deleting each page also deletes its child widgets.
    qDeleteAll(pages);
    // The output format follows OUT's file suffix; the exit code is 1 if saving fails.
    return sheet.save(args.at(2)) ? 0 : 1;
}
