// One JSON object per backup node, fields in the node's own order, for quorvane-extract --dump.
#pragma once

#include <QByteArray>

class PRBlackBerryCallNode;
class PRBlackBerryContactNode;
class PRBlackBerrySMSMessageNode;
class PRBlackBerryMMSMessageNode;
class PRBlackBerryNoteNode;
class PRBlackBerryCalenderNode;
class PRBlackBerryContentNode;

// Each gives one line of compact JSON without the line feed: {"category": "...", <field>: <value>, ...}.
// Texts are strings, byte fields {"size": N, "sha256": "..."}, the photo {"width": W, "height": H} or null.
QByteArray nodeJson(const PRBlackBerryCallNode& node);
QByteArray nodeJson(const PRBlackBerryContactNode& node);
QByteArray nodeJson(const PRBlackBerrySMSMessageNode& node);
QByteArray nodeJson(const PRBlackBerryMMSMessageNode& node);
QByteArray nodeJson(const PRBlackBerryNoteNode& node);
QByteArray nodeJson(const PRBlackBerryCalenderNode& node);
QByteArray nodeJson(const PRBlackBerryContentNode& node);

// A JSON string literal (quotes included) for any text.
QByteArray jsonString(const QString& text);
