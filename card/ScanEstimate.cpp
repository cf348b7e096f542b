#include "card/ScanEstimate.h"

#include "card/FormatFileSize.h"

#include <QCoreApplication>

namespace quorvane::card {

namespace {

// The engine gives the walk of the file system's entries the first tenth of its percentages.
constexpr int kWalkShare = 10;
// Before this much time and one percent of work, a pace says nothing.
constexpr qint64 kSettleMs = 2000;

QString tr(const char* text) {
    return QCoreApplication::translate("ScanEstimate", text);
}

} // namespace

void ScanEstimate::start(quint64 totalBytes, bool hasFileSystem, qint64 nowMs) {
    m_totalBytes = totalBytes;
    m_hasFileSystem = hasFileSystem;
    m_startMs = nowMs;
    m_percent = 0;
}

void ScanEstimate::progress(int percent, qint64) {
    // The engine's figures only grow; a stray one outside 0..100 changes nothing.
    if (percent >= 0 && percent <= 100 && percent > m_percent)
        m_percent = percent;
}

QString ScanEstimate::phase() const {
    return m_hasFileSystem && m_percent < kWalkShare ? tr("Reading the file system")
                                                     : tr("Searching free space");
}

QString ScanEstimate::timeLeft(qint64 nowMs) const {
    const qint64 elapsed = nowMs - m_startMs;
    if (m_percent < 1 || elapsed < kSettleMs)
        return QString();
    if (m_percent >= 100)
        return DurationText(0);
    const qint64 leftMs = elapsed * (100 - m_percent) / m_percent;
    return DurationText((leftMs + 999) / 1000);
}

QString ScanEstimate::line(int filesFound, qint64 nowMs) const {
    const quint64 done =
        m_totalBytes / 100 * quint64(m_percent) + m_totalBytes % 100 * quint64(m_percent) / 100;
    const QString found =
        filesFound == 1 ? tr("1 file found so far") : tr("%1 files found so far").arg(filesFound);
    const QString left = timeLeft(nowMs);
    return tr("%1: %2 of %3, %4, %5")
        .arg(phase(), FormatFileSizeText(done), FormatFileSizeText(m_totalBytes), found,
             left.isEmpty() ? tr("estimating the time left") : tr("about %1 left").arg(left));
}

QString DurationText(qint64 seconds) {
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

} // namespace quorvane::card
