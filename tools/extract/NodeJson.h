// One JSON object per backup node for quorvane-extract --dump: {"category": "...", <member>: <value>, ...}
// with the members of the category's row in their order. Texts are strings, byte fields
// {"size": N, "sha256": "..."}, the photo {"width": W, "height": H} or null.
#pragma once

#include "viewing/BackupCategories.h"
#include "viewing/JsonLineWriter.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Writes the node's line. The text between the values ({"category": "sms", "content": ) is the same on
// every line of a category; it is put together once.
template <typename Node> void writeNodeJson(JsonLineWriter& json, const Node& node) {
    struct Line {
        QByteArray start;
        std::vector<std::pair<QByteArray, void (*)(JsonLineWriter&, const Node&)>> members;
    };
    static const Line line = [] {
        const BackupCategories::Category<Node>& row = BackupCategories::category<Node>();
        Line made;
        made.start = QByteArray("{\"category\": \"") + row.key + '"';
        for (const auto& member : row.json)
            made.members.emplace_back(QByteArray(", \"") + member.key + "\": ", member.write);
        return made;
    }();
    json.raw(line.start);
    for (const auto& [key, write] : line.members) {
        json.raw(key);
        write(json, node);
    }
    json.endObject();
}

// A JSON string literal (quotes included) for any text.
QByteArray jsonString(const QString& text);
