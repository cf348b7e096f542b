// Recovery benchmark. Builds a 1 GiB FAT32 card image holding about 1,600 files of the kinds found
// on phone cards (pictures, music, video, documents, archives), deletes half of them (and lets new
// files take the directory entries of some, so only their signatures remain), then times our
// engine, `cat`, PhotoRec's free-space carving and tsk_recover on it and counts, for each, the
// deleted files it gives back with exactly the original bytes (sha256).
//
//   bench_recovery [WORKDIR] [--files N]
#include "card/RecoveryInterfaces.h"
#include "recovery/RecoveryLib.h"
#include "tests/recovery/DiskImageBuilder.h"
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
#include <cmath>
#include <cstdio>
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

long peakRssMiB(int who) {
    struct rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = app.arguments().mid(1);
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
    BlockDeviceRoots noDevices;
    noDevices.sysClassBlock = (work + "/no-sys").toStdString();
    RecoveryLib lib(noDevices);
    lib.AddDiskImage(image.toUtf8().constData(), nullptr);
    IDiskPartition* table[kPartitionTableSize] = {};
    lib.GetPartitionList(table, nullptr);
    IDiskScanner* scanner = nullptr;
    if (lib.OpenScan(table[0], kOpenScanDefault, nullptr, &scanner) != 0) {
        std::fprintf(stderr, "OpenScan failed: %s\n", lib.lastError().c_str());
        return 2;
    }
    scanner->Prepare();
    IScanParam* param = nullptr;
    scanner->GetScanParam(&param);
    param->SetScanMode(2);
    Collector sink;
    timer.restart();
    scanner->Scan(&sink);
    const double scanTime = seconds(timer);
    // Written out as the program's recovery does, so the time compares with the tools that
    // write their files; files the file system still names apart from carved ones.
    timer.restart();
    QDir().mkpath(work + "/ours/named");
    QDir().mkpath(work + "/ours/carved");
    std::vector<char> buffer(524288);
    int carvedReported = 0;
    int index = 0;
    for (IFoundFile* f : sink.files) {
        char16_t path[520] = {};
        uint32_t length = 520;
        f->GetPath(path, &length);
        const QString reported = QString::fromUtf16(path);
        const bool carved = reported.startsWith("/Carved/");
        carvedReported += carved ? 1 : 0;
        QFile out(QString("%1/ours/%2/%3.%4")
                      .arg(work, carved ? "carved" : "named")
                      .arg(index++)
                      .arg(QFileInfo(reported).suffix()));
        IFileReader* reader = nullptr;
        if (scanner->OpenFile(f, &reader) != 0 || !out.open(QIODevice::WriteOnly))
            continue;
        const uint64_t size = f->GetSize();
        uint64_t offset = 0;
        while (offset < size) {
            uint32_t got = 0;
            if (reader->Read(buffer.data(), uint32_t(std::min<uint64_t>(buffer.size(), size - offset)),
                             offset, &got) != 0 ||
                got == 0)
                break;
            out.write(buffer.data(), got);
            offset += got;
        }
    }
    const double readTime = seconds(timer);
    int oursTotal = 0;
    const int oursCorrect = countCorrect(work + "/ours", deletedShas, &oursTotal);
    const int oursNamed = countCorrect(work + "/ours/named", deletedShas, nullptr);
    const int oursCarvedOnly = oursCorrect - oursNamed;
    const long oursRss = peakRssMiB(RUSAGE_SELF);

    // 5. tsk_recover (unallocated files) and PhotoRec (free-space carving, everything).
    int tskTotal = 0, tskCorrect = -1;
    double tskTime = 0;
    if (!QStandardPaths::findExecutable("tsk_recover").isEmpty()) {
        tskTime = runTimed("tsk_recover", {image, work + "/tsk"}, work, &code);
        tskCorrect = countCorrect(work + "/tsk", deletedShas, &tskTotal);
    }
    int prTotal = 0, prCorrect = -1;
    double prTime = 0;
    if (!QStandardPaths::findExecutable("photorec").isEmpty()) {
        QDir().mkpath(work + "/pr"); // PhotoRec makes r.1, r.2... but not their parent
        prTime = runTimed("photorec",
                          {"/log", "/d", work + "/pr/r", "/cmd", image,
                           "partition_none,options,paranoid,fileopt,everything,enable,freespace,search"},
                          work, &code);
        prCorrect = countCorrect(work + "/pr", deletedShas, &prTotal);
    }
    const long childRss = peakRssMiB(RUSAGE_CHILDREN);

    std::printf("\n%-34s %10s %10s %12s %14s\n", "", "time (s)", "MB/s", "files out", "deleted exact");
    std::printf("%-34s %10.2f %10.0f %12s %14s\n", "cat (page cache)", catTime, imageMiB / catTime, "-", "-");
    std::printf("%-34s %10.2f %10.0f %12s %14s\n", "Quorvane engine: scan", scanTime, imageMiB / scanTime,
                "-", "-");
    std::printf("%-34s %10.2f %10.0f %12d %9d of %d\n", "Quorvane engine: scan + write all",
                scanTime + readTime, imageMiB / (scanTime + readTime), oursTotal, oursCorrect, deletedCount);
    std::printf("%-34s %10.2f %10.0f %12d %9d of %d\n", "tsk_recover", tskTime,
                tskTime > 0 ? imageMiB / tskTime : 0.0, tskTotal, tskCorrect, deletedCount);
    std::printf("%-34s %10.2f %10.0f %12d %9d of %d\n", "photorec (free space, everything)", prTime,
                prTime > 0 ? imageMiB / prTime : 0.0, prTotal, prCorrect, deletedCount);
    std::printf("\nQuorvane: %zu files reported (%d carved); %d deleted files exact only through carving\n",
                sink.files.size(), carvedReported, oursCarvedOnly);
    std::printf("peak RSS: Quorvane process %ld MiB; largest child (tsk_recover/photorec) %ld MiB\n", oursRss,
                childRss);
    return 0;
}
