// One partition listed on the partition page.
#pragma once

#include <QString>
#include <QtGlobal>

class IDiskPartition;

class DiskPartitionNode {
public:
    IDiskPartition* partition = nullptr;
    QString name;
    QString sizeText;
    QString fileSystem;
    quint64 size = 0;
};
