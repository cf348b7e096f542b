// Dates read from a carved file's own bytes: EXIF, the MP4/MOV movie header, a PDF's
// information dictionary; and bytes that only pretend to hold one.
#include "recovery/ContentDates.h"
#include "recovery/MemorySource.h"
#include "tests/recovery/SampleFiles.h"

#include <QDateTime>
#include <QtTest>

using namespace recovery;

namespace {

// Big-endian, most significant byte first: 0x01020304 gives bytes 01 02 03 04.
QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

QByteArray box(const char* type, const QByteArray& body) {
    // The size counts the 8-byte header too, so an empty body gives a box of size 8.
    return be32(quint32(8 + body.size())) + QByteArray(type, 4) + body;
}

// A movie header: version, flags, then the creation time (32 or 64 bits, seconds since 1904).
QByteArray mvhd(int version, quint64 created) {
    QByteArray body(1, char(version));
    body += QByteArray(3, '\0');
    if (version == 1)
        body += be32(quint32(created >> 32)) + be32(quint32(created));
    else
        body += be32(quint32(created));
    // The 80 zero bytes fill the rest of the header after the creation time.
    return box("mvhd", body + QByteArray(80, '\0'));
}

qint64 local(int y, int mo, int d, int h, int mi, int s) {
    // Expected seconds for a wall-clock time with no zone, read in the test machine's local time.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch();
}

qint64 utc(int y, int mo, int d, int h, int mi, int s) {
    // Expected seconds for a time given in UTC.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

// Seconds from 1904 to 1970, added to a Unix time to get the 1904-based value mvhd stores.
constexpr quint64 k1904 = 2082844800;

} // namespace

class tst_ContentDates : public QObject {
    Q_OBJECT
  private slots:
    void dates_data();
    void dates();
};

void tst_ContentDates::dates_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qint64>("expected");

    const QByteArray jpeg = SampleFiles::make("jpg", 3000, 1);
    // Without a zone the EXIF time is taken as local time.
    QTest::newRow("EXIF, Motorola order") << "jpg" << SampleFiles::withExifDate(jpeg, "2009:07:14 16:42:05")
                                          << true << local(2009, 7, 14, 16, 42, 5);
    QTest::newRow("EXIF, Intel order")
        << "jpg" << SampleFiles::withExifDate(jpeg, "2012:02:29 23:59:59", false) << true
        << local(2012, 2, 29, 23, 59, 59);
    QTest::newRow("EXIF with its zone")
        << "jpg" << SampleFiles::withExifDate(jpeg, "2020:05:01 12:00:00", true, "+02:00") << true
        << utc(2020, 5, 1, 10, 0, 0);
    QTest::newRow("EXIF date left blank by the camera")
        << "jpg" << SampleFiles::withExifDate(jpeg, "    :  :     :  :  ") << false << qint64(0);
    QTest::newRow("JPEG without EXIF") << "jpg" << jpeg << false << qint64(0);
    QByteArray farOffset = SampleFiles::withExifDate(jpeg, "2009:07:14 16:42:05");
    // The offset 30 adds up the markers, the segment length, the Exif identifier, the TIFF header
    // and the first directory entry up to its value; in Motorola order 0x7f there makes the
    // pointer large enough to leave the segment.
    farOffset[4 + 2 + 6 + 8 + 2 + 8] = char(0x7f); // the sub-IFD pointer leaves the segment
    QTest::newRow("EXIF pointer out of the segment") << "jpg" << farOffset << false << qint64(0);
    // Thirty bytes stop before the date, so parsing must notice the end instead of reading past
    // it.
    QTest::newRow("EXIF cut short") << "jpg"
                                    << SampleFiles::withExifDate(jpeg, "2009:07:14 16:42:05").left(30)
                                    << false << qint64(0);

    // A file-type box of major brand, minor version 0 and one compatible brand, 12 bytes of body.
    const QByteArray ftyp = box("ftyp", QByteArray("isom\0\0\0\0isom", 12));
    const quint64 when = quint64(utc(2015, 8, 9, 10, 11, 12)) + k1904;
    QTest::newRow("MP4, header version 0")
        << "mp4" << ftyp + box("moov", mvhd(0, when)) << true << utc(2015, 8, 9, 10, 11, 12);
    // The movie box comes after a large data box, so the header must be found by walking boxes,
    // not at a fixed place; version 1 stores the time in 64 bits.
    QTest::newRow("MOV, version 1 after the data")
        << "mov" << box("wide", {}) + box("mdat", QByteArray(5000, 'x')) + box("moov", mvhd(1, when)) << true
        << utc(2015, 8, 9, 10, 11, 12);
    // A creation time of zero is treated as no date.
    QTest::newRow("MP4 with a zero creation time")
        << "mp4" << ftyp + box("moov", mvhd(0, 0)) << false << qint64(0);
    QByteArray lying = ftyp + box("moov", mvhd(0, when));
    // Only the movie box's size field is overwritten, right after the file-type box, so the box
    // runs far past the end of the bytes.
    lying.replace(ftyp.size(), 4, be32(0x7fffffff)); // the movie box claims more than there is
    QTest::newRow("MP4 box larger than the file") << "mp4" << lying << false << qint64(0);
    // A size below the 8-byte header is rejected instead of being used to step through the file.
    QTest::newRow("MP4 box of size 4")
        << "mp4" << be32(4) + QByteArray("moov") + mvhd(0, when) << false << qint64(0);

    QTest::newRow("PDF with zone") << "pdf"
                                   << QByteArray("%PDF-1.4\n1 0 obj\n<< /Producer (x) /CreationDate "
                                                 "(D:20190304050607+01'00') >>\nendobj\n%%EOF\n")
                                   << true << utc(2019, 3, 4, 4, 6, 7);
    // A date given only to the day gives midnight local time when no zone follows.
    QTest::newRow("PDF date to the day, no zone")
        << "pdf" << QByteArray("%PDF-1.3\n<</CreationDate(D:20010203)>>\n%%EOF") << true
        << local(2001, 2, 3, 0, 0, 0);
    // 200000 spaces put the dictionary far beyond the first 64 KiB; it lies in the last 64 KiB.
    QTest::newRow("PDF date in the last 64 KiB") << "pdf"
                                                 << QByteArray("%PDF-1.4\n") + QByteArray(200000, ' ') +
                                                        "<< /CreationDate (D:20221231235959Z) >>\n%%EOF"
                                                 << true << utc(2022, 12, 31, 23, 59, 59);
    QTest::newRow("PDF with a broken date")
        << "pdf" << QByteArray("%PDF-1.4\n<< /CreationDate (D:2x) >>") << false << qint64(0);
    // A format with no date reader answers false even for valid bytes.
    QTest::newRow("no date for other formats")
        << "png" << QByteArray("\x89PNG\r\n\x1a\n") << false << qint64(0);
}

void tst_ContentDates::dates() {
    QFETCH(QString, extension);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, found);
    QFETCH(qint64, expected);
    const MemorySource source(bytes.constData(), size_t(bytes.size()));
    int64_t secs = 0;
    // Whether a date was found is compared on every row; the seconds only when one was.
    QCOMPARE(ContentDates::creationTime(source, extension.toStdString(), &secs), found);
    if (found)
        QCOMPARE(qint64(secs), expected);
}

QTEST_GUILESS_MAIN(tst_ContentDates)
#include "tst_ContentDates.moc"
