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
    FoundFileTimes times{};
    if (file->GetTimes(&times) == 0) {
        auto take = [&](int64_t secs, uint32_t bit) {
            return (times.known & bit) ? QDateTime::fromSecsSinceEpoch(secs, Qt::UTC) : QDateTime();
        };
        node->modified = take(times.modified, kTimeModified);
        node->created = take(times.created, kTimeCreated);
        node->accessed = take(times.accessed, kTimeAccessed);
    }
    node->sizeText = FormatFileSizeText(node->size);
    node->fileName = FoundFileName(node->path);
    return node;
}

QString FoundFileDateText(const ZDQuickScanFileNode& node) {
    return node.modified.isValid() ? node.modified.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                   : QString();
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
