// The five kinds of found files, described once: the columns every kind's table shows, and per
// kind its classification table and the scan worker's signal. Views, listings, the scan's
// connections and recovery walk these rows, so a new column or kind is one row.
#pragma once

#include "card/FileTypeCatalogue.h"

#include <QString>
#include <array>

namespace quorvane::card {

class ZDQuickScanFileNode;
class ZDQuickScanThread;

// One column of a kind's table.
struct FoundFileColumn {
    const char* header;
    int width;
    QString (*text)(const ZDQuickScanFileNode& node);
    bool sortsBySize; // rows sort by the byte count, not by the text ("900 bytes" before "1.00 KB")
};

// "    File Name" (with the row's check box), "File Size", "Source Path", "Status".
extern const std::array<FoundFileColumn, 4> kFoundFileColumns;

struct CardKindRow {
    FoundFileKind kind;
    const char* name;             // "image", "video", ...
    const char* const* typeTable; // the classification table; null for other files
    void (ZDQuickScanThread::*found)(ZDQuickScanFileNode* node); // the worker's signal for the kind
};

// In the order the window shows and recovers them: image, video, audio, document, other.
extern const std::array<CardKindRow, 5> kCardKinds;

const CardKindRow& cardKindRow(FoundFileKind kind);

} // namespace quorvane::card
