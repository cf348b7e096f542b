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

#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <type_traits>

namespace {

// Prints each node as it arrives and frees it, so a dump holds one node at a time.
class JsonLinesReceiver : public Backup::UniformRecordReceiver<JsonLinesReceiver> {
  public:
    explicit JsonLinesReceiver(QIODevice& out) : m_json(&out) {}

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
        writeNodeJson(m_json, *node);
        ++m_counts[BackupCategories::categoryIndex<Node>];
    }

  private:
    JsonLineWriter m_json;
    std::array<qint64, BackupCategories::CategoryCount> m_counts{};
};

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
    JsonLinesReceiver receiver(out);
    Backup::IpdReader reader;
    if (readable.folderMode) {
        reader.scanDatabaseFolder(readable.path, receiver);
    } else if (!reader.scanBackupFile(readable.path, receiver)) {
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
        {QStringLiteral("--format"), 3,
         QStringLiteral("quorvane-extract --format csv,ics,vcf,xml,txt BACKUP OUTDIR"), exportBackupFormats},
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
