// Integers, texts, sizes and durations as the backup fields hold them.
#include "backup/FieldDecoding.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Backup;

class TestFieldDecoding : public QObject {
    Q_OBJECT
  private slots:
    void hexRule_data();
    void hexRule();
    void directDecodingMatchesHexRule();
    void hexToUIntEdges_data();
    void hexToUIntEdges();
    void stripHtml_data();
    void stripHtml();
    void formatSize_data();
    void formatSize();
    void formatDuration_data();
    void formatDuration();
    void fieldText_data();
    void fieldText();
    void utf16BigEndian();
    void utf16Surrogates_data();
    void utf16Surrogates();
    void bytesPastEndReadZero();
};

// Each row gives bytes, their lower-case hex digits in file order, and their value read as
// little-endian.
void TestFieldDecoding::hexRule_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<quint32>("littleEndian");
    QTest::newRow("two bytes little-endian") << QByteArray("\x34\x12", 2) << "3412" << 0x1234u;
    QTest::newRow("0xff has no sign") << QByteArray("\xff", 1) << "ff" << 255u;
    QTest::newRow("four bytes") << QByteArray("\x2c\x01\x00\x00", 4) << "2c010000" << 300u;
    QTest::newRow("all ones") << QByteArray("\xff\xff\xff\xff", 4) << "ffffffff" << 0xffffffffu;
    QTest::newRow("zero") << QByteArray("\x00\x00", 2) << "0000" << 0u;
}

void TestFieldDecoding::hexRule() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QFETCH(quint32, littleEndian);
    const ByteCursor cursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    const int n = bytes.size();
    QCOMPARE(readBytesAsHex(cursor, 0, n), hex);
    // reverseBytePairs reverses the order of the byte pairs, so "3412" becomes "1234" and
    // hexToUInt then gives 0x1234.
    QCOMPARE(hexToUInt(reverseBytePairs(hex, 2 * n), 2 * n), littleEndian);
    QCOMPARE(readUIntLE(cursor, 0, n), littleEndian);
}

// The reader decodes integers directly; it must agree with the hex-digit rule on any bytes.
void TestFieldDecoding::directDecodingMatchesHexRule() {
    // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
    QRandomGenerator random(1234);
    QByteArray bytes(4096, '\0');
    for (char& c : bytes)
        c = char(random.bounded(256));
    const ByteCursor cursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    // Offsets run up to 4 past the end, so reads that run out are compared too. There, missing
    // bytes count as zero, as bytesPastEndReadZero shows.
    for (int offset = 0; offset < bytes.size() + 4; offset += 3) {
        for (int n : {1, 2, 4}) {
            const QString hex = readBytesAsHex(cursor, offset, n);
            QCOMPARE(readUIntLE(cursor, offset, n), hexToUInt(reverseBytePairs(hex, 2 * n), 2 * n));
        }
        // u16be must equal the hex digits taken in file order, without reversal.
        QCOMPARE(quint32(cursor.u16be(offset)), hexToUInt(readBytesAsHex(cursor, offset, 2), 4));
    }
}

void TestFieldDecoding::hexToUIntEdges_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::addColumn<quint32>("value");
    // Text shorter than the digit count gives 0 for the whole value, not a partial one.
    QTest::newRow("shorter than the digit count") << "1" << 2 << 0u;
    QTest::newRow("only the first digits count") << "12ff" << 2 << 0x12u;
    QTest::newRow("other characters count zero") << "zz" << 2 << 0u;
    // Only lower-case hex digits are read, so "FF" counts as 0.
    QTest::newRow("upper-case digits count zero") << "FF" << 2 << 0u;
    QTest::newRow("big-endian count") << "0007" << 4 << 7u;
}

void TestFieldDecoding::hexToUIntEdges() {
    QFETCH(QString, text);
    QFETCH(int, digits);
    QFETCH(quint32, value);
    QCOMPARE(hexToUInt(text, digits), value);
}

// The rows show which markup is removed: &nbsp;, lower-case <br>, </br>, <div>, </div> and every
// '\r'. Other tags and entities stay.
void TestFieldDecoding::stripHtml_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("entity and break") << "a&nbsp;b<br>d"
                                      << "abd";
    QTest::newRow("upper-case tag stays") << "a<BR>b"
                                          << "a<BR>b";
    QTest::newRow("div pair") << "<div>x</div>"
                              << "x";
    // A closing div that one removal forms is removed too, but one formed by that second removal
    // stays, as the next row shows.
    QTest::newRow("closing div formed by the first removal") << "</di</div>v>y"
                                                             << "y";
    QTest::newRow("closing div formed twice stays once") << "</di</di</div>v>v>"
                                                         << "</div>";
    QTest::newRow("opening div formed by its removal stays") << "<di<div>v>"
                                                             << "<div>";
    QTest::newRow("slash break") << "a</br>b"
                                 << "ab";
    QTest::newRow("carriage return removed, line feed kept") << "a\r\nb"
                                                             << "a\nb";
    QTest::newRow("other markup kept") << "<p>&amp;</p>"
                                       << "<p>&amp;</p>";
}

void TestFieldDecoding::stripHtml() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(::stripHtml(in), out);
}

void TestFieldDecoding::formatSize_data() {
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    // Zero is "0 KB", 1 to 1023 bytes are whole bytes with no plural, and larger sizes use two
    // decimals.
    QTest::newRow("zero") << quint64(0) << "0 KB";
    QTest::newRow("one byte") << quint64(1) << "1 byte";
    QTest::newRow("155 bytes") << quint64(155) << "155 byte";
    QTest::newRow("1023") << quint64(1023) << "1023 byte";
    QTest::newRow("1024") << quint64(1024) << "1.00 KB";
    // 1048575 / 1024 = 1023.999, which rounds to 1024.00 KB. MB starts only at 1048576.
    QTest::newRow("1048575 rounds up") << quint64(1048575) << "1024.00 KB";
    QTest::newRow("1048576") << quint64(1048576) << "1.00 MB";
    QTest::newRow("exactly 1 GiB stays MB") << quint64(1073741824) << "1024.00 MB";
    QTest::newRow("2 GiB") << quint64(2147483648ull) << "2.00 GB";
    // (2^64 - 1) / 2^30 is just under 17179869184 and rounds up to it.
    QTest::newRow("largest") << quint64(~0ull) << "17179869184.00 GB";
}

void TestFieldDecoding::formatSize() {
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(::formatSize(bytes), text);
}

void TestFieldDecoding::formatDuration_data() {
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("text");
    // Only the largest whole unit is kept and truncated, so 75 s is "1minutes". The largest value,
    // 4294967295 / 3600 = 1193046.47, gives "1193046hours".
    QTest::newRow("0") << 0u << "0seconds";
    QTest::newRow("59") << 59u << "59seconds";
    QTest::newRow("60") << 60u << "1minutes";
    QTest::newRow("75") << 75u << "1minutes";
    QTest::newRow("300") << 300u << "5minutes";
    QTest::newRow("3599") << 3599u << "59minutes";
    QTest::newRow("3600") << 3600u << "1hours";
    QTest::newRow("3725 drops the smaller units") << 3725u << "1hours";
    QTest::newRow("largest") << 0xffffffffu << "1193046hours";
}

void TestFieldDecoding::formatDuration() {
    QFETCH(quint32, seconds);
    QFETCH(QString, text);
    QCOMPARE(::formatDuration(seconds), text);
}

// Each row gives the raw field bytes and the text readFieldText must make of them.
void TestFieldDecoding::fieldText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty field") << QByteArray() << "";
    QTest::newRow("stops at the first NUL") << QByteArray("ab\0cd", 5) << "ab";
    QTest::newRow("no NUL") << QByteArray("abc") << "abc";
    QTest::newRow("valid UTF-8 unchanged") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                         "e")
                                           << QString::fromUtf8("Grüße");
    QTest::newRow("Windows-1252 when not UTF-8")
        << QByteArray("caf\xe9 \x80 \x93x\x94") << QString::fromUtf8("café € “x”");
    QTest::newRow("truncated UTF-8 sequence read as Windows-1252")
        << QByteArray("a\xc3") << QString::fromUtf8("aÃ");
    QTest::newRow("markup removed") << QByteArray("a<br>b\r") << "ab";
    QTest::newRow("byte order mark kept out") << QByteArray("\xef\xbb\xbfx") << "x";
}

void TestFieldDecoding::fieldText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString decoded = readFieldText(bytes);
    QCOMPARE(decoded, text);
    // Even an empty field must give an empty, non-null QString.
    QVERIFY(!decoded.isNull());
}

// Builds big-endian UTF-16 by hand, high byte first.
void TestFieldDecoding::utf16BigEndian() {
    const QString greek = QString::fromUtf8("Καλημέρα 你好 مرحبا");
    QByteArray bytes;
    for (const QChar c : greek) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    QCOMPARE(decodeUtf16BE(bytes.constData(), bytes.size()), greek);
    // An odd trailing byte is dropped, so one character fewer comes back.
    QCOMPARE(decodeUtf16BE(bytes.constData(), bytes.size() - 1), greek.left(greek.size() - 1));
    bytes.insert(4, QByteArray(2, '\0'));
    // Two zero bytes at offset 4 form a NUL after the first two characters, and decoding stops
    // there.
    QCOMPARE(decodeUtf16BE(bytes.constData(), bytes.size()), greek.left(2));
}

// A lone surrogate would turn into '?' on the way to UTF-8 (listings, JSON); U+FFFD says a character
// was lost. A pair stays the one character it encodes.
void TestFieldDecoding::utf16Surrogates_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pair kept") << QByteArray::fromHex("d83dde00") << QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("lone high surrogate before a letter") << QByteArray::fromHex("d83d0041")
                                                         << QString::fromUtf8("\xef\xbf\xbd"
                                                                              "A");
    QTest::newRow("lone low surrogate")
        << QByteArray::fromHex("0041de00") << QString::fromUtf8("A\xef\xbf\xbd");
    QTest::newRow("high surrogate at the end")
        << QByteArray::fromHex("0041d83d") << QString::fromUtf8("A\xef\xbf\xbd");
    QTest::newRow("high surrogate cut by the odd last byte")
        << QByteArray::fromHex("d83dde") << QString::fromUtf8("\xef\xbf\xbd");
    QTest::newRow("two high surrogates")
        << QByteArray::fromHex("d83dd83dde00") << QString::fromUtf8("\xef\xbf\xbd\xf0\x9f\x98\x80");
}

void TestFieldDecoding::utf16Surrogates() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString decoded = decodeUtf16BE(bytes.constData(), bytes.size());
    QCOMPARE(decoded, expected);
    // The round trip through UTF-8 shows that no lone surrogate is left to be turned into '?'.
    QCOMPARE(QString::fromUtf8(decoded.toUtf8()), expected);
}

void TestFieldDecoding::bytesPastEndReadZero() {
    const QByteArray bytes("\x01\x02\x03", 3);
    const ByteCursor cursor(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    // u32le(1) has only the bytes 02 and 03, the rest counts as zero, which gives 0x0302 and sets
    // ranOut.
    QCOMPARE(cursor.u32le(1), 0x0302u);
    QVERIFY(cursor.ranOut());
    QCOMPARE(cursor.bytes(2, 3), QByteArray("\x03\x00\x00", 3));
    // A negative offset also reads as zero.
    QCOMPARE(cursor.u8(-1), quint8(0));
    QCOMPARE(readBytesAsHex(cursor, 2, 2), QString("0300"));
    // Zero bytes give an empty hex string.
    QCOMPARE(readBytesAsHex(cursor, 0, 0), QString());
}

QTEST_GUILESS_MAIN(TestFieldDecoding)
#include "tst_FieldDecoding.moc"
