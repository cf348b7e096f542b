// Recovery benchmark, on generated card images:
//  - a 64 MiB FAT16 card where a third of the files were interrupted by the next ones and lie in
//    two fragments, two thirds of all deleted: deleted files fragmented among deleted neighbours;
//  - a 64 MiB exFAT card written through its own driver (FUSE, when the machine allows), files
//    saved three at a time in two fragments each, all deleted; once as left, once formatted;
//  - a 1 GiB FAT32 card holding about 1,600 files of the kinds found on phone cards (pictures,
//    music, video, documents, archives), half of them deleted (and new files take the directory
//    entries of some, so only their signatures remain).
// For each it times our engine, `cat` (1 GiB card), PhotoRec's free-space carving and tsk_recover
// and counts the deleted files each gives back with exactly the original bytes (sha256); for our
// engine also how many files it reported verified and damaged, and how many it called verified
// although their bytes are no original's (which must stay 0).
//
//   bench_recovery [WORKDIR] [--files N]
//   bench_recovery --times IMAGE [--verdicts FILE]
//   bench_recovery --checks [KIND...]
// The second form times only the scan of an existing image (best of three, page cache warm)
// against `cat` and tsk_recover, and prints how many files came out verified and damaged; with
// --verdicts it writes every found file's path and status to FILE, to compare two builds. The
// third times the format checks alone on sample files in memory.
#include "card/RecoveryInterfaces.h"
#include "recovery/FileValidator.h"
#include "recovery/MemorySource.h"
#include "recovery/RecoveryLib.h"
#include "tests/recovery/DiskImageBuilder.h"
#include "tests/recovery/FuseCardWriter.h"
#include "tests/recovery/SampleFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

using namespace recovery;

namespace {

struct Kind {
    const char* ext;
    const char* folder;
    int weight;   // share of the files
    int minBytes; // sizes are drawn log-uniformly between these
    int maxBytes;
};

// Roughly what a phone card holds: many photos, a fair amount of music, some video and documents.
const Kind kKinds[] = {
    {"jpg", "DCIM/100MEDIA", 300, 150000, 1600000}, {"png", "Pictures", 50, 30000, 600000},
    {"gif", "Pictures", 20, 10000, 300000},         {"bmp", "Pictures", 10, 50000, 900000},
    {"tif", "Pictures", 10, 100000, 1200000},       {"mp3", "Music", 90, 500000, 2500000},
    {"wav", "Music", 15, 200000, 1500000},          {"ogg", "Music", 20, 300000, 1500000},
    {"mp4", "Video", 20, 500000, 3000000},          {"avi", "Video", 8, 400000, 2500000},
    {"mov", "Video", 8, 400000, 2500000},           {"3gp", "Video", 15, 100000, 900000},
    {"pdf", "Documents", 60, 30000, 1200000},       {"docx", "Documents", 35, 15000, 250000},
    {"xlsx", "Documents", 20, 10000, 200000},       {"pptx", "Documents", 12, 50000, 900000},
    {"odt", "Documents", 10, 10000, 150000},        {"doc", "Documents", 25, 20000, 400000},
    {"xls", "Documents", 15, 15000, 300000},        {"zip", "Archives", 15, 50000, 1500000},
    {"rar", "Archives", 8, 50000, 1200000},         {"7z", "Archives", 6, 50000, 1200000},
};

struct Original {
    QString name; // inside the image, "/Folder/name.ext"
    QByteArray sha;
    bool deleted = false;
    bool entryGone = false;
};

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

QByteArray sha256File(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// How many deleted originals appear, byte for byte, among the files under folder.
int countCorrect(const QString& folder, const QSet<QByteArray>& wanted, int* total) {
    QSet<QByteArray> seen;
    int files = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray sha = sha256File(it.next());
        ++files;
        if (wanted.contains(sha))
            seen.insert(sha);
    }
    if (total)
        *total = files;
    return seen.size();
}

double runTimed(const QString& program, const QStringList& args, const QString& workDir, int* exitCode) {
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(workDir + "/" + QFileInfo(program).fileName() + ".log");
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return seconds(t);
}

class Collector final : public INotifySink {
  public:
    int Notify(int event, int, int, int, int, IFoundFile* file) override {
        if (event == kNotifyFoundFile && file)
            files.push_back(file);
        return 0;
    }
    std::vector<IFoundFile*> files;
};

// What our engine gave back: files written under dir/named and dir/carved, and their statuses.
struct OurRun {
    double scanTime = 0;
    double writeTime = 0;
    int reported = 0;
    int carved = 0;
    int verified = 0;
    int damaged = 0;
    int verifiedButWrong = 0; // a verified file whose bytes are no original's
};

// The image's first partition opened for a scan of everything; null (and a message) on failure.
IDiskScanner* openScan(RecoveryLib& lib, const QString& image) {
    lib.AddDiskImage(image.toUtf8().constData(), nullptr);
    IDiskPartition* table[kPartitionTableSize] = {};
    lib.GetPartitionList(table, nullptr);
    IDiskScanner* scanner = nullptr;
    if (!table[0] || lib.OpenScan(table[0], kOpenScanDefault, nullptr, &scanner) != 0) {
        std::fprintf(stderr, "OpenScan failed: %s\n", lib.lastError().c_str());
        return nullptr;
    }
    scanner->Prepare();
    IScanParam* param = nullptr;
    scanner->GetScanParam(&param);
    param->SetScanMode(2);
    return scanner;
}

OurRun runEngine(const QString& image, const QString& dir, const QSet<QByteArray>& originals) {
    OurRun r;
    BlockDeviceRoots noDevices;
    noDevices.sysClassBlock = (dir + "/no-sys").toStdString();
    RecoveryLib lib(noDevices);
    IDiskScanner* scanner = openScan(lib, image);
    if (!scanner)
        return r;
    Collector sink;
    QElapsedTimer timer;
    timer.start();
    scanner->Scan(&sink);
    r.scanTime = seconds(timer);
    // Written out as the program's recovery does, so the time compares with the tools that
    // write their files; files the file system still names apart from carved ones.
    timer.restart();
    QDir().mkpath(dir + "/named");
    QDir().mkpath(dir + "/carved");
    std::vector<char> buffer(524288);
    int index = 0;
    for (IFoundFile* f : sink.files) {
        char16_t path[520] = {};
        uint32_t length = 520;
        f->GetPath(path, &length);
        const QString reported = QString::fromUtf16(path);
        const bool carved = reported.startsWith("/Carved/");
        r.carved += carved ? 1 : 0;
        const int status = f->GetStatus();
        r.verified += status == kFileVerified ? 1 : 0;
        r.damaged += status == kFileDamaged ? 1 : 0;
        const QString target = QString("%1/%2/%3.%4")
                                   .arg(dir, carved ? "carved" : "named")
                                   .arg(index++)
                                   .arg(QFileInfo(reported).suffix());
        QFile out(target);
        IFileReader* reader = nullptr;
        if (scanner->OpenFile(f, &reader) != 0 || !out.open(QIODevice::WriteOnly))
            continue;
        QCryptographicHash sha(QCryptographicHash::Sha256);
        const uint64_t size = f->GetSize();
        uint64_t offset = 0;
        while (offset < size) {
            uint32_t got = 0;
            if (reader->Read(buffer.data(), uint32_t(std::min<uint64_t>(buffer.size(), size - offset)),
                             offset, &got) != 0 ||
                got == 0)
                break;
            out.write(buffer.data(), got);
            sha.addData(buffer.data(), int(got));
            offset += got;
        }
        if (status == kFileVerified && !originals.contains(sha.result().toHex()))
            ++r.verifiedButWrong;
    }
    r.writeTime = seconds(timer);
    r.reported = int(sink.files.size());
    return r;
}

void printHeader() {
    std::printf("\n%-34s %9s %8s %10s %14s %9s %8s %8s\n", "", "time (s)", "MB/s", "files out",
                "deleted exact", "verified", "damaged", "wrong+v");
}

void printRow(const char* what, double time, double mib, int out, int exact, int deleted,
              const OurRun* ours) {
    char exactText[32];
    std::snprintf(exactText, sizeof exactText, "%d of %d", exact, deleted);
    if (exact < 0)
        std::snprintf(exactText, sizeof exactText, "-");
    if (ours)
        std::printf("%-34s %9.2f %8.0f %10d %14s %9d %8d %8d\n", what, time, time > 0 ? mib / time : 0.0, out,
                    exactText, ours->verified, ours->damaged, ours->verifiedButWrong);
    else
        std::printf("%-34s %9.2f %8.0f %10s %14s %9s %8s %8s\n", what, time, time > 0 ? mib / time : 0.0,
                    out >= 0 ? QByteArray::number(out).constData() : "-", exactText, "-", "-", "-");
}

// tsk_recover and PhotoRec on image, output under work; exact counts against deleted.
void runPeers(const QString& image, const QString& work, const QSet<QByteArray>& deleted, double mib,
              int deletedCount) {
    int code = 0;
    if (!QStandardPaths::findExecutable("tsk_recover").isEmpty()) {
        const double t = runTimed("tsk_recover", {image, work + "/tsk"}, work, &code);
        int total = 0;
        const int exact = countCorrect(work + "/tsk", deleted, &total);
        printRow("tsk_recover", t, mib, total, exact, deletedCount, nullptr);
    }
    if (!QStandardPaths::findExecutable("photorec").isEmpty()) {
        QDir().mkpath(work + "/pr"); // PhotoRec makes r.1, r.2... but not their parent
        const double t =
            runTimed("photorec",
                     {"/log", "/d", work + "/pr/r", "/cmd", image,
                      "partition_none,options,paranoid,fileopt,everything,enable,freespace,search"},
                     work, &code);
        int total = 0;
        const int exact = countCorrect(work + "/pr", deleted, &total);
        printRow("photorec (free space, everything)", t, mib, total, exact, deletedCount, nullptr);
    }
}

// A 64 MiB FAT16 card (2 KiB clusters) whose files were written in order, but a third of them
// interrupted by the next one or two files (written at the same time) and finished after them, in
// two fragments; two thirds of all files are deleted (chains zeroed, entries marked), so fragments
// lie among deleted neighbours. Returns the deleted originals' sha256.
QSet<QByteArray> buildInterleavedCard(const QString& image, const QString& work, int* deletedCount) {
    QSet<QByteArray> deleted;
    if (!DiskImageBuilder::makeFat(image, 65536, "TURNS", 16, 4))
        return deleted;
    QFile file(image);
    if (!file.open(QIODevice::ReadWrite))
        return deleted;
    QByteArray bytes = file.readAll();
    const auto le16 = [&](int at) { return int(qFromLittleEndian<quint16>(bytes.constData() + at)); };
    const int sector = le16(11);
    const int clusterBytes = quint8(bytes[13]) * sector;
    const int fatOffset = le16(14) * sector;
    const int fats = quint8(bytes[16]);
    const int fatBytes = le16(22) * sector;
    const int rootOffset = fatOffset + fats * fatBytes;
    const int dataOffset = rootOffset + le16(17) * 32;
    static const char* const kinds[] = {"jpg", "png", "zip", "jpg", "pdf", "mp3", "docx", "jpg"};
    QRandomGenerator rng(7);
    struct File {
        QByteArray bytes;
        QByteArray name11;
        std::vector<int> clusters;
        bool deleted;
    };
    std::vector<File> files;
    for (int i = 0; i < 60; ++i) {
        const QString ext = kinds[i % 8];
        File f;
        f.bytes = SampleFiles::make(ext, int(rng.bounded(20000, 400000)), quint32(1000 + i));
        f.name11 = QString("F%1").arg(i, 7, 10, QChar('0')).toLatin1() +
                   ext.toUpper().toLatin1().left(3).leftJustified(3, ' ');
        f.deleted = i % 3 != 0;
        files.push_back(f);
    }
    // In file order; now and then a file is interrupted by the next one or two (written at the
    // same time) and finishes after them, in two fragments.
    auto take = [&](size_t i, int count, int* next) {
        for (int k = 0; k < count; ++k)
            files[i].clusters.push_back((*next)++);
    };
    auto clustersOf = [&](size_t i) { return (files[i].bytes.size() + clusterBytes - 1) / clusterBytes; };
    int next = 2;
    for (size_t i = 0; i < files.size();) {
        const int n = clustersOf(i);
        if (n > 1 && i + 2 < files.size() && rng.bounded(3) == 0) {
            const int first = int(rng.bounded(1, n));
            take(i, first, &next);
            const size_t between = 1 + rng.bounded(2);
            for (size_t k = 1; k <= between; ++k)
                take(i + k, clustersOf(i + k), &next);
            take(i, n - first, &next);
            i += 1 + between;
        } else {
            take(i, n, &next);
            ++i;
        }
    }
    QByteArray root;
    for (const File& f : files) {
        for (size_t k = 0; k < f.clusters.size(); ++k)
            bytes.replace(dataOffset + (f.clusters[k] - 2) * clusterBytes,
                          std::min(clusterBytes, f.bytes.size() - int(k) * clusterBytes),
                          f.bytes.mid(int(k) * clusterBytes, clusterBytes));
        char entry[32] = {};
        std::memcpy(entry, f.name11.constData(), std::min(11, int(f.name11.size())));
        entry[11] = 0x20;
        qToLittleEndian<quint16>(quint16(f.clusters.front()), entry + 26);
        qToLittleEndian<quint32>(quint32(f.bytes.size()), entry + 28);
        if (f.deleted) {
            entry[0] = char(0xE5);
            deleted.insert(DiskImageBuilder::sha256(f.bytes));
            ++*deletedCount;
        } else {
            for (int copy = 0; copy < fats; ++copy)
                for (size_t k = 0; k < f.clusters.size(); ++k)
                    qToLittleEndian<quint16>(k + 1 < f.clusters.size() ? quint16(f.clusters[k + 1])
                                                                       : quint16(0xFFFF),
                                             bytes.data() + fatOffset + copy * fatBytes + f.clusters[k] * 2);
        }
        root.append(entry, sizeof entry);
    }
    bytes.replace(rootOffset + 32, root.size(), root); // after the label entry mkfs wrote
    file.seek(0);
    file.write(bytes);
    Q_UNUSED(work);
    return deleted;
}

long peakRssMiB(int who) {
    struct rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024;
}

double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The scan alone, best of three runs (and the CPU time of the best in *cpu); the statuses of the
// last one's files in *verdicts.
double timeScan(const QString& image, const QString& dir, int* verified, int* damaged, QStringList* verdicts,
                double* cpu) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        BlockDeviceRoots noDevices;
        noDevices.sysClassBlock = (dir + "/no-sys").toStdString();
        RecoveryLib lib(noDevices);
        IDiskScanner* scanner = openScan(lib, image);
        if (!scanner)
            return 0;
        Collector sink;
        QElapsedTimer timer;
        const double cpuBefore = processCpu();
        timer.start();
        scanner->Scan(&sink);
        if (seconds(timer) < best) {
            best = seconds(timer);
            *cpu = processCpu() - cpuBefore;
        }
        *verified = 0;
        *damaged = 0;
        verdicts->clear();
        for (IFoundFile* f : sink.files) {
            const int status = f->GetStatus();
            *verified += status == kFileVerified ? 1 : 0;
            *damaged += status == kFileDamaged ? 1 : 0;
            char16_t path[520] = {};
            uint32_t length = 520;
            f->GetPath(path, &length);
            verdicts->append(QString::fromUtf16(path) + " " + QString::number(status));
        }
    }
    verdicts->sort();
    return best;
}

int timesOnly(const QString& image, const QString& verdictsPath) {
    const QString work = QDir::tempPath() + "/quorvane-bench-times";
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    int code = 0;
    const QString cat = "cat '" + image + "' > /dev/null";
    runTimed("/bin/sh", {"-c", cat}, work, &code);
    double catTime = 1e9;
    for (int run = 0; run < 3; ++run)
        catTime = std::min(catTime, runTimed("/bin/sh", {"-c", cat}, work, &code));
    int verified = 0, damaged = 0;
    QStringList verdicts;
    double cpu = 0;
    const double scanTime = timeScan(image, work, &verified, &damaged, &verdicts, &cpu);
    double tskTime = 0;
    if (!QStandardPaths::findExecutable("tsk_recover").isEmpty())
        tskTime = runTimed("tsk_recover", {image, work + "/tsk"}, work, &code);
    std::printf("cat (page cache, best of 3)   %6.2f s\n", catTime);
    std::printf("tsk_recover                   %6.2f s\n", tskTime);
    std::printf("Quorvane scan (best of 3)     %6.2f s  = %.2f x cat (CPU %.2f s); %d files, %d verified, %d "
                "damaged\n",
                scanTime, catTime > 0 ? scanTime / catTime : 0.0, cpu, int(verdicts.size()), verified,
                damaged);
    if (!verdictsPath.isEmpty()) {
        QFile out(verdictsPath);
        if (out.open(QIODevice::WriteOnly))
            out.write(verdicts.join('\n').toUtf8() + '\n');
    }
    QDir(work).removeRecursively();
    return 0;
}

// The format checks alone: sample files of each kind checked from memory, in MB of file per
// second of CPU time (steadier than the clock on a busy machine).
int checksOnly(QStringList kinds) {
    if (kinds.isEmpty())
        kinds = QStringList{"jpg", "png", "mp3", "pdf", "zip"};
    for (const QString& kind : kinds) {
        const QByteArray extBytes = kind.toLatin1();
        const char* ext = extBytes.constData();
        std::vector<QByteArray> files;
        qint64 bytes = 0;
        for (quint32 seed = 1; seed <= 12; ++seed) {
            files.push_back(SampleFiles::make(ext, 900000, seed));
            bytes += files.back().size();
        }
        double best = 1e9;
        int verified = 0;
        for (int run = 0; run < 5; ++run) {
            const double before = processCpu();
            verified = 0;
            for (const QByteArray& f : files) {
                MemorySource source(f.constData(), size_t(f.size()));
                verified += FileValidator::check(source, ext).status == FileStatus::Verified ? 1 : 0;
            }
            best = std::min(best, processCpu() - before);
        }
        std::printf("check %-4s %3d of %zu verified  %8.0f MB/s (CPU)\n", ext, verified, files.size(),
                    best > 0 ? double(bytes) / 1048576 / best : 0.0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = app.arguments().mid(1);
    const int checksAt = int(args.indexOf("--checks"));
    if (checksAt >= 0)
        return checksOnly(args.mid(checksAt + 1));
    const int timesAt = int(args.indexOf("--times"));
    if (timesAt >= 0 && timesAt + 1 < args.size()) {
        const int verdictsAt = int(args.indexOf("--verdicts"));
        return timesOnly(args[timesAt + 1], verdictsAt >= 0 ? args.value(verdictsAt + 1) : QString());
    }
    int fileCount = 1600;
    const int filesAt = int(args.indexOf("--files"));
    if (filesAt >= 0 && filesAt + 1 < args.size()) {
        fileCount = args[filesAt + 1].toInt();
        args.removeAt(filesAt + 1);
        args.removeAt(filesAt);
    }
    const QString work = args.value(0, QDir::tempPath() + "/quorvane-bench-recovery");
    const QString image = work + "/card.img";
    const QString src = work + "/src";
    QDir(work).removeRecursively();
    QDir().mkpath(src);

    // 0. Files in two fragments, deleted among deleted neighbours.
    {
        const QString turns = work + "/turns";
        QDir().mkpath(turns);
        int deletedTurns = 0;
        const QSet<QByteArray> wanted = buildInterleavedCard(turns + "/card.img", turns, &deletedTurns);
        const double mib = double(QFileInfo(turns + "/card.img").size()) / 1048576;
        std::printf(
            "FAT16 card with fragments, %.0f MiB: %d deleted files, a third of all files in two fragments\n",
            mib, deletedTurns);
        const OurRun ours = runEngine(turns + "/card.img", turns + "/ours", wanted);
        int oursTotal = 0;
        const int oursExact = countCorrect(turns + "/ours", wanted, &oursTotal);
        printHeader();
        printRow("Quorvane engine: scan + write all", ours.scanTime + ours.writeTime, mib, oursTotal,
                 oursExact, deletedTurns, &ours);
        runPeers(turns + "/card.img", turns, wanted, mib, deletedTurns);
        std::printf("\n");
    }

    // 0b. An exFAT card written through its driver (FUSE): pictures, screenshots and documents saved
    // three at a time, half of each then the rest, so each lies in two fragments; all deleted, then
    // the card formatted on half the runs (carving only).
    for (const bool formatted : {false, true}) {
        if (!FuseCardWriter::available(FuseCardWriter::FileSystem::Exfat)) {
            std::printf(
                "exFAT card through FUSE: skipped (needs root, /dev/fuse, exfat-fuse, a loop device)\n\n");
            break;
        }
        const QString dir = work + (formatted ? "/exfat-formatted" : "/exfat");
        QDir().mkpath(dir);
        QList<FuseCardWriter::Write> writes;
        QStringList names;
        QSet<QByteArray> wanted;
        static const char* const kinds[] = {"jpg", "png", "docx"};
        for (int group = 0; group < 12; ++group) {
            QList<QPair<QString, QByteArray>> three;
            for (int k = 0; k < 3; ++k) {
                const int i = group * 3 + k;
                const QByteArray bytes =
                    SampleFiles::make(kinds[k], 120000 + 40000 * (i % 5), quint32(500 + i));
                three.append({QString("F%1.%2").arg(i, 3, 10, QChar('0')).arg(kinds[k]), bytes});
                names << three.last().first;
                wanted.insert(DiskImageBuilder::sha256(bytes));
            }
            writes += FuseCardWriter::inHalves(three);
        }
        QString log;
        const QString card = dir + "/card.img";
        if (!FuseCardWriter::build(card, FuseCardWriter::FileSystem::Exfat, 64, writes, names, &log) ||
            (formatted && !FuseCardWriter::reformat(card, FuseCardWriter::FileSystem::Exfat, &log))) {
            std::printf("exFAT card through FUSE: could not be written (%s)\n\n", qPrintable(log));
            break;
        }
        std::printf("exFAT card written through FUSE, 64 MiB: %d deleted files in two fragments%s\n",
                    int(names.size()), formatted ? ", card formatted" : "");
        const OurRun ours = runEngine(card, dir + "/ours", wanted);
        int oursTotal = 0;
        const int oursExact = countCorrect(dir + "/ours", wanted, &oursTotal);
        printHeader();
        printRow("Quorvane engine: scan + write all", ours.scanTime + ours.writeTime, 64, oursTotal,
                 oursExact, int(names.size()), &ours);
        runPeers(card, dir, wanted, 64, int(names.size()));
        std::printf("\n");
    }

    // 1. The files.
    QElapsedTimer timer;
    timer.start();
    QRandomGenerator rng(20240601);
    int weights = 0;
    for (const Kind& k : kKinds)
        weights += k.weight;
    QList<Original> originals;
    QMap<QString, QStringList> byFolder;
    qint64 totalBytes = 0;
    for (int i = 0; i < fileCount; ++i) {
        int pick = int(rng.bounded(weights));
        const Kind* kind = &kKinds[0];
        for (const Kind& k : kKinds) {
            if (pick < k.weight) {
                kind = &k;
                break;
            }
            pick -= k.weight;
        }
        const double logSize =
            std::log(double(kind->minBytes)) +
            rng.generateDouble() * (std::log(double(kind->maxBytes)) - std::log(double(kind->minBytes)));
        const QByteArray bytes = SampleFiles::make(kind->ext, int(std::exp(logSize)), quint32(i + 1));
        // Cameras write 8.3 names; people and apps write long ones.
        const QString name =
            QString(kind->ext) == "jpg"
                ? QString("IMG_%1.JPG").arg(i, 4, 10, QChar('0'))
                : QString("%1 file %2.%3").arg(kind->folder).arg(i).arg(kind->ext).section('/', -1);
        const QString folderOnDisk = src + "/" + QString(kind->folder).replace('/', '_');
        QDir().mkpath(folderOnDisk);
        DiskImageBuilder::writeFile(folderOnDisk + "/" + name, bytes);
        byFolder[kind->folder].append(folderOnDisk + "/" + name);
        originals.append({"/" + QString(kind->folder) + "/" + name, DiskImageBuilder::sha256(bytes)});
        totalBytes += bytes.size();
    }
    std::printf("generated %d files, %.1f MiB, in %.1f s\n", fileCount, double(totalBytes) / 1048576,
                seconds(timer));

    // 2. The card: 1 GiB FAT32, every file copied in, half deleted, some entries reused.
    timer.restart();
    if (!DiskImageBuilder::makeFat(image, 1048576, "BENCHCARD", 32)) {
        std::fprintf(stderr, "mkfs.fat failed\n");
        return 2;
    }
    for (auto it = byFolder.begin(); it != byFolder.end(); ++it) {
        QString path;
        for (const QString& part : it.key().split('/')) {
            path += "/" + part;
            DiskImageBuilder::mkdir(image, "::" + path);
        }
        for (int i = 0; i < it.value().size(); i += 200)
            if (!DiskImageBuilder::copyIn(image, it.value().mid(i, 200), "::/" + it.key())) {
                std::fprintf(stderr, "mcopy failed (is the image full?)\n");
                return 2;
            }
    }
    QStringList toDelete;
    QMap<QString, int> goneInFolder;
    for (int i = 0; i < originals.size(); ++i) {
        if (i % 2)
            continue;
        originals[i].deleted = true;
        toDelete << "::" + originals[i].name;
    }
    for (int i = 0; i < toDelete.size(); i += 200)
        DiskImageBuilder::remove(image, toDelete.mid(i, 200));
    // New empty files in a few folders take the freed entries there, as a phone does when it
    // saves something after the deletion.
    int newFiles = 0;
    for (const QString& folder : QStringList{"Archives", "Video"}) {
        for (int i = 0; i < originals.size(); ++i)
            if (originals[i].deleted && originals[i].name.startsWith("/" + folder + "/"))
                ++goneInFolder[folder];
        for (int k = 0; k < goneInFolder[folder] * 3; ++k)
            DiskImageBuilder::touch(image, QString("::/%1/N%2.TXT").arg(folder).arg(newFiles++), work);
    }
    QSet<QByteArray> deletedShas;
    int deletedCount = 0;
    for (Original& o : originals)
        if (o.deleted) {
            deletedShas.insert(o.sha);
            ++deletedCount;
            o.entryGone = o.name.startsWith("/Archives/") || o.name.startsWith("/Video/");
        }
    int entryGoneCount = 0;
    for (const Original& o : originals)
        entryGoneCount += o.entryGone ? 1 : 0;
    QDir(src).removeRecursively();
    const double imageMiB = double(QFileInfo(image).size()) / 1048576;
    std::printf("image %.0f MiB built in %.1f s: %d deleted (%d of them with their entry reused)\n", imageMiB,
                seconds(timer), deletedCount, entryGoneCount);

    // 3. cat from the page cache (a first read fills it).
    int code = 0;
    runTimed("/bin/sh", {"-c", "cat '" + image + "' > /dev/null"}, work, &code);
    const double catTime = runTimed("/bin/sh", {"-c", "cat '" + image + "' > /dev/null"}, work, &code);

    // 4. Our engine: scan, then read every found file back.
    QSet<QByteArray> allShas;
    for (const Original& o : originals)
        allShas.insert(o.sha);
    const OurRun ours = runEngine(image, work + "/ours", allShas);
    int oursTotal = 0;
    const int oursCorrect = countCorrect(work + "/ours", deletedShas, &oursTotal);
    const int oursNamed = countCorrect(work + "/ours/named", deletedShas, nullptr);
    const long oursRss = peakRssMiB(RUSAGE_SELF);

    printHeader();
    printRow("cat (page cache)", catTime, imageMiB, -1, -1, deletedCount, nullptr);
    printRow("Quorvane engine: scan", ours.scanTime, imageMiB, -1, -1, deletedCount, nullptr);
    printRow("Quorvane engine: scan + write all", ours.scanTime + ours.writeTime, imageMiB, oursTotal,
             oursCorrect, deletedCount, &ours);
    // 5. tsk_recover (unallocated files) and PhotoRec (free-space carving, everything).
    runPeers(image, work, deletedShas, imageMiB, deletedCount);
    const long childRss = peakRssMiB(RUSAGE_CHILDREN);
    std::printf("\nQuorvane: %d files reported (%d carved); %d deleted files exact only through carving\n",
                ours.reported, ours.carved, oursCorrect - oursNamed);
    std::printf("peak RSS: Quorvane process %ld MiB; largest child (tsk_recover/photorec) %ld MiB\n", oursRss,
                childRss);
    return 0;
}
