#include "card/ZDQuickScanFileNode.h"

#include "card/FileTypeCatalogue.h"
#include "card/FormatFileSize.h"
#include "card/RecoveryInterfaces.h"

namespace quorvane::card {

ZDQuickScanFileNode* ZDQuickScanFileNode::fromFoundFile(IFoundFile* file) {
    auto* node = new ZDQuickScanFileNode;
    node->file = file;
    if (!file)
        return node;
    char16_t buffer[kFoundFilePathUnits] = {};
    uint32_t length = kFoundFilePathUnits;
    file->GetPath(buffer, &length);
    // The path ends at the first NUL; an engine that wrote none still never makes us read past
    // the buffer.
    int units = 0;
    while (units < kFoundFilePathUnits && buffer[units] != 0)
        ++units;
    node->path = QString::fromUtf16(buffer, units);
    file->GetDescription(); // free text the program does not show
    node->size = file->GetSize();
    node->status = file->GetStatus();
    node->sizeText = FormatFileSizeText(node->size);
    node->fileName = FoundFileName(node->path);
    return node;
}

QString FoundFileStatusText(int status) {
    switch (status) {
    case kFileVerified:
        return QStringLiteral("Verified");
    case kFileDamaged:
        return QStringLiteral("Damaged");
    default:
        return QStringLiteral("Unverified");
    }
}

} // namespace quorvane::card
