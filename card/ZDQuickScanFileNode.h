// One file found on a card by a scan; created by the worker, owned by the window once emitted.
#pragma once

#include <QString>
#include <QtGlobal>

class IFoundFile;

class ZDQuickScanFileNode {
public:
    IFoundFile* file = nullptr;
    QString sizeText;
    quint64 size = 0;
    QString fileName;
    QString path;
};
