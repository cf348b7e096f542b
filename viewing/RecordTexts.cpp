#include "viewing/RecordTexts.h"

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

QString isoUtc(const QDateTime& time, bool milliseconds) {
    if (!time.isValid())
        return QString("");
    return time.toUTC().toString(milliseconds ? Qt::ISODateWithMs : Qt::ISODate);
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
