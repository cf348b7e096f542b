#include "card/CardKinds.h"

#include "card/ZDQuickScanFileNode.h"
#include "card/ZDQuickScanThread.h"

namespace quorvane::card {

const std::array<FoundFileColumn, 5> kFoundFileColumns = {{
    {"    File Name", 180, [](const ZDQuickScanFileNode& node) { return node.fileName; }, nullptr},
    {"File Size", 150, [](const ZDQuickScanFileNode& node) { return node.sizeText; },
     [](const ZDQuickScanFileNode& node) { return node.size; }},
    {"Source Path", 210, [](const ZDQuickScanFileNode& node) { return node.path; }, nullptr},
    // What the engine's format checks say of the bytes.
    {"Status", 90, [](const ZDQuickScanFileNode& node) { return FoundFileStatusText(node.status); }, nullptr},
    // The modification time; files without one sort first.
    {"Date", 130, FoundFileDateText,
     [](const ZDQuickScanFileNode& node) {
         return node.modified.isValid() ? quint64(node.modified.toSecsSinceEpoch()) + (quint64(1) << 63)
                                        : quint64(0);
     }},
}};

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
    return kCardKinds.back();
}

} // namespace quorvane::card
