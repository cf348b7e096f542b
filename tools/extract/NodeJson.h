// One JSON object per backup node for quorvane-extract --dump: {"category": "...", <member>: <value>, ...}
// with the members of the category's row in their order. Texts are strings, byte fields
// {"size": N, "sha256": "..."}, the photo {"width": W, "height": H} or null.
#pragma once

#include "viewing/BackupCategories.h"
#include "viewing/JsonLineWriter.h"

#include <QByteArray>
#include <QString>

// Writes the node's line.
template <typename Node> void writeNodeJson(JsonLineWriter& json, const Node& node) {
    const BackupCategories::Category<Node>& row = BackupCategories::category<Node>();
    json.beginObject();
    json.key("category");
    json.asciiString(row.key);
    for (const auto& member : row.json) {
        json.key(member.key);
        member.write(json, node);
    }
    json.endObject();
}

// A JSON string literal (quotes included) for any text.
QByteArray jsonString(const QString& text);
