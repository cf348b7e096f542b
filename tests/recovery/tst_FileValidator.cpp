// The format checks that decide a found file's status: whole files of every checked type pass,
// and the faults a wrong cluster or a short read leave behind (missing tail, foreign bytes in the
// middle, another type under the name) make them damaged.
#include "recovery/FileValidator.h"
#include "recovery/JpegScanDecoder.h"
#include "recovery/MemorySource.h"
#include "tests/recovery/SampleFiles.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace recovery;

Q_DECLARE_METATYPE(recovery::FileStatus)

namespace {

Verdict checkBytes(const QByteArray& bytes, const QString& extension) {
    MemorySource source(bytes.constData(), size_t(bytes.size()));
    return FileValidator::check(source, extension.toStdString());
}

// A cluster of another file over the middle of this one, as a rebuild through the wrong cluster
// leaves it.
// noMarkers: the foreign bytes hold no 0xFF, so no JPEG marker shows where they begin.
QByteArray foreignMiddle(QByteArray bytes, bool noMarkers = false) {
    QRandomGenerator rng(99);
    const int at = bytes.size() / 2 / 512 * 512;
    for (int i = at; i < std::min(bytes.size(), at + 2048); ++i)
        bytes[i] = char(rng.bounded(noMarkers ? 255 : 256));
    return bytes;
}

QByteArray fromHex(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// The smallest PNG (1x1 RGBA) as it is usually quoted: signature, IHDR, one IDAT, IEND.
const char* const kTinyPng = "89504E470D0A1A0A 0000000D49484452 00000001 00000001 0806000000 1F15C489"
                             "0000000A49444154 789C630001000005 0001 0D0A2DB4"
                             "0000000049454E44 AE426082";

} // namespace

class TestFileValidator : public QObject {
    Q_OBJECT

  private slots:
    void wholeFilesAreVerified_data();
    void wholeFilesAreVerified();
    void faultsMakeFilesDamaged_data();
    void faultsMakeFilesDamaged();
    void typedBytes_data();
    void typedBytes();
    void scanDataInPieces_data();
    void scanDataInPieces();
};

void TestFileValidator::wholeFilesAreVerified_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<FileStatus>("expected");
    for (const QString& ext : SampleFiles::extensions() + QStringList{"amr"}) {
        const bool checked = FileValidator::checks(ext.toStdString());
        QTest::newRow(qPrintable(ext)) << ext << (checked ? FileStatus::Verified : FileStatus::Unverified);
    }
}

void TestFileValidator::wholeFilesAreVerified() {
    QFETCH(QString, extension);
    QFETCH(FileStatus, expected);
    for (int size : {3000, 200000}) {
        const QByteArray bytes = SampleFiles::make(extension, size, quint32(size));
        QVERIFY(!bytes.isEmpty());
        const Verdict v = checkBytes(bytes, extension);
        QVERIFY2(v.status == expected, v.reason.c_str());
    }
    // A name without an extension: the bytes say what they are.
    if (expected == FileStatus::Verified && extension != "mp3")
        QCOMPARE(checkBytes(SampleFiles::make(extension, 3000, 1), QString()).status, FileStatus::Verified);
}

void TestFileValidator::faultsMakeFilesDamaged_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("fault");
    // Cut short: every checked type knows where it ends.
    for (const char* ext : {"jpg", "png", "gif", "bmp", "tif", "pdf", "zip", "docx", "wav", "avi", "mp4",
                            "mov", "ogg", "mp3", "amr"})
        QTest::newRow(qPrintable(QString(ext) + " cut to three quarters")) << QString(ext) << "cut";
    // Foreign bytes inside: only types whose content carries checks or structure notice (a
    // cluster inside one AVI frame or the samples of a WAV file goes unseen).
    for (const char* ext : {"jpg", "png", "zip", "docx", "odt", "ogg", "mp3", "amr"})
        QTest::newRow(qPrintable(QString(ext) + " with a foreign cluster inside"))
            << QString(ext) << "foreign";
    // Only the decoding of the scan data can see foreign bytes that hold no marker.
    QTest::newRow("jpg with a foreign cluster free of markers") << "jpg"
                                                                << "foreign, no markers";
    // The name claims one type, the bytes are another (a reused first cluster).
    QTest::newRow("jpg name over png bytes") << "jpg"
                                             << "other type";
    QTest::newRow("mp3 name over zip bytes") << "mp3"
                                             << "other type";
    QTest::newRow("pdf name over zeros") << "pdf"
                                         << "zeros";
}

void TestFileValidator::faultsMakeFilesDamaged() {
    QFETCH(QString, extension);
    QFETCH(QString, fault);
    QByteArray bytes = SampleFiles::make(extension, 60000, 7);
    if (fault == "cut")
        bytes.truncate(bytes.size() * 3 / 4);
    else if (fault == "foreign")
        bytes = foreignMiddle(bytes);
    else if (fault == "foreign, no markers")
        bytes = foreignMiddle(bytes, true);
    else if (fault == "other type")
        bytes = SampleFiles::make(extension == "jpg" ? "png" : "zip", 60000, 7);
    else
        bytes.fill('\0');
    const Verdict v = checkBytes(bytes, extension);
    QCOMPARE(v.status, FileStatus::Damaged);
    QVERIFY(!v.reason.empty());
}

void TestFileValidator::typedBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<FileStatus>("expected");
    const QByteArray png = fromHex(kTinyPng);
    QTest::newRow("tiny png") << png << "png" << FileStatus::Verified;
    QByteArray idat = png;
    idat[45] = char(idat[45] ^ 1);
    QTest::newRow("tiny png, one bit of image data flipped") << idat << "png" << FileStatus::Damaged;
    QTest::newRow("tiny png without its end chunk")
        << png.left(png.size() - 12) << "png" << FileStatus::Damaged;
    // The end record alone is a whole, empty archive.
    QTest::newRow("empty zip") << fromHex("504B0506 00000000 00000000 00000000 00000000 0000") << "zip"
                               << FileStatus::Verified;
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames. Without a tag, frames cut from the
    // middle of a song check out as well as a whole song: no proof either way.
    QByteArray frames;
    for (int i = 0; i < 10; ++i)
        frames += QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(413, char(i));
    QTest::newRow("mp3 frames without a tag") << frames << "mp3" << FileStatus::Unverified;
    QTest::newRow("mp3 frames, last one cut")
        << frames.left(frames.size() - 1) << "mp3" << FileStatus::Damaged;
    QTest::newRow("text under a name without checks")
        << QByteArray("hello\n") << "txt" << FileStatus::Unverified;
    // One AMR 12.2 kbit/s frame: header 0x3C, 31 bytes of speech.
    QTest::newRow("one amr frame") << QByteArray("#!AMR\n") + QByteArray(1, 0x3C) + QByteArray(31, 'x')
                                   << "amr" << FileStatus::Verified;
    QTest::newRow("amr frame with padding bits set")
        << QByteArray("#!AMR\n") + QByteArray(1, 0x3D) + QByteArray(31, 'x') << "amr" << FileStatus::Damaged;
}

void TestFileValidator::typedBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(FileStatus, expected);
    const Verdict v = checkBytes(bytes, extension);
    QVERIFY2(v.status == expected, v.reason.c_str());
}

void TestFileValidator::scanDataInPieces_data() {
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<int>("piece");
    // Pieces of one and two bytes split every stuffed 0xFF and every marker from what follows.
    for (bool foreign : {false, true})
        for (int piece : {1, 2, 3, 5, 64, 4096, 1 << 20})
            QTest::newRow(
                qPrintable(QString("%1, pieces of %2 bytes").arg(foreign ? "foreign" : "whole").arg(piece)))
                << foreign << piece;
}

// The scan data read piece by piece as it comes from the card decodes as it does in one block,
// and ends at the same marker.
void TestFileValidator::scanDataInPieces() {
    QFETCH(bool, foreign);
    QFETCH(int, piece);
    QByteArray bytes = SampleFiles::make("jpg", 60000, 11);
    JpegScanDecoder decoder;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    int pos = 2;
    while (pos + 4 <= bytes.size() && data[pos] == 0xFF) {
        const uint8_t marker = data[pos + 1];
        const int length = data[pos + 2] << 8 | data[pos + 3];
        QVERIFY(length >= 2 && pos + 2 + length <= bytes.size());
        QVERIFY(decoder.segment(marker, data + pos + 4, size_t(length - 2)));
        pos += 2 + length;
        if (marker == 0xDA)
            break;
    }
    QVERIFY(decoder.canDecode());
    const int start = pos;
    if (foreign) { // bytes of no marker over the middle of the scan
        QRandomGenerator rng(5);
        const int at = start + (bytes.size() - start) / 2;
        for (int i = at; i < at + 1024; ++i)
            bytes[i] = char(rng.bounded(255));
        data = reinterpret_cast<const uint8_t*>(bytes.constData());
    }
    // The scan's end: the first marker that is neither stuffing nor a restart.
    int end = start;
    while (end + 1 < bytes.size() && !(data[end] == 0xFF && data[end + 1] != 0x00 && data[end + 1] != 0xFF &&
                                       (data[end + 1] < 0xD0 || data[end + 1] > 0xD7)))
        ++end;
    QCOMPARE(quint8(data[end + 1]), quint8(0xD9));
    const bool whole = decoder.decodeScan(data + start, size_t(end - start));
    QCOMPARE(whole, !foreign);
    const size_t size = size_t(bytes.size());
    const JpegScanDecoder::Fetch inPieces = [&](uint64_t offset, const uint8_t** out) -> size_t {
        if (offset >= size)
            return 0;
        *out = data + offset;
        return std::min(size_t(piece), size - size_t(offset));
    };
    uint64_t found = 0;
    QCOMPARE(decoder.decodeScan(inPieces, uint64_t(start), &found), whole);
    if (whole)
        QCOMPARE(found, uint64_t(end));
    // Cut before its end marker, the data does not decode.
    const size_t cutSize = size_t(end);
    const JpegScanDecoder::Fetch cut = [&](uint64_t offset, const uint8_t** out) -> size_t {
        if (offset >= cutSize)
            return 0;
        *out = data + offset;
        return std::min(size_t(piece), cutSize - size_t(offset));
    };
    QVERIFY(!decoder.decodeScan(cut, uint64_t(start), &found));
}

QTEST_GUILESS_MAIN(TestFileValidator)
#include "tst_FileValidator.moc"
