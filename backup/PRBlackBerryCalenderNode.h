// One entry of the "Calendar - All" database (the class name keeps its historic spelling).
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QDateTime>
#include <QString>

class PRBlackBerryCalenderNode {
  public:
    QString getSubject() const { return subject; }
    QString getInformation() const { return information; }
    QString getLocation() const { return location; }
    QDateTime getStart() const { return start; }
    QDateTime getEnd() const { return end; }
    bool getAllDay() const { return allDay; }

    QString subject = QStringLiteral("");
    QString information = QStringLiteral("");
    QString location = QStringLiteral("");
    // Start and end in UTC, whole minutes; invalid when the record holds no time.
    QDateTime start;
    QDateTime end;
    bool allDay = false;
};
