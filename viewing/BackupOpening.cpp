#include "viewing/BackupOpening.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

QString BackupOpening::workFolder() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable())
        return programFolder + "/Quorvane";
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/Quorvane";
}
