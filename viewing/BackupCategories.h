// One description per backup category: the table columns, the listing items, the JSON members and the
// export folder and formats of each kind of record, in one row per category. The views, the listings,
// the command-line dump and the export walk these rows, so a new column, listing item, JSON member or
// export format is one line of BackupCategories.cpp, and a new category is a node, a decoder and a row.
//
// Qt Core and Gui only: the command-line tool reads the same rows without linking any widget.
#pragma once

#include "viewing/BackupRecords.h"
#include "viewing/ExportOptions.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <tuple>
#include <type_traits>
#include <utility>

class JsonLineWriter;
namespace BackupExport {
class ExportWriter;
}

namespace BackupCategories {

// The node types in the order the reader hands categories over; the JSON summary keeps this order.
using CategoryNodes =
    std::tuple<PRBlackBerryCallNode, PRBlackBerryContactNode, PRBlackBerrySMSMessageNode,
               PRBlackBerryMMSMessageNode, PRBlackBerryNoteNode, PRBlackBerryCalenderNode,
               PRBlackBerryContentNode, PRBlackBerryMailNode, PRBlackBerryTaskNode, PRBlackBerryBookmarkNode>;
constexpr int CategoryCount = int(std::tuple_size<CategoryNodes>::value);

// The position of Node in CategoryNodes, for arrays with one slot per category.
template <typename Node, typename Nodes = CategoryNodes> struct CategoryIndex;
template <typename Node, typename... Rest>
struct CategoryIndex<Node, std::tuple<Node, Rest...>> : std::integral_constant<int, 0> {};
template <typename Node, typename First, typename... Rest>
struct CategoryIndex<Node, std::tuple<First, Rest...>>
    : std::integral_constant<int, 1 + CategoryIndex<Node, std::tuple<Rest...>>::value> {};
template <typename Node> constexpr int categoryIndex = CategoryIndex<Node>::value;

// A column of a category's table.
template <typename Node> struct Column {
    const char* header;
    int width; // pixels
    QString (*text)(const Node&);
    // What the column sorts by when the user clicks its header; null sorts by the text.
    QVariant (*sortKey)(const Node&) = nullptr;
};

// One item of a text listing: the caption, then the text, then two blanks.
template <typename Node> struct ListingItem {
    const char* caption;
    QString (*text)(const Node&);
};

// One member of a record's JSON object, streamed without a temporary text.
template <typename Node> struct JsonMember {
    const char* key;
    void (*write)(JsonLineWriter& json, const Node&);
};

// One way of writing a category's records into its export folder (a listing, a CSV file, vCards, raw
// files, ...), through the export's one writer. The formats of a row run in row order, so a file of the whole
// list comes before the files named by records, which then cannot take its name.
template <typename Node> struct ExportFormat {
    BackupExport::FileFormat format; // which kind it is, for choosing kinds (raw files are always written)
    const char* fileName;            // the file it writes, or null when each record names its own file
    void (*write)(const QList<Node*>& list, BackupExport::ExportWriter& writer, const QString& folder,
                  const char* fileName, const BackupExport::ExportOptions& options);
};

template <typename Node> struct Category {
    using NodeType = Node;
    const char* key;                   // JSON "category" value and summary key
    QList<Node*> BackupRecords::*list; // where the records of the category are kept
    QVector<Column<Node>> columns;
    const char* exportFolder; // below the export folder; also the export summary's caption
    int exportRank;           // the writers run in ascending rank
    const char* listingFile;  // file name of the text listing, or null when there is none
    QVector<ListingItem<Node>> listing;
    QVector<JsonMember<Node>> json;
    QVector<ExportFormat<Node>> formats;
};

// The row of one category; defined in BackupCategories.cpp for each type of CategoryNodes.
template <typename Node> const Category<Node>& category();
template <> const Category<PRBlackBerryCallNode>& category();
template <> const Category<PRBlackBerryContactNode>& category();
template <> const Category<PRBlackBerrySMSMessageNode>& category();
template <> const Category<PRBlackBerryMMSMessageNode>& category();
template <> const Category<PRBlackBerryNoteNode>& category();
template <> const Category<PRBlackBerryCalenderNode>& category();
template <> const Category<PRBlackBerryContentNode>& category();
template <> const Category<PRBlackBerryMailNode>& category();
template <> const Category<PRBlackBerryTaskNode>& category();
template <> const Category<PRBlackBerryBookmarkNode>& category();

// Calls visit(category<Node>()) for every category, in reader order.
template <typename Visit> void forEachCategory(Visit&& visit) {
    std::apply([&](const auto&... nodes) { (visit(category<std::decay_t<decltype(nodes)>>()), ...); },
               CategoryNodes());
}

// Getters for the rows: the text of a QString member, of a member of another type, or a fixed text.
template <typename T> struct MemberOf;
template <typename C, typename V> struct MemberOf<V C::*> { using Class = C; };
template <auto Member> QString text(const typename MemberOf<decltype(Member)>::Class& node) {
    return node.*Member;
}
template <auto Member> QVariant value(const typename MemberOf<decltype(Member)>::Class& node) {
    return QVariant::fromValue(node.*Member);
}
template <typename Node> QString noText(const Node&) {
    return QString("");
}

} // namespace BackupCategories
