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

#include <memory>

namespace {

// Prints each node as it arrives and frees it, so a dump holds one node at a time.
class JsonLinesReceiver : public Backup::BackupRecordReceiver {
  public:
    explicit JsonLinesReceiver(QIODevice& out) : m_out(out) {}

    void callLogNode(PRBlackBerryCallNode* n) override { print(n, m_calls); }
    void contactNode(PRBlackBerryContactNode* n) override { print(n, m_contacts); }
    void smsNode(PRBlackBerrySMSMessageNode* n) override { print(n, m_sms); }
    void mmsNode(PRBlackBerryMMSMessageNode* n) override { print(n, m_mms); }
    void memoNode(PRBlackBerryNoteNode* n) override { print(n, m_memos); }
    void calendarNode(PRBlackBerryCalenderNode* n) override { print(n, m_calendar); }
    void contentNode(PRBlackBerryContentNode* n) override { print(n, m_content); }
    void progress(int) override {}
    void finished() override {}

    QByteArray summary() const {
        return "{\"summary\": {\"call\": " + QByteArray::number(m_calls) +
               ", \"contact\": " + QByteArray::number(m_contacts) +
               ", \"sms\": " + QByteArray::number(m_sms) + ", \"mms\": " + QByteArray::number(m_mms) +
               ", \"memo\": " + QByteArray::number(m_memos) +
               ", \"calendar\": " + QByteArray::number(m_calendar) +
               ", \"content\": " + QByteArray::number(m_content) + "}}\n";
    }

  private:
    template <typename Node> void print(Node* raw, qint64& count) {
        const std::unique_ptr<Node> node(raw);
        m_out.write(nodeJson(*node) + '\n');
        ++count;
    }

    QIODevice& m_out;
    qint64 m_calls = 0, m_contacts = 0, m_sms = 0, m_mms = 0, m_memos = 0, m_calendar = 0, m_content = 0;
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
    out.write(receiver.summary());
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
