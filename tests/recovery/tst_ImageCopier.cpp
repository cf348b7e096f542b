// Imaging a failing card: a source that fails chosen ranges (always, or a few times before it
// gives in), the map of what could not be read, and a run stopped and resumed.
#include "recovery/ImageCopier.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <mutex>

using namespace recovery;

namespace {

// Bytes in memory whose reads stop at the first byte of a bad range, as a failing card's do.
class FailingSource final : public ByteSource {
  public:
    // One failing range of the source, covering bytes start to start + length - 1.
    struct Bad {
        uint64_t start;
        uint64_t length;
        int failures; // reads that fail before the range reads; -1: every read fails
    };
    explicit FailingSource(QByteArray bytes, QVector<Bad> bad = {})
        : m_bytes(std::move(bytes)), m_bad(std::move(bad)) {}
    uint64_t size() const override { return uint64_t(m_bytes.size()); }
    // Copies up to length bytes from offset and returns how many it copied. A read that overlaps a
    // range that still fails stops at that range's first byte, and each such read uses up one
    // failure of a counted range. Example with {700000, 10, 2}: a 1 MiB read at 0 returns 700000
    // and leaves one failure. A sector read at 699904 then returns 96 and leaves none. Later reads
    // return in full.
    size_t readAt(uint64_t offset, void* buffer, size_t length) const override {
        // Logged before the clamp below, so each entry is the offset and length the copier asked
        // for, even past the end.
        reads.append({offset, uint64_t(length)});
        if (offset >= size())
            return 0;
        // A request that crosses the end is cut short, which gives the short last sector of a size
        // that is not a multiple of 512.
        length = size_t(std::min<uint64_t>(length, size() - offset));
        size_t good = length;
        for (Bad& b : m_bad) {
            // A counted range at zero reads normally from now on.
            if (b.failures == 0 || b.start >= offset + length || b.start + b.length <= offset)
                continue;
            // A read that starts inside the bad range copies nothing. One that starts before it
            // copies up to the range's start. With several overlapping ranges, the smallest count
            // wins.
            good = std::min<size_t>(good, b.start > offset ? size_t(b.start - offset) : 0);
            // Only positive counts go down, so a range marked -1 fails on every read.
            if (b.failures > 0)
                --b.failures;
        }
        std::memcpy(buffer, m_bytes.constData() + offset, good);
        return good;
    }
    // Every readAt call as (offset, requested length). It is mutable because readAt is const.
    mutable QVector<QPair<uint64_t, uint64_t>> reads;

  private:
    QByteArray m_bytes;
    // Mutable so that a const read can count failures down.
    mutable QVector<Bad> m_bad;
};

// The bytes repeat every 256 through i*7, and the (i >> 11)*13 term shifts them at each 2048-byte
// block. A block written at the wrong place therefore differs from the expected bytes.
QByteArray pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + (i >> 11) * 13 + 1) & 0xff);
    return bytes;
}

// Returns "<missing>" when the file cannot be opened, so an absent file fails a comparison instead
// of matching empty bytes.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The "-" ranges of the map as (start, length).
QVector<QPair<uint64_t, uint64_t>> unreadable(const ImageMap& map) {
    QVector<QPair<uint64_t, uint64_t>> out;
    for (const ImageMap::Range& r : map.ranges())
        if (r.state == ImageMap::Unreadable)
            out.append({r.start, r.length});
    return out;
}

constexpr int kMiB = 1024 * 1024;

} // namespace

// Each slot builds its own FailingSource and ImageCopier in a fresh temporary folder, and checks
// the image file and the map written beside it.
class tst_ImageCopier : public QObject {
    Q_OBJECT
  private slots:
    void badRangesEndInTheMapAndTheRestIsExact();
    void sectorsThatReadOnARetryAreCopied();
    void stoppedRunResumesToTheSameImage_data();
    void stoppedRunResumesToTheSameImage();
    void secondRunRetriesOnlyWhatIsMissing();
    void badMapsAndForeignFilesAreLeftAlone_data();
    void badMapsAndForeignFilesAreLeftAlone();
    void mapWhoseImageIsGoneIsRefused();
};

void tst_ImageCopier::badRangesEndInTheMapAndTheRestIsExact() {
    QTemporaryDir dir;
    // Not a whole number of sectors: the last one is short.
    const QByteArray data = pattern(5 * kMiB + 100);
    // All three ranges fail on every read. The first spans seven sectors, the second straddles the
    // 3 MiB boundary, and the third runs to the end of the short last sector.
    auto source = std::make_shared<FailingSource>(data, QVector<FailingSource::Bad>{{kMiB + 1000, 3000, -1},
                                                                                    {3 * kMiB - 10, 20, -1},
                                                                                    {5 * kMiB + 50, 50, -1}});
    const QString image = dir.path() + "/card.img";
    ImageCopier copier(source, image);
    QCOMPARE(copier.run(), ImageCopier::SomeUnreadable);
    // Whole sectors around each bad range; the short last sector from its start.
    const QVector<QPair<uint64_t, uint64_t>> expected = {
        {kMiB + 512, 3584}, {3 * kMiB - 512, 1024}, {5 * kMiB, 100}};
    // Worked numbers: the first range covers bytes 1000 to 3999 past 1 MiB, so sectors 512 to
    // 4095, which is 3584 bytes. The second runs from 10 bytes before 3 MiB to 10 after, so one
    // sector on each side, 1024 bytes. The last sector holds only 100 bytes and is marked whole.
    QCOMPARE(unreadable(copier.map()), expected);
    // Unreadable bytes are expected as zeros in the image, and every other byte must match the
    // source.
    QByteArray wanted = data;
    for (const auto& range : expected)
        wanted.replace(int(range.first), int(range.second), QByteArray(int(range.second), '\0'));
    QCOMPARE(readFile(image), wanted);
    // The map on disk says the same.
    ImageMap saved;
    QString error;
    QVERIFY2(saved.parse(readFile(ImageCopier::mapPathFor(image)), uint64_t(data.size()), &error),
             qPrintable(error));
    QCOMPARE(unreadable(saved), expected);
    // The copied bytes are the whole source less the 3584 + 1024 + 100 = 4708 unreadable ones.
    QCOMPARE(saved.bytesIn(ImageMap::Copied), uint64_t(data.size()) - (3584 + 1024 + 100));
}

void tst_ImageCopier::sectorsThatReadOnARetryAreCopied() {
    QTemporaryDir dir;
    const QByteArray data = pattern(2 * kMiB);
    // Fails the large read and the first sector read; the retry reads it.
    auto source = std::make_shared<FailingSource>(data, QVector<FailingSource::Bad>{{700000, 10, 2}});
    ImageCopier copier(source, dir.path() + "/card.img");
    QCOMPARE(copier.run(), ImageCopier::Complete);
    QCOMPARE(readFile(dir.path() + "/card.img"), data);
    // The map ends as one range, with no separate entry left for the sector that needed a retry.
    QCOMPARE(copier.map().ranges().size(), size_t(1));
}

void tst_ImageCopier::stoppedRunResumesToTheSameImage_data() {
    QTest::addColumn<int>("stopAfter");
    // Each value is the progress call at which the callback first returns false. The row names say
    // which phase of the copy that call falls in.
    QTest::newRow("in the large reads") << 2;
    QTest::newRow("in the sector reads") << 6;
    QTest::newRow("late in the sector reads") << 3000;
}

void tst_ImageCopier::stoppedRunResumesToTheSameImage() {
    QFETCH(int, stopAfter);
    QTemporaryDir dir;
    const QByteArray data = pattern(4 * kMiB + 512);
    const QVector<FailingSource::Bad> bad = {{kMiB + 100, 2000, -1}, {2 * kMiB + 4000, 1, -1}};
    ImageCopier whole(std::make_shared<FailingSource>(data, bad), dir.path() + "/whole.img");
    QCOMPARE(whole.run(), ImageCopier::SomeUnreadable);

    const QString image = dir.path() + "/resumed.img";
    int calls = 0;
    ImageCopier first(std::make_shared<FailingSource>(data, bad), image);
    // The callback returns true for the first stopAfter - 1 progress calls and false on call
    // number stopAfter, which stops the run.
    QCOMPARE(first.run([&](const ImagingProgress&) { return ++calls < stopAfter; }), ImageCopier::Stopped);
    const ImageMap atStop = first.map();
    // The stop has to come before the end, or the resumed run would have nothing left to do.
    QVERIFY(atStop.bytesIn(ImageMap::Untried) + atStop.bytesIn(ImageMap::NeedsSplit) > 0);

    auto source = std::make_shared<FailingSource>(data, bad);
    ImageCopier second(source, image);
    // A new copier on the same image path goes on from the map the stopped run left.
    QCOMPARE(second.run(), ImageCopier::SomeUnreadable);
    QCOMPARE(readFile(image), readFile(dir.path() + "/whole.img"));
    // The run without a stop is the reference the resumed run's image and unreadable ranges must
    // equal.
    QCOMPARE(unreadable(second.map()), unreadable(whole.map()));
    // Nothing copied before the stop was read again.
    for (const auto& read : source->reads)
        for (const ImageMap::Range& r : atStop.ranges())
            if (r.state == ImageMap::Copied)
                QVERIFY(read.first + read.second <= r.start || read.first >= r.start + r.length);
}

void tst_ImageCopier::secondRunRetriesOnlyWhatIsMissing() {
    QTemporaryDir dir;
    const QByteArray data = pattern(3 * kMiB);
    const QString image = dir.path() + "/card.img";
    // The card was unreadable at one spot on the first run and reads there on the second.
    ImageCopier first(std::make_shared<FailingSource>(data, QVector<FailingSource::Bad>{{kMiB, 512, -1}}),
                      image);
    QCOMPARE(first.run(), ImageCopier::SomeUnreadable);
    auto source = std::make_shared<FailingSource>(data);
    ImageCopier second(source, image);
    QCOMPARE(second.run(), ImageCopier::Complete);
    QCOMPARE(readFile(image), data);
    // Exactly one read, of the one sector the first run marked unreadable. No copied byte is read
    // again.
    QCOMPARE(source->reads.size(), 1);
    QCOMPARE(source->reads.first(), qMakePair(uint64_t(kMiB), uint64_t(512)));
}

void tst_ImageCopier::badMapsAndForeignFilesAreLeftAlone_data() {
    QTest::addColumn<QByteArray>("map");
    QTest::newRow("no map: a file of the user's") << QByteArray();
    // Each map is broken in one way. The rows leave bytes 0x800 to 0xfff unaccounted for, run past
    // the stated size, use an unknown state letter, state a size other than the 1 MiB source, are
    // not a map at all, or lack the size line. The empty row writes no map beside an existing
    // file.
    QTest::newRow("a gap") << QByteArray("size 0x100000\n0x0 0x800 +\n0x1000 0xff000 ?\n");
    QTest::newRow("past the end") << QByteArray("size 0x100000\n0x0 0x200000 +\n");
    QTest::newRow("unknown state") << QByteArray("size 0x100000\n0x0 0x100000 !\n");
    QTest::newRow("another size") << QByteArray("size 0x200000\n0x0 0x200000 ?\n");
    QTest::newRow("not a map") << QByteArray("hello\n");
    QTest::newRow("no size line") << QByteArray("0x0 0x100000 ?\n");
}

void tst_ImageCopier::badMapsAndForeignFilesAreLeftAlone() {
    QFETCH(QByteArray, map);
    QTemporaryDir dir;
    const QString image = dir.path() + "/card.img";
    {
        QFile f(image);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("precious") == 8);
    }
    if (!map.isEmpty()) {
        QFile f(ImageCopier::mapPathFor(image));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(map) == map.size());
    }
    // The source is 1 MiB, which is 0x100000, the size that most of the maps state.
    ImageCopier copier(std::make_shared<FailingSource>(pattern(kMiB)), image);
    // The run refuses and gives a reason. It leaves the image, and any map, byte for byte as they
    // were.
    QCOMPARE(copier.run(), ImageCopier::Failed);
    QVERIFY(!copier.errorText().isEmpty());
    QCOMPARE(readFile(image), QByteArray("precious"));
    if (!map.isEmpty())
        QCOMPARE(readFile(ImageCopier::mapPathFor(image)), map);
}

void tst_ImageCopier::mapWhoseImageIsGoneIsRefused() {
    QTemporaryDir dir;
    const QString image = dir.path() + "/card.img";
    const QByteArray data = pattern(kMiB);
    ImageCopier first(std::make_shared<FailingSource>(data), image);
    QCOMPARE(first.run(), ImageCopier::Complete);
    // The image was moved away, or cut short; its map still says every byte is copied.
    QVERIFY(QFile::rename(image, image + ".moved"));
    ImageCopier second(std::make_shared<FailingSource>(data), image);
    // The run fails, and no new image is created in place of the missing one.
    QCOMPARE(second.run(), ImageCopier::Failed);
    QVERIFY(!QFile::exists(image));
    // Half an image is put back under the old name, still with a map that calls every byte copied.
    // The run refuses it too and leaves the file at half size.
    QVERIFY(QFile::resize(image + ".moved", kMiB / 2) && QFile::rename(image + ".moved", image));
    ImageCopier third(std::make_shared<FailingSource>(data), image);
    QCOMPARE(third.run(), ImageCopier::Failed);
    QCOMPARE(QFileInfo(image).size(), qint64(kMiB / 2));
}

QTEST_GUILESS_MAIN(tst_ImageCopier)
#include "tst_ImageCopier.moc"
