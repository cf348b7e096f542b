// Benchmark of quorvane-extract --dump: writes a backup of 300,000 text messages (about 39 MB), then times
// the reader with its decoders alone (nodes made and freed, nothing printed), the dump in this process into
// /dev/null, and the program itself with its output to /dev/null, and prints CPU seconds, records/s and the
// ratio of each dump to the reader. Target: the dump within 1.5 times the reader.
//
//     quorvane-bench-dump [FILE] [--reuse]     (FILE defaults to /tmp/quorvane-bench-sms.ipd)
#include "backup/BackupRecordReceiver.h"
#include "backup/IpdReader.h"
#include "tools/extract/ExtractModes.h"
#include "tools/ipdwriter/IpdWriter.h"
#include "viewing/BackupRecords.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

using namespace IpdFields;

namespace {

constexpr int SmsCount = 300000;

class FreeingReceiver : public Backup::UniformRecordReceiver<FreeingReceiver> {
  public:
    template <typename Node> void node(Node* n) {
        ++nodes;
        delete n;
    }
    void progress(int) override {}
    void finished() override {}
    qint64 nodes = 0;
};

bool generate(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    IpdWriter writer(&file, {"SMS Messages"});
    QRandomGenerator r(20100101);
    static const char* const words[] = {"meet", "at",    "the",  "station", "tomorrow", "ok",   "call",
                                        "me",   "later", "see",  "you",     "soon",     "home", "thanks",
                                        "yes",  "no",    "when", "where",   "train",    "late", "&amp;"};
    const QString greek = QString::fromUtf8("Καλημέρα, τι κάνεις; Θα τα πούμε αύριο.");
    quint64 time = 1262304000000ull;
    for (int i = 0; i < SmsCount && writer.ok(); ++i) {
        time += quint64(r.bounded(60000));
        QString body;
        const bool ucs2 = r.bounded(20) == 0;
        if (ucs2) {
            body = greek;
        } else {
            for (int w = 3 + r.bounded(12); w > 0; --w)
                body += QLatin1String(words[r.bounded(int(sizeof words / sizeof *words))]) + QLatin1Char(' ');
        }
        writer.writeRecord(0, smsFields(r.bounded(2), QStringLiteral("+4477009%1").arg(r.bounded(100000)),
                                        body, time, ucs2 ? SmsCoding::Ucs2 : SmsCoding::Default));
    }
    return writer.ok();
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Best CPU time (this process's, or its children's for a program) of runs after one warm-up run: on a
// shared machine the CPU time varies far less than the wall time.
double best(int runs, int who, const std::function<bool()>& run) {
    double seconds = 1e9;
    for (int i = 0; i <= runs; ++i) {
        const double before = cpuSeconds(who);
        if (!run())
            return -1;
        if (i > 0)
            seconds = qMin(seconds, cpuSeconds(who) - before);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool reuse = args.contains("--reuse");
    QString path = QStringLiteral("/tmp/quorvane-bench-sms.ipd");
    for (const QString& a : args) {
        if (!a.startsWith("--"))
            path = a;
    }
    if (!reuse || !QFileInfo::exists(path)) {
        if (!generate(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("file: %s, %.1f MB, %d text messages\n", qPrintable(path), QFileInfo(path).size() / 1e6,
                SmsCount);

    qint64 nodes = 0;
    const std::function<bool()> readerRun = [&] {
        FreeingReceiver receiver;
        Backup::IpdReader ipd;
        const bool ok = ipd.scanBackupFile(path, receiver);
        nodes = receiver.nodes;
        return ok && ipd.outcome().complete();
    };
    const std::function<bool()> inProcessRun = [&] {
        QFile out(QProcess::nullDevice());
        QFile err;
        if (!out.open(QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
            return false;
        return dumpBackup({path}, out, err) == 0;
    };
    const std::function<bool()> programRun = [&] {
        QProcess dump;
        dump.setStandardOutputFile(QProcess::nullDevice());
        dump.start(QStringLiteral(QUORVANE_EXTRACT), {"--dump", path});
        return dump.waitForFinished(-1) && dump.exitStatus() == QProcess::NormalExit && dump.exitCode() == 0;
    };
    // The three in turn, round after round: this machine's speed drifts over seconds, and measuring
    // one after the other would compare the reader at one speed with the dump at another.
    double reader = 1e9, inProcess = 1e9, program = 1e9;
    for (int round = 0; round < 15; ++round) {
        reader = std::min(reader, best(1, RUSAGE_SELF, readerRun));
        inProcess = std::min(inProcess, best(1, RUSAGE_SELF, inProcessRun));
        program = std::min(program, best(1, RUSAGE_CHILDREN, programRun));
    }
    if (reader < 0 || inProcess < 0 || program < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("%-36s %8s %12s %8s\n", "", "CPU s", "records/s", "/reader");
    std::printf("%-36s %8.3f %12.0f %8.2f\n", "reader and decoders alone", reader, nodes / reader, 1.0);
    std::printf("%-36s %8.3f %12.0f %8.2f\n", "dump in process, into /dev/null", inProcess, nodes / inProcess,
                inProcess / reader);
    std::printf("%-36s %8.3f %12.0f %8.2f\n", "quorvane-extract --dump > /dev/null", program, nodes / program,
                program / reader);
    std::printf("(CPU time, best of 15 rounds of the three in turn, each after a warm-up run; the program's includes its start; target: the "
                "dump within 1.5 times the reader)\n");
    return 0;
}
