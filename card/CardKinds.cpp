/*
 * Describes each column of the found-file tables and each file kind in one fixed row, with its
 * name, type table and the scan worker's signal for it. Callers look a kind up with cardKindRow,
 * which never fails.
 */
#include "card/CardKinds.h"

#include "card/ZDQuickScanFileNode.h"
#include "card/ZDQuickScanThread.h"

namespace quorvane::card {

// Only File Size sorts by bytes; the other columns sort by their text.
const std::array<FoundFileColumn, 4> kFoundFileColumns = {{
    {"    File Name", 180, [](const ZDQuickScanFileNode& node) { return node.fileName; }, false},
    {"File Size", 150, [](const ZDQuickScanFileNode& node) { return node.sizeText; }, true},
    {"Source Path", 210, [](const ZDQuickScanFileNode& node) { return node.path; }, false},
    // What the engine's format checks say of the bytes.
    {"Status", 90, [](const ZDQuickScanFileNode& node) { return FoundFileStatusText(node.status); }, false},
}};

// Other has no classification table.
const std::array<CardKindRow, 5> kCardKinds = {{
    {FoundFileKind::Image, "image", kImageTypeTable, &ZDQuickScanThread::ScanQuickImageFileNode},
    {FoundFileKind::Video, "video", kVideoTypeTable, &ZDQuickScanThread::ScanQuickVideoFileNode},
    {FoundFileKind::Audio, "audio", kAudioTypeTable, &ZDQuickScanThread::ScanQuickAudioFileNode},
    {FoundFileKind::Document, "document", kDocumentTypeTable, &ZDQuickScanThread::ScanQuickDocumentFileNode},
    {FoundFileKind::Other, "other", nullptr, &ZDQuickScanThread::ScanQuickOtherFileNode},
}};

const CardKindRow& cardKindRow(FoundFileKind kind) {
    for (const CardKindRow& row : kCardKinds)
        if (row.kind == kind)
            return row;
    // A kind with no row of its own gets the last row, Other.
    return kCardKinds.back();
}

} // namespace quorvane::card
