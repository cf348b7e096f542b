// One entry of the "Calendar - All" database (the class name keeps its historic spelling).
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QString>

class PRBlackBerryCalenderNode {
  public:
    QString getSubject() const { return subject; }
    QString getInformation() const { return information; }

    QString subject = QStringLiteral("");
    QString information = QStringLiteral("");
};
