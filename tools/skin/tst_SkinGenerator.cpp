// Runs the skin generator and checks its images against the resource bundle they are committed to.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString sourceDir = QStringLiteral(QUORVANE_SOURCE_DIR);

// The names the bundle lists, as the program asks for them.
QStringList bundleNames() {
    QFile qrc(sourceDir + "/resources/quorvane.qrc");
    if (!qrc.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    const QByteArray text = qrc.readAll();
    QRegularExpression alias("<file alias=\"([^\"]+)\">");
    for (auto it = alias.globalMatch(QString::fromUtf8(text)); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

class tst_SkinGenerator : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void generatedMatchesBundle_data();
    void generatedMatchesBundle();
    void bundleListsEveryImage();
    void labelAreasShowThePageColour_data();
    void labelAreasShowThePageColour();
    void iconFileIsTheWindowIcon();

  private:
    QImage generated(const QString& name) const { return QImage(m_out.filePath(name)); }
    QImage committed(const QString& name) const { return QImage(sourceDir + "/resources/skin/" + name); }

    QTemporaryDir m_out;
};

void tst_SkinGenerator::initTestCase() {
    QVERIFY(m_out.isValid());
    QProcess generator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Qt's offscreen platform keeps its screen objects until exit; that is no leak of the generator's.
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    generator.setProcessEnvironment(env);
    generator.start(QStringLiteral(QUORVANE_SKIN_GENERATOR), {m_out.path()});
    QVERIFY(generator.waitForFinished(120000));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());
}

void tst_SkinGenerator::generatedMatchesBundle_data() {
    QTest::addColumn<QString>("name");
    const QStringList names = bundleNames();
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        if (name.endsWith(".png"))
            QTest::newRow(qPrintable(name)) << name;
}

void tst_SkinGenerator::generatedMatchesBundle() {
    QFETCH(QString, name);
    const QImage fresh = generated(name).convertToFormat(QImage::Format_ARGB32);
    const QImage stored = committed(name).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!fresh.isNull(), "the generator does not draw this image");
    QVERIFY(!stored.isNull());
    QCOMPARE(fresh.size(), stored.size());
    // A flat placeholder has a handful of colours; only the calm page background may be flat.
    if (name != "MainImage.png")
        QVERIFY2(distinctColours(fresh) > 32, "looks like a flat placeholder");
    // The committed file is the generator's output: a drawing changed without regenerating shows here. Text
    // and anti-aliasing may differ by a level or two between font builds, so compare on average.
    double difference = 0;
    for (int y = 0; y < fresh.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(stored.constScanLine(y));
        for (int x = 0; x < fresh.width(); ++x)
            difference += qAbs(qRed(a[x]) - qRed(b[x])) + qAbs(qGreen(a[x]) - qGreen(b[x])) +
                          qAbs(qBlue(a[x]) - qBlue(b[x])) + qAbs(qAlpha(a[x]) - qAlpha(b[x]));
    }
    difference /= 4.0 * fresh.width() * fresh.height();
    QVERIFY2(difference < 1.0,
             qPrintable(QString("committed image differs from the generator's by %1 per channel "
                                "on average: run the 'skin' target")
                            .arg(difference)));
}

void tst_SkinGenerator::bundleListsEveryImage() {
    const QStringList names = bundleNames();
    const QSet<QString> listed(names.begin(), names.end());
    const QStringList drawn = QDir(m_out.path()).entryList(QDir::Files);
    QVERIFY(!drawn.isEmpty());
    for (const QString& name : drawn)
        QVERIFY2(listed.contains(name), qPrintable(name + " is drawn but not in the bundle"));
    for (const QString& name : listed)
        QVERIFY2(drawn.contains(name), qPrintable(name + " is in the bundle but not drawn"));
}

// Every label inherits the frame's background image and repaints that image's top-left corner behind its
// text. Where a label lies on a button or on the page, the picture there must be the page colour, or the
// label would show as a patch.
void tst_SkinGenerator::labelAreasShowThePageColour_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("area");
    // The largest label corners: label_16 (681 x 31), label_8 (281 x 161), label_7 / label_13 (281 x 71).
    QTest::newRow("frame corner under wide labels") << "MainImage.png" << QRect(0, 0, 681, 41);
    QTest::newRow("frame corner under tall labels") << "MainImage.png" << QRect(0, 0, 281, 161);
    QTest::newRow("frame corner under card details") << "MainImage.png" << QRect(0, 0, 621, 121);
    // Texts over the entry buttons: label_4/label_5 on SelectButton, label_9/label_10 on cardButton.
    QTest::newRow("backup card texts") << "firstBtn.png" << QRect(40, 110, 191, 71);
    QTest::newRow("card texts") << "firstBtn.png" << QRect(40, 105, 201, 81);
    QTest::newRow("backup card texts, hover") << "firstBtnDown.png" << QRect(40, 110, 191, 71);
    QTest::newRow("card texts, hover") << "firstBtnDown.png" << QRect(40, 105, 201, 81);
}

void tst_SkinGenerator::labelAreasShowThePageColour() {
    QFETCH(QString, name);
    QFETCH(QRect, area);
    const QImage page = generated("MainImage.png");
    const QImage image = generated(name);
    QVERIFY(!page.isNull() && !image.isNull());
    QVERIFY(image.rect().contains(area));
    const QRgb expected = page.pixel(0, 0);
    QCOMPARE(qAlpha(expected), 255);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != expected)
                QFAIL(qPrintable(QString("pixel %1,%2 is #%3, not the page colour #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixel(x, y), 8, 16, QChar('0'))
                                     .arg(expected, 8, 16, QChar('0'))));
}

void tst_SkinGenerator::iconFileIsTheWindowIcon() {
    const QImage icon = generated("bbicon.ico").convertToFormat(QImage::Format_ARGB32);
    const QImage window = generated("smallog.png").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(128, 128));
    QCOMPARE(icon, window);
    QCOMPARE(committed("bbicon.ico").size(), QSize(128, 128));
}

QTEST_GUILESS_MAIN(tst_SkinGenerator)
#include "tst_SkinGenerator.moc"
