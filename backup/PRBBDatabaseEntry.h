// One row of the database name table of the backup file being read: the entry's number and its name.
#pragma once

#include <QString>
#include <QtGlobal>

class PRBBDatabaseEntry {
  public:
    qint32 id = 0;
    QString name = QStringLiteral("");
};
