// One file of the "Content Store" database; only created when the record holds data.
// A plain value holder: filled by its decoder on the scan thread, read-only once emitted.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class PRBlackBerryContentNode {
  public:
    QString getFileName() const { return fileName; }
    QByteArray getData() const { return data; }
    QString getFileSizeText() const { return fileSizeText; }
    qint64 getFileSize() const { return fileSize; }

    QString fileName = QStringLiteral("");
    QByteArray data;
    QString fileSizeText = QStringLiteral("");
    qint64 fileSize = 0;
};
