/*
 * Holds quorvane-extract's mode table, the dispatcher and the --dump mode. runExtract walks
 * extractModes() in table order and runs the first row whose option and argument count fit, and
 * --help builds its text from the same rows. dumpBackup reads the backup twice over one temporary
 * unpack folder: ContactNumbersReceiver asks for the contact database alone and builds the
 * number-to-name table, then JsonLinesReceiver writes each node as one JSON line, frees it and
 * counts it per category for the summary that closes the output.
 */
#include "tools/extract/ExtractModes.h"

#include "backup/BackupRecordReceiver.h"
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
    // m_names refers to the first read's table, so that table must outlive the receiver; in
    // dumpBackup both are locals of the same call.
    JsonLinesReceiver(QIODevice& out, const ContactNames& names) : m_json(&out), m_names(names) {}

    void progress(int) override {}
    void finished() override {}

    // {"summary": {<category>: <count>, ...}} in reader order; false when the output failed.
    bool finishSummary() {
        // Counts appear in forEachCategory order, each from the slot categoryIndex gives that
        // category, zero for a category with no nodes; dumpBackup turns a false result into exit
        // 1.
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
        // Owning the node here frees it on return, so memory holds one node however large the
        // backup.
        const std::unique_ptr<Node> node(raw);
        // Only SMS messages and calls get a name looked up by phone number; with an empty address
        // book the lookup is skipped and contactName stays as the reader left it.
        if constexpr (std::is_same_v<Node, PRBlackBerrySMSMessageNode> ||
                      std::is_same_v<Node, PRBlackBerryCallNode>) {
            if (!m_names.isEmpty())
                node->contactName = m_names.nameFor(node->phoneNumber);
        }
        writeNodeJson(m_json, *node);
        // The index is fixed per node type at compile time and matches the slot finishSummary
        // reads.
        ++m_counts[BackupCategories::categoryIndex<Node>];
    }

  private:
    JsonLineWriter m_json;
    const ContactNames& m_names;
    // Zeroed by the braces, one slot per category.
    std::array<qint64, BackupCategories::CategoryCount> m_counts{};
};

// Gathers the address book's numbers and drops every node: the first of the dump's two reads, so that
// messages and calls can name their contact whatever order the databases come in.
class ContactNumbersReceiver : public Backup::UniformRecordReceiver<ContactNumbersReceiver> {
  public:
    void progress(int) override {}
    void finished() override {}
    // The reader is asked for the contact database alone, so the first read skips the rest.
    bool wantsDatabase(Backup::BackupDatabase database) const override {
        return database == Backup::BackupDatabase::Contact;
    }
    template <typename Node> void node(Node* raw) {
        const std::unique_ptr<Node> node(raw);
        // Every other node type is freed without being looked at.
        if constexpr (std::is_same_v<Node, PRBlackBerryContactNode>)
            names.add(*node);
    }
    ContactNames names;
};

void writeLine(QIODevice& device, const QString& line) {
    device.write(line.toLocal8Bit() + '\n');
}

} // namespace

// The same opening as exportBackup; the temporary folder lives across both reads, so an archive is
// unpacked once and read twice.
int dumpBackup(const QStringList& arguments, QIODevice& out, QIODevice& err) {
    const QString backup = arguments.value(0);
    QTemporaryDir unpackFolder;
    ReadableBackup readable;
    QString failure = temporaryFolderFailure(unpackFolder);
    if (!unpackFolder.isValid() || !resolveBackup(backup, unpackFolder.path(), readable, failure)) {
        writeLine(err, QStringLiteral("quorvane-extract: %1: %2").arg(backup, failure));
        return 2;
    }
    // The address book first, so that messages and calls can name their contact whatever order the
    // databases come in; that read decodes nothing else (not even photos), and the second read reports
    // how it went.
    ContactNumbersReceiver contacts;
    // This read's outcome is dropped; photos are left undecoded and only contact numbers are kept.
    readBackup(backup, readable, contacts, Backup::ContactPhotos::Left);
    JsonLinesReceiver receiver(out, contacts.names);
    const Backup::ReadOutcome outcome = readBackup(backup, readable, receiver);
    const int code = exitCodeFor(outcome);
    if (!outcome.complete())
        writeLine(err, QStringLiteral("quorvane-extract: ") + outcome.describe());
    // Nothing was read, so no summary line is written.
    if (code == 2)
        return 2;
    // Even a whole read gives 1 when the output failed somewhere.
    if (!receiver.finishSummary()) {
        writeLine(err, QStringLiteral("quorvane-extract: the output could not be written in full"));
        return 1;
    }
    return code;
}

// Built once, on the first call. Row order matters: runExtract takes the first row that fits and
// --help lists rows in this order. The row with an empty option counts its own two arguments; the
// others count arguments after the option, so --format takes LIST BACKUP OUTDIR.
const QVector<ExtractMode>& extractModes() {
    static const QVector<ExtractMode> modes{
        {QStringLiteral("--dump"), 1, QStringLiteral("quorvane-extract --dump BACKUP"),
         QStringLiteral("one JSON object per record on stdout, then a summary of the counts"), dumpBackup},
        {QString(), 2, QStringLiteral("quorvane-extract BACKUP OUTDIR"),
         QStringLiteral("writes contacts, listings and files under OUTDIR/Quorvane"), exportBackup},
        {QStringLiteral("--format"), 3,
         QStringLiteral("quorvane-extract --format csv,ics,vcf,xml,txt BACKUP OUTDIR"),
         QStringLiteral("the same, with only the kinds of file named (raw files are always written)"),
         exportBackupFormats},
        {QStringLiteral("--help"), 0, QStringLiteral("quorvane-extract --help"),
         QStringLiteral("prints this help"), printHelp},
        {QStringLiteral("--version"), 0, QStringLiteral("quorvane-extract --version"),
         QStringLiteral("prints the version"), printVersion},
    };
    return modes;
}

namespace {

// The modes that do the work, for the one-line usage after a wrong command line.
QString usageLine() {
    // Modes are told apart by their function pointer, which keeps help and version out, giving
    // e.g. "usage: quorvane-extract --dump BACKUP | quorvane-extract BACKUP OUTDIR | ...".
    QStringList usage;
    for (const ExtractMode& mode : extractModes()) {
        if (mode.run != printHelp && mode.run != printVersion)
            usage << mode.usage;
    }
    return QStringLiteral("usage: ") + usage.join(QStringLiteral(" | "));
}

} // namespace

int printHelp(const QStringList&, QIODevice& out, QIODevice&) {
    QStringList lines{usageLine(), QString()};
    // width ends as the longest usage, and the negative field width in arg left-aligns each usage
    // padded to it, so every purpose starts in the same column.
    int width = 0;
    for (const ExtractMode& mode : extractModes())
        width = qMax(width, mode.usage.size());
    for (const ExtractMode& mode : extractModes())
        lines << QStringLiteral("  %1  %2").arg(mode.usage, -width).arg(mode.purpose);
    lines << QString()
          << QStringLiteral("BACKUP is a .ipd file, a .bbb archive or a folder of single-database files.")
          << QStringLiteral(
                 "Exit codes: 0 done; 1 partly done (a damaged backup, files or output not written");
    // Appended to the last line so the exit-code sentence stays one line of output.
    lines.last() += QStringLiteral(" in full); 2 nothing done (wrong command line, no backup, cannot open).");
    writeLine(out, lines.join('\n'));
    return 0;
}

int printVersion(const QStringList&, QIODevice& out, QIODevice&) {
    // QUORVANE_VERSION is pasted next to the literal, so it has to be a string-literal macro.
    writeLine(out, QStringLiteral("quorvane-extract " QUORVANE_VERSION));
    return 0;
}

// E.g. ["--dump", "a.ipd"] fits the first row (option matches, 2 == 1 + 1) and dumpBackup gets
// ["a.ipd"]; ["a.ipd", "out"] fits the optionless row; ["--x", "out"] has two arguments but starts
// with "--", so no row fits and the usage line follows, as it does for an empty command line.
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
    writeLine(err, usageLine());
    return 2;
}
