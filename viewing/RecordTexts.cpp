#include "viewing/RecordTexts.h"

#include <cstring>
#include <limits>

namespace RecordTexts {

QString localTime(const QDateTime& time) {
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString("");
}

QString localTimeWithOffset(const QDateTime& time) {
    if (!time.isValid())
        return QString("");
    const QDateTime local = time.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return localTime(time) +
           QString::asprintf(" %c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

namespace {

// Writes value as width decimal digits ending just before end; returns where they start.
char* putDigits(char* end, qint64 value, int width) {
    for (int i = 0; i < width; ++i) {
        *--end = char('0' + value % 10);
        value /= 10;
    }
    return end;
}

} // namespace

namespace {

// "yyyy-MM-dd" of a day since 1970 (proleptic Gregorian); false for a year outside 0 to 9999.
bool putCivilDate(qint64 days, char* text) {
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const qint64 day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999)
        return false;
    char* end = putDigits(text + 10, day, 2);
    *--end = '-';
    end = putDigits(end, month, 2);
    *--end = '-';
    putDigits(end, year, 4);
    return true;
}

} // namespace

int isoUtcAscii(const QDateTime& time, bool milliseconds, char* text) {
    if (!time.isValid())
        return 0;
    // The dump writes two of these per message; Qt's formatting goes through printf and the time zone
    // code, which made it most of the dump's time. Messages come mostly in time order, many on one day:
    // the date of the last day asked for is kept.
    struct LastDay {
        qint64 days = std::numeric_limits<qint64>::min();
        char date[10];
        bool valid = false;
    };
    thread_local LastDay last;
    const qint64 ms = time.toMSecsSinceEpoch();
    constexpr qint64 msPerDay = 86400000;
    const qint64 days = ms >= 0 ? ms / msPerDay : -((-ms + msPerDay - 1) / msPerDay);
    const int msOfDay = int(ms - days * msPerDay);
    if (days != last.days) {
        last.days = days;
        last.valid = putCivilDate(days, last.date);
    }
    if (!last.valid)
        return -1;
    const int length = milliseconds ? 24 : 20; // "yyyy-MM-ddTHH:mm:ss.zzzZ"
    // Two digits at a time from a table, in 32-bit arithmetic: a time of day fits.
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const auto putPair = [&](char* at, int value) { std::memcpy(at, pairs + 2 * value, 2); };
    const int seconds = msOfDay / 1000;
    text[10] = 'T';
    putPair(text + 11, seconds / 3600);
    text[13] = ':';
    putPair(text + 14, seconds / 60 % 60);
    text[16] = ':';
    putPair(text + 17, seconds % 60);
    if (milliseconds) {
        const int millis = msOfDay % 1000;
        text[19] = '.';
        text[20] = char('0' + millis / 100);
        putPair(text + 21, millis % 100);
    }
    text[length - 1] = 'Z';
    std::memcpy(text, last.date, sizeof last.date);
    return length;
}

QString isoUtc(const QDateTime& time, bool milliseconds) {
    char text[24];
    const int length = isoUtcAscii(time, milliseconds, text);
    // Four-digit years only; anything else is left to Qt's own rules.
    if (length < 0)
        return time.toUTC().toString(milliseconds ? Qt::ISODateWithMs : Qt::ISODate);
    return QString::fromLatin1(text, length);
}

qint64 sortTime(const QDateTime& time) {
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QString callLength(const PRBlackBerryCallNode& call) {
    if (call.duration.isEmpty())
        return QString("");
    const quint32 seconds = call.durationSeconds;
    if (seconds >= 3600)
        return QString::asprintf("%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return QString::asprintf("%u:%02u", seconds / 60, seconds % 60);
}

QString callName(const PRBlackBerryCallNode& call) {
    return call.name.trimmed().isEmpty() ? call.contactName : call.name;
}

} // namespace RecordTexts
