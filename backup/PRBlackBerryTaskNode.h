// One entry of the "Tasks" database.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QDateTime>
#include <QString>

class PRBlackBerryTaskNode {
  public:
    QString title = QStringLiteral("");
    QString notes = QStringLiteral("");
    QDateTime due; // UTC; invalid when the task has no due date
    QString dueText = QStringLiteral("");
    QString status = QStringLiteral("");   // "Not Started", "In Progress", "Completed", "Waiting", "Deferred"
    QString priority = QStringLiteral(""); // "High", "Normal", "Low"
    QString categories = QStringLiteral("");
};
