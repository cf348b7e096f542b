/*
 * Checks the size text made by FormatFileSize and FormatFileSizeText. One table of byte counts
 * goes through both the QString form and the fixed char buffer. A separate case confirms that the
 * longest text, terminator included, fits inside kFormatFileSizeBuffer.
 */
#include "card/FormatFileSize.h"

#include <QtTest>
#include <cstring>

using namespace quorvane::card;

class tst_FormatFileSize : public QObject {
    Q_OBJECT
  private slots:
    void texts_data();
    void texts();
    void bufferIsNulTerminatedWithinItsSize();
};

void tst_FormatFileSize::texts_data() {
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    // Counts below 1024 stay in bytes. From 1024 on, each unit step divides by 1024, so 1536 gives
    // 1.5 and prints as "1.50 KB".
    QTest::newRow("zero") << quint64(0) << "0 bytes";
    QTest::newRow("last byte count") << quint64(1023) << "1023 bytes";
    QTest::newRow("first kilobyte") << quint64(1024) << "1.00 KB";
    QTest::newRow("rounding in KB") << quint64(1536) << "1.50 KB";
    // The unit is picked before rounding: 1048575 / 1024 is 1023.999, still under the MB
    // threshold, so it prints as 1024.00 KB rather than 1.00 MB.
    QTest::newRow("last KB keeps KB unit") << quint64(1048575) << "1024.00 KB";
    QTest::newRow("first megabyte") << quint64(1048576) << "1.00 MB";
    QTest::newRow("last MB") << quint64(1073741823) << "1024.00 MB";
    QTest::newRow("first gigabyte") << quint64(1073741824) << "1.00 GB";
    QTest::newRow("card of 3.7 GB") << quint64(3965190144ull) << "3.69 GB";
    QTest::newRow("last GB") << quint64(1099511627775ull) << "1024.00 GB";
    QTest::newRow("first terabyte") << quint64(1099511627776ull) << "1.00 TB";
    QTest::newRow("petabyte stays in TB") << quint64(1125899906842624ull) << "1024.00 TB";
    // Single precision shows: exact division would print 90.02 MB and 90.87 GB.
    QTest::newRow("single precision MB") << quint64(94387572) << "90.01 MB";
    QTest::newRow("single precision GB") << quint64(97565551061ull) << "90.86 GB";
    // TB is the largest unit: 2^64 − 1 bytes divided by 2^40 is 16777216, which gives the longest
    // text the buffer must hold.
    QTest::newRow("largest count") << quint64(~0ull) << "16777216.00 TB";
}

void tst_FormatFileSize::texts() {
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FormatFileSizeText(bytes), text);
    char buffer[kFormatFileSizeBuffer];
    // Prefilled with 'x' so that a missing terminator shows up as trailing x characters in the
    // compared string.
    std::memset(buffer, 'x', sizeof(buffer));
    FormatFileSize(bytes, buffer);
    QCOMPARE(QString::fromLatin1(buffer), text);
}

void tst_FormatFileSize::bufferIsNulTerminatedWithinItsSize() {
    // Eight spare bytes past the declared size reveal any write beyond it, because the byte at
    // kFormatFileSizeBuffer must still be 'x'.
    char buffer[kFormatFileSizeBuffer + 8];
    std::memset(buffer, 'x', sizeof(buffer));
    FormatFileSize(~0ull, buffer);
    QVERIFY(std::memchr(buffer, '\0', kFormatFileSizeBuffer) != nullptr);
    QCOMPARE(buffer[kFormatFileSizeBuffer], 'x');
}

QTEST_APPLESS_MAIN(tst_FormatFileSize)
#include "tst_FormatFileSize.moc"
