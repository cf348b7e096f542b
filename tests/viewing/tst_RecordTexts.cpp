/*
 * Checks RecordTexts::isoUtc against Qt's own ISO 8601 text for a table of instants, both with and
 * without milliseconds. It also checks the same instant held at another offset from UTC. The rows
 * cover the epoch, times before it, a leap day, the last millisecond of a day, years past 2038,
 * and the edges of four-digit years.
 */
#include "viewing/RecordTexts.h"

#include <QDateTime>
#include <QtTest>

// The dump's UTC times are written by hand for speed; they must read exactly as Qt's ISO 8601 does.
class tst_RecordTexts : public QObject {
    Q_OBJECT

  private slots:
    void isoUtcMatchesQt_data();
    void isoUtcMatchesQt();
};

// Each row is a count of milliseconds since the epoch. The larger dates are built through
// QDateTime so the count cannot be miscounted by hand.
void tst_RecordTexts::isoUtcMatchesQt_data() {
    QTest::addColumn<qint64>("msecs");
    QTest::newRow("the epoch") << qint64(0);
    QTest::newRow("a message of 2010") << qint64(1276351205250);
    // 86400000 × 14000 − 1 is one millisecond before midnight at the start of day 14000, so the
    // time part must read 23:59:59.999 and not roll into the next day.
    QTest::newRow("last millisecond of a day") << qint64(86400000LL * 14000 - 1);
    QTest::newRow("leap day 2000")
        << QDateTime(QDate(2000, 2, 29), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("1900, a calendar's zero")
        << QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("just before the epoch") << qint64(-1);
    // −259200000 + 12345 = −259187655 ms, which is 1968-12-29T00:00:12.345. The seconds and
    // milliseconds must come out positive from a negative count.
    QTest::newRow("1969, with milliseconds") << qint64(-86400000LL * 3 + 12345);
    QTest::newRow("after 2038")
        << QDateTime(QDate(2106, 2, 7), QTime(6, 28, 15), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("year 9999")
        << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("year 10000, Qt's own rule")
        << QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("year 1, Qt's own rule")
        << QDateTime(QDate(1, 3, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

void tst_RecordTexts::isoUtcMatchesQt() {
    QFETCH(qint64, msecs);
    // The instant is held in UTC, so Qt's text ends in Z and gives the reference each call must
    // equal.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    QCOMPARE(RecordTexts::isoUtc(when, true), when.toString(Qt::ISODateWithMs));
    QCOMPARE(RecordTexts::isoUtc(when, false), when.toString(Qt::ISODate));
    // The zone the time is held in makes no difference.
    QCOMPARE(RecordTexts::isoUtc(when.toOffsetFromUtc(5 * 3600 + 1800), true),
             when.toString(Qt::ISODateWithMs));
}

QTEST_GUILESS_MAIN(tst_RecordTexts)
#include "tst_RecordTexts.moc"
