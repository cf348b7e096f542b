// Recognising and measuring each carved format from its own structure, and surviving hostile
// bytes after a valid signature.
#include "recovery/BufferedReader.h"
#include "recovery/ByteSource.h"
#include "recovery/CarveFormats.h"
#include "recovery/MemorySource.h"
#include "tests/recovery/SampleFiles.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace recovery;

namespace {

// The source points into bytes without owning them, so bytes must outlive the reader, which holds
// here because both live only for this call.
bool measure(const QByteArray& bytes, CarveMatch* match) {
    MemorySource source(bytes.constData(), size_t(bytes.size()));
    BufferedReader reader(source, 0, source.size());
    return CarveFormats::measure(reader, match);
}

} // namespace

class TestCarveFormats : public QObject {
    Q_OBJECT

  private slots:
    void measuresEachFormat_data();
    void measuresEachFormat();
    void hostileBytesStayInBounds_data();
    void hostileBytesStayInBounds();
    void bytesWithoutSignatureAreNoFile();
};

void TestCarveFormats::measuresEachFormat_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("approxBytes");
    // Formats without an end marker still measure a file cut short, up to its last whole part.
    QTest::addColumn<bool>("cutShortStillFound");
    // Of the formats at 40000 bytes only mp3 is expected to still be found when its last 300 bytes
    // are missing.
    for (const QString& ext : SampleFiles::extensions())
        QTest::newRow(qPrintable(ext)) << ext << 40000 << (ext == "mp3");
    // Rows of several megabytes make measure read past its first window to reach the file's end.
    QTest::newRow("jpg larger than the first read window") << "jpg" << 3000000 << false;
    QTest::newRow("pdf larger than the first read window") << "pdf" << 2500000 << false;
}

void TestCarveFormats::measuresEachFormat() {
    QFETCH(QString, extension);
    QFETCH(int, approxBytes);
    QFETCH(bool, cutShortStillFound);
    const QByteArray file = SampleFiles::make(extension, approxBytes, 42);
    QVERIFY(file.size() > 1000);
    // mayStart is given only the first 16 bytes, the same minimum the fuzz target uses.
    QVERIFY(CarveFormats::mayStart(reinterpret_cast<const uint8_t*>(file.constData()), 16));
    // What follows a file on a card is whatever was there before: here noise.
    QByteArray trailing(5000, '\0');
    // A fixed seed keeps the noise, and so every run, the same.
    QRandomGenerator rng(7);
    for (char& c : trailing)
        c = char(rng.bounded(256));
    CarveMatch match;
    QVERIFY(measure(file + trailing, &match));
    QCOMPARE(QString::fromStdString(match.extension), extension);
    // The measured length must stop exactly at the file's end, neither short of it nor running
    // into the noise.
    QCOMPARE(qint64(match.length), qint64(file.size()));
    QVERIFY(CarveFormats::canProduce(match.extension));

    CarveMatch cut;
    const bool found = measure(file.left(file.size() - 300), &cut);
    // Formats that need their end cannot be measured cut short; for the others the length must fit
    // in what is left.
    QCOMPARE(found, cutShortStillFound);
    if (found)
        QVERIFY(cut.length <= uint64_t(file.size() - 300));
}

void TestCarveFormats::hostileBytesStayInBounds_data() {
    QTest::addColumn<QString>("extension");
    for (const QString& ext : SampleFiles::extensions())
        QTest::newRow(qPrintable(ext)) << ext;
}

void TestCarveFormats::hostileBytesStayInBounds() {
    QFETCH(QString, extension);
    const QByteArray file = SampleFiles::make(extension, 6000, 3);
    QRandomGenerator rng(99);
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        // Each round keeps between 16 bytes and the whole file.
        QByteArray bad = file.left(int(rng.bounded(16, file.size() + 1)));
        // Damage a few bytes, often in the headers where lengths and offsets live.
        const int flips = int(rng.bounded(1, 8));
        for (int i = 0; i < flips; ++i) {
            // Even-numbered flips land in the first 64 bytes, or in the whole buffer when it is
            // shorter; odd ones land anywhere.
            const int at = int(rng.bounded(std::min(bad.size(), i % 2 ? bad.size() : 64)));
            bad[at] = char(rng.bounded(256));
        }
        CarveMatch match;
        if (measure(bad, &match)) {
            ++found;
            QVERIFY(match.length > 0);
            // Whatever is accepted must lie inside the damaged bytes, whatever its headers now
            // claim.
            QVERIFY(match.length <= uint64_t(bad.size()));
        }
    }
    // At least one of the 300 rounds must be rejected; a check that accepts everything fails here.
    QVERIFY(found < 300); // damage is noticed at least sometimes
}

void TestCarveFormats::bytesWithoutSignatureAreNoFile() {
    // All-zero and all-0xFF blocks stand for blank and erased storage, which must never look like
    // the start of a file.
    QByteArray zeros(8192, '\0');
    QByteArray erased(8192, char(0xFF));
    CarveMatch match;
    QVERIFY(!measure(zeros, &match));
    QVERIFY(!measure(erased, &match));
    QVERIFY(!CarveFormats::mayStart(reinterpret_cast<const uint8_t*>(zeros.constData()), 16));
    QVERIFY(!CarveFormats::mayStart(reinterpret_cast<const uint8_t*>(erased.constData()), 16));
}

QTEST_GUILESS_MAIN(TestCarveFormats)
#include "tst_CarveFormats.moc"
