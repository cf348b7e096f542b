// quorvane-recover: lists card partitions as the program lists them, or scans a partition, disk
// image or device and writes every file found under OUTDIR/Quorvane. Listing, size texts and the
// writing of files are the card layer's, the same code the window runs.
#include "card/CardRecovery.h"
#include "card/DiskPartitionNode.h"
#include "card/FormatFileSize.h"
#include "card/PartitionListing.h"
#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanFileNode.h"
#include "recovery/RecoveryLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Exit codes, as the usage text lists them.
constexpr int kExitDone = 0;
// Partly means at least one file was written and at least one failure was counted. Nothing covers
// argument errors, unusable inputs and runs where failures occurred and no file was written.
constexpr int kExitPartly = 1;
constexpr int kExitNothing = 2;

const char kUsage[] =
    "Usage: quorvane-recover [--types EXT,EXT,...] IMAGE_OR_DEVICE OUTDIR\n"
    "       quorvane-recover --list\n"
    "       quorvane-recover --help | --version\n"
    "\n"
    "Scans a card partition, a disk image or a device for deleted files and writes every file\n"
    "found under OUTDIR/Quorvane, keeping the folders the card reported. Nothing already in\n"
    "OUTDIR is overwritten: a name that is taken (in any case) gets a number, \"a (2).jpg\".\n"
    "Each file written is listed on standard output as its path on the card and its size.\n"
    "\n"
    "  --list           list the card partitions the program offers: index, name, size,\n"
    "                   file system and device (disk images come from QUORVANE_DISK_IMAGES)\n"
    "  --types LIST     look only for these extensions (comma-separated, e.g. jpg,png)\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status:\n"
    "  0  done: every file found was written (or none was found)\n"
    "  1  partly done: some files were written, some could not be\n"
    "  2  nothing done: bad arguments, an input or folder that cannot be used, or no file\n"
    "     could be written\n";

// Returns kExitNothing so callers can print and exit in a single return.
int failWith(const QString& reason) {
    std::fprintf(stderr, "quorvane-recover: %s\n", reason.toLocal8Bit().constData());
    return kExitNothing;
}

// Used for argument problems; it adds a hint pointing to --help.
int usageError(const QString& reason) {
    std::fprintf(stderr, "quorvane-recover: %s\nTry 'quorvane-recover --help'.\n",
                 reason.toLocal8Bit().constData());
    return kExitNothing;
}

// Progress is for a person watching: only when stderr is a terminal, and at most a few times a second.
class ProgressLine {
  public:
    // isatty is checked once, so a redirected stderr never receives carriage returns or padding.
    ProgressLine() : m_enabled(isatty(fileno(stderr)) == 1) { m_clock.start(); }
    void show(const QString& text, bool force = false) {
        // The first call and forced calls always print. Later calls are dropped until 200 ms have
        // passed since the last one printed.
        if (!m_enabled || (!force && m_shown && m_clock.elapsed() < 200))
            return;
        m_clock.restart();
        m_shown = true;
        // Pad over the rest of the previous line.
        std::fprintf(stderr, "\r%-78s", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    // Ends the progress line so the next stderr message starts on a fresh line. Calling it again
    // without a show in between prints nothing.
    void end() {
        if (m_enabled && m_shown)
            std::fprintf(stderr, "\n");
        m_shown = false;
    }

  private:
    bool m_enabled;
    bool m_shown = false;
    QElapsedTimer m_clock;
};

int listPartitions(RecoveryLib& lib) {
    // The table is zeroed so that slots the library leaves unfilled stay null.
    IDiskPartition* table[kPartitionTableSize] = {};
    int count = 0;
    lib.GetPartitionList(table, &count);
    const QList<DiskPartitionNode*> nodes = ListCardPartitions(table, kPartitionTableSize);
    for (const DiskPartitionNode* node : nodes) {
        // The device path comes only from EnginePartition entries. Any other partition type prints
        // an empty last column.
        auto* ours = dynamic_cast<EnginePartition*>(table[node->libraryIndex]);
        const QString where = ours ? QString::fromStdString(ours->description().path) : QString();
        std::printf("%d\t%s\t%s\t%s\t%s\n", node->libraryIndex, node->name.toLocal8Bit().constData(),
                    node->sizeText.toLocal8Bit().constData(), node->fileSystemName.toLocal8Bit().constData(),
                    where.toLocal8Bit().constData());
    }
    if (nodes.isEmpty())
        std::printf("No partition to offer.\n");
    // The nodes returned by ListCardPartitions are owned here and deleted after printing. An empty
    // listing still exits with kExitDone.
    qDeleteAll(nodes);
    return kExitDone;
}

class CollectingSink final : public INotifySink {
  public:
    explicit CollectingSink(ProgressLine* progress) : m_progress(progress) {}
    // Progress events refresh the throttled line with the engine's percentage and the running
    // count. Found-file events only store the pointer, and every other event is ignored.
    int Notify(int event, int arg1, int, int, int, IFoundFile* file) override {
        if (event == kNotifyProgress) {
            m_progress->show(QStringLiteral("Scanning: %1%, %2 files found").arg(arg1).arg(files.size()));
        } else if (event == kNotifyFoundFile && file) {
            files.push_back(file);
        }
        return 0;
    }
    std::vector<IFoundFile*> files;

  private:
    ProgressLine* m_progress;
};

// The partitions to scan: a device the listing knows is scanned as listed; anything else is
// opened as an image. Empty (with the reason printed) when the input cannot be used.
std::vector<IDiskPartition*> choosePartitions(RecoveryLib& lib, const QString& input) {
    // Listed devices are matched first by canonical path, with image entries excluded. If there is
    // no match, the input is added as a disk image.
    std::vector<IDiskPartition*> chosen;
    IDiskPartition* table[kPartitionTableSize] = {};
    lib.GetPartitionList(table, nullptr);
    const QString canonical = QFileInfo(input).canonicalFilePath();
    for (int i = 0; i < kPartitionTableSize && table[i]; ++i) {
        auto* ours = dynamic_cast<EnginePartition*>(table[i]);
        if (ours && ours->description().kind != kKindImage &&
            QFileInfo(QString::fromStdString(ours->description().path)).canonicalFilePath() == canonical)
            chosen.push_back(table[i]);
    }
    if (!chosen.empty())
        return chosen;
    int before = 0;
    // The count taken before the image is added marks where its new partitions begin. The loop
    // below assumes AddDiskImage appends them at indices before to before + added − 1.
    lib.GetPartitionList(table, &before);
    int added = 0;
    if (lib.AddDiskImage(input.toUtf8().constData(), &added) != 0) {
        failWith(QString::fromStdString(lib.lastError()));
        return chosen;
    }
    lib.GetPartitionList(table, nullptr);
    for (int i = before; i < before + added && i < kPartitionTableSize && table[i]; ++i)
        chosen.push_back(table[i]);
    if (chosen.empty())
        failWith(QStringLiteral("no partition to scan in %1").arg(input));
    return chosen;
}

// For each chosen partition this opens a scan, collects every found file, then writes them through
// a CardRecoverySession. Written and failed counts are summed across partitions to pick the exit
// code.
int scanAndRecover(RecoveryLib& lib, const QString& input, const QString& outDir, const QStringList& types) {
    const std::vector<IDiskPartition*> chosen = choosePartitions(lib, input);
    if (chosen.empty())
        return kExitNothing;
    const QString root = outDir + QStringLiteral("/Quorvane");
    if (!QDir().mkpath(root))
        return failWith(QStringLiteral("cannot create %1").arg(root));
    ProgressLine progress;
    int written = 0;
    int failed = 0;
    quint64 bytes = 0;
    for (size_t k = 0; k < chosen.size(); ++k) {
        IDiskScanner* scanner = nullptr;
        // A partition that cannot be opened counts as one failure, and the remaining partitions
        // are still scanned.
        if (lib.OpenScan(chosen[k], kOpenScanDefault, nullptr, &scanner) != 0 || !scanner) {
            failWith(QString::fromStdString(lib.lastError()));
            ++failed;
            continue;
        }
        scanner->Prepare();
        IScanParam* param = nullptr;
        if (scanner->GetScanParam(&param) == 0 && param) {
            // Without --types nothing is added here, and the engine's own defaults apply.
            for (const QString& type : types)
                param->AddFileType(type.toLocal8Bit().constData());
            param->SetScanMode(2);
        }
        CollectingSink sink(&progress);
        scanner->Scan(&sink);
        // The scan has finished by this point, so the collected list is complete and the progress
        // line can be closed before recovery starts.
        progress.end();

        std::vector<std::unique_ptr<ZDQuickScanFileNode>> nodes;
        quint64 plannedBytes = 0;
        for (IFoundFile* file : sink.files) {
            nodes.emplace_back(ZDQuickScanFileNode::fromFoundFile(file));
            // The planned total lets the session report progress against the bytes of every file
            // found in this partition.
            plannedBytes += nodes.back()->size;
        }
        // Several partitions of one image each get a folder, so their files cannot collide.
        const QString base = chosen.size() > 1 ? root + QStringLiteral("/Partition %1").arg(k + 1) : root;
        CardRecoverySession session(base);
        session.setPlan(int(nodes.size()), plannedBytes);
        for (const auto& node : nodes) {
            // Forced, so every new file is shown. The per-chunk callback below goes through the
            // throttle.
            progress.show(session.progressText(), true);
            const CardRecoverySession::Outcome outcome = session.recover(
                scanner, *node, [&](quint64 done) { progress.show(session.progressText(done)); });
            if (outcome == CardRecoverySession::Written) {
                std::printf("%s\t%llu\n", node->path.toLocal8Bit().constData(),
                            static_cast<unsigned long long>(node->size));
            } else {
                // The progress line is closed first so the error does not overwrite it.
                progress.end();
                QString reason = session.lastError();
                const QString engine = QString::fromStdString(lib.lastError());
                if (outcome == CardRecoverySession::ReadFailed && !engine.isEmpty())
                    reason += QStringLiteral(": ") + engine;
                // A read failure can leave a partial file at the target, and the message points to
                // it when it exists.
                if (outcome == CardRecoverySession::ReadFailed && QFileInfo::exists(session.lastTarget()))
                    reason += QStringLiteral(" (the part read is kept in %1)").arg(session.lastTarget());
                failWith(reason);
            }
        }
        progress.end();
        written += session.writtenCount();
        failed += session.failedCount();
        bytes += session.bytesWritten();
    }
    // Flushing stdout first means the file listing comes before the summary when both streams go
    // to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "%d %s written (%s) to %s, %s.\n", written, written == 1 ? "file" : "files",
                 FormatFileSizeText(bytes).toLocal8Bit().constData(), root.toLocal8Bit().constData(),
                 failed == 0 ? "none failed" : qPrintable(QStringLiteral("%1 failed").arg(failed)));
    // With no failure the result is 0 even if nothing was found. For example, 3 written and 1
    // failed gives 1, and 0 written with 2 failed gives 2.
    if (failed == 0)
        return kExitDone;
    return written > 0 ? kExitPartly : kExitNothing;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    const QStringList args = app.arguments().mid(1);
    QStringList positional;
    QStringList types;
    bool list = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Arguments are read left to right, so --help or --version exits at once, and an earlier
        // unknown option is reported instead.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return kExitDone;
        }
        if (arg == QLatin1String("--version")) {
            std::printf("quorvane-recover %s\n", QUORVANE_VERSION);
            return kExitDone;
        }
        if (arg == QLatin1String("--list"))
            list = true;
        else if (arg == QLatin1String("--types") && i + 1 < args.size())
            types = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (arg.startsWith(QLatin1String("--types=")))
            types = arg.mid(8).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (arg.startsWith(QLatin1String("--")) || arg == QLatin1String("-"))
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        else
            positional.append(arg);
    }
    // The library is created only after the arguments have been accepted, so --help, --version and
    // usage errors never construct it.
    RecoveryLib lib;
    if (list) {
        if (!positional.isEmpty() || !types.isEmpty())
            return usageError(QStringLiteral("--list takes no other arguments"));
        return listPartitions(lib);
    }
    if (positional.size() != 2)
        return usageError(QStringLiteral("expected IMAGE_OR_DEVICE and OUTDIR"));
    return scanAndRecover(lib, positional[0], positional[1], types);
}
