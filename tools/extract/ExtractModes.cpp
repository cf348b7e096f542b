#include "tools/extract/ExtractModes.h"

#include "backup/BackupRecordReceiver.h"
#include "backup/IpdReader.h"
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"
#include "tools/extract/ExtractExport.h"
#include "tools/extract/NodeJson.h"
#include "viewing/ContactNames.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <type_traits>

namespace {

// Prints each node as it arrives and frees it, so a dump holds one node at a time.
class JsonLinesReceiver : public Backup::UniformRecordReceiver<JsonLinesReceiver> {
  public:
    JsonLinesReceiver(QIODevice& out, const ContactNames& names) : m_json(&out), m_names(names) {}

    void progress(int) override {}
    void finished() override {}

    // {"summary": {<category>: <count>, ...}} in reader order; false when the output failed.
    bool finishSummary() {
        m_json.raw("{\"summary\": ");
        m_json.beginObject();
        BackupCategories::forEachCategory([this](const auto& row) {
            using Node = typename std::decay_t<decltype(row)>::NodeType;
            m_json.key(row.key);
            m_json.number(m_counts[BackupCategories::categoryIndex<Node>]);
        });
        m_json.raw("}");
        m_json.endObject();
        return m_json.flush();
    }

    // Each node as it arrives, through UniformRecordReceiver.
    template <typename Node> void node(Node* raw) {
        const std::unique_ptr<Node> node(raw);
        if constexpr (std::is_same_v<Node, PRBlackBerrySMSMessageNode> ||
                      std::is_same_v<Node, PRBlackBerryCallNode>)
            node->contactName = m_names.nameFor(node->phoneNumber);
        writeNodeJson(m_json, *node);
        ++m_counts[BackupCategories::categoryIndex<Node>];
    }

  private:
    JsonLineWriter m_json;
    const ContactNames& m_names;
    std::array<qint64, BackupCategories::CategoryCount> m_counts{};
};

// Gathers the address book's numbers and drops every node: the first of the dump's two reads, so that
// messages and calls can name their contact whatever order the databases come in.
class ContactNumbersReceiver : public Backup::UniformRecordReceiver<ContactNumbersReceiver> {
  public:
    void progress(int) override {}
    void finished() override {}
    template <typename Node> void node(Node* raw) {
        const std::unique_ptr<Node> node(raw);
        if constexpr (std::is_same_v<Node, PRBlackBerryContactNode>)
            names.add(*node);
    }
    ContactNames names;
};

// Reads the backup into receiver; false when a whole file cannot be opened.
bool readInto(const ReadableBackup& readable, Backup::BackupRecordReceiver& receiver, bool photos = true) {
    Backup::IpdReader reader;
    reader.setDecodePhotos(photos);
    if (readable.folderMode) {
        reader.scanDatabaseFolder(readable.path, receiver);
        return true;
    }
    return reader.scanBackupFile(readable.path, receiver);
}

void writeLine(QIODevice& device, const QString& line) {
    device.write(line.toLocal8Bit() + '\n');
}

} // namespace

int dumpBackup(const QStringList& arguments, QIODevice& out, QIODevice& err) {
    const QString backup = arguments.value(0);
    QTemporaryDir unpackFolder;
    ReadableBackup readable;
    QString failure;
    if (!unpackFolder.isValid() || !resolveBackup(backup, unpackFolder.path(), readable, failure)) {
        writeLine(err, QStringLiteral("quorvane-extract: %1: %2").arg(backup, failure));
        return 2;
    }
    ContactNumbersReceiver contacts;
    if (!readInto(readable, contacts, false)) {
        writeLine(err, QStringLiteral("quorvane-extract: cannot open %1").arg(backup));
        return 2;
    }
    JsonLinesReceiver receiver(out, contacts.names);
    if (!readInto(readable, receiver)) {
        writeLine(err, QStringLiteral("quorvane-extract: cannot open %1").arg(backup));
        return 2;
    }
    receiver.finishSummary();
    return 0;
}

const QVector<ExtractMode>& extractModes() {
    static const QVector<ExtractMode> modes{
        {QStringLiteral("--dump"), 1, QStringLiteral("quorvane-extract --dump BACKUP"), dumpBackup},
        {QString(), 2, QStringLiteral("quorvane-extract BACKUP OUTDIR"), exportBackup},
    };
    return modes;
}

int runExtract(const QStringList& arguments, QIODevice& out, QIODevice& err) {
    for (const ExtractMode& mode : extractModes()) {
        if (mode.option.isEmpty()) {
            // An unknown option is no backup name.
            if (arguments.size() == mode.argumentCount && !arguments.value(0).startsWith("--"))
                return mode.run(arguments, out, err);
        } else if (arguments.value(0) == mode.option && arguments.size() == mode.argumentCount + 1) {
            return mode.run(arguments.mid(1), out, err);
        }
    }
    QStringList usage;
    for (const ExtractMode& mode : extractModes())
        usage << mode.usage;
    writeLine(err, QStringLiteral("usage: ") + usage.join(QStringLiteral(" | ")));
    return 2;
}
