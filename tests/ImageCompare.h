// Picture comparison for tests. Qt converts pixels through routines it picks by CPU features, and a
// QImage -> QPixmap -> QImage round trip premultiplies alpha, so a semi-transparent pixel can come back
// one step off on another machine. Compare with that tolerance, never bit for bit.
#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace quorvane::test {

// Empty when the two pictures match within one step per channel; otherwise where and how they differ.
inline QString imageDifference(const QImage& actual, const QImage& expected) {
    if (actual.isNull() || expected.isNull())
        return QStringLiteral("null image");
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = ra[x], q = rb[x];
            if (qAbs(qRed(p) - qRed(q)) > 1 || qAbs(qGreen(p) - qGreen(q)) > 1 || qAbs(qBlue(p) - qBlue(q)) > 1 ||
                qAbs(qAlpha(p) - qAlpha(q)) > 1)
                return QStringLiteral("pixel (%1,%2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QChar('0'))
                    .arg(q, 8, 16, QChar('0'));
        }
    }
    return QString();
}

} // namespace quorvane::test

#define QUORVANE_COMPARE_IMAGES(actual, expected)                                                                \
    do {                                                                                                       \
        const QString difference_ = quorvane::test::imageDifference((actual), (expected));                     \
        QVERIFY2(difference_.isEmpty(), qPrintable(difference_));                                              \
    } while (false)
