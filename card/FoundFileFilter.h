// The narrowing of a kind's view: a part of the file name and a smallest size.
#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvane::card {

class ZDQuickScanFileNode;

struct FoundFileFilter {
    QString name;             // a part of the file name, any case; empty takes every name
    quint64 minimumBytes = 0; // files smaller than this are left out

    bool isEmpty() const { return name.isEmpty() && minimumBytes == 0; }
    bool takes(const ZDQuickScanFileNode& node) const;
};

} // namespace quorvane::card
