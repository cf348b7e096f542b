// What the scan screen says while a card is read: the phase, the bytes done of the whole, the files
// found so far and an estimate of the time left, from the engine's percentages and the clock.
#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvane::card {

class ScanEstimate {
  public:
    // A new scan of a partition of totalBytes; the engine reads its file system first when it has one.
    void start(quint64 totalBytes, bool hasFileSystem, qint64 nowMs);
    // The engine's percentage of the whole work.
    void progress(int percent, qint64 nowMs);
    int percent() const { return m_percent; }

    // "Reading the file system" while the engine walks the file system's entries (the first tenth of
    // its work), then "Searching free space".
    QString phase() const;
    // "<phase>: 1.20 GB of 3.69 GB, 42 files found so far, about 1 min 20 s left".
    QString line(int filesFound, qint64 nowMs) const;
    // The time left, measured by the pace since the start; empty until a pace can be told.
    QString timeLeft(qint64 nowMs) const;

  private:
    quint64 m_totalBytes = 0;
    bool m_hasFileSystem = false;
    qint64 m_startMs = 0;
    int m_percent = 0;
};

// "45 s", "1 min 20 s", "2 h 5 min".
QString DurationText(qint64 seconds);

} // namespace quorvane::card
