// quorvane-recover: lists card partitions as the program lists them, or scans a partition, disk
// image or device and writes every file found under OUTDIR/Quorvane, printing one line per file
// (path, size, status, where it went). Exit code: 0 done, 1 partly done (damaged or unwritten
// files, a failed walk of the file system), 2 nothing done.
#include "card/CardRecovery.h"
#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanFileNode.h"
#include "recovery/RecoveryLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <vector>

using namespace recovery;

namespace {

int failWith(const QString& reason) {
    std::fprintf(stderr, "quorvane-recover: %s\n", reason.toLocal8Bit().constData());
    return 2;
}

QString sizeText(uint64_t n) {
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (n < 1024)
        return QString("%1 bytes").arg(n);
    double v = double(n) / 1024;
    int u = 0;
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    return QString::asprintf("%.2f %s", v, units[u]);
}

QString fileSystemName(uint32_t code) {
    switch (code) {
    case kFsFat16:
        return "FAT16 (MS-DOS)";
    case kFsNtfs:
        return "NTFS ";
    case kFsFat32:
        return "FAT32 (MS-DOS)";
    case kFsExfat:
        return "EXFAT";
    case kFsUnknown:
        return "UnKnown";
    case kFsUnallocated:
        return "UnAllocate";
    default:
        return QString();
    }
}

// The same tests as the program's partition page: kind, in-use flag, file system, length.
bool listedByProgram(IDiskPartition* p, PartitionInfo* info) {
    *info = PartitionInfo{};
    p->GetInfo(info);
    const int kind = p->GetKind();
    return (kind == kKindRemovable || kind == kKindImage) && !info->inUse &&
           info->fileSystem != kFsUnallocated && info->fileSystem != 1 && info->sectorCount > 0;
}

int listPartitions(RecoveryLib& lib) {
    IDiskPartition* table[kPartitionTableSize] = {};
    int count = 0;
    lib.GetPartitionList(table, &count);
    int shown = 0;
    for (int i = 0; i < kPartitionTableSize && table[i]; ++i) {
        PartitionInfo info;
        if (!listedByProgram(table[i], &info))
            continue;
        uint64_t size = 0;
        table[i]->GetSize(&size);
        QString name = QString::fromUtf16(info.label);
        if (name.isEmpty())
            name = "Untitled";
        auto* ours = dynamic_cast<EnginePartition*>(table[i]);
        const QString where = ours ? QString::fromStdString(ours->description().path) : QString();
        std::printf("%d\t%s\t%s\t%s\t%s\n", i, name.toLocal8Bit().constData(),
                    sizeText(size).toLocal8Bit().constData(),
                    fileSystemName(info.fileSystem).toLocal8Bit().constData(),
                    where.toLocal8Bit().constData());
        ++shown;
    }
    if (shown == 0)
        std::printf("No partition to offer.\n");
    return 0;
}

class CollectingSink final : public INotifySink {
  public:
    int Notify(int event, int arg1, int, int, int, IFoundFile* file) override {
        if (event == kNotifyProgress && arg1 != m_lastPercent) {
            m_lastPercent = arg1;
            std::fprintf(stderr, "\r%3d%%  %zu files", arg1, files.size());
        } else if (event == kNotifyFoundFile && file) {
            files.push_back(file);
        }
        return 0;
    }
    std::vector<IFoundFile*> files;

  private:
    int m_lastPercent = -1;
};

QString reportedPath(IFoundFile* file) {
    char16_t buffer[520] = {};
    uint32_t length = 520;
    if (file->GetPath(buffer, &length) != 0)
        return QString();
    return QString::fromUtf16(buffer, int(length));
}

// Copies one file through the engine's reader in chunks, as the window does.
bool writeFile(IDiskScanner* scanner, IFoundFile* file, const QString& target) {
    IFileReader* reader = nullptr;
    if (scanner->OpenFile(file, &reader) != 0 || !reader)
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::vector<char> buffer(524288);
    const uint64_t size = file->GetSize();
    uint64_t offset = 0;
    while (offset < size) {
        const uint32_t want = uint32_t(std::min<uint64_t>(buffer.size(), size - offset));
        uint32_t got = 0;
        if (reader->Read(buffer.data(), want, offset, &got) != 0 || got == 0)
            break;
        if (out.write(buffer.data(), got) != qint64(got))
            return false;
        offset += got;
    }
    return offset == size;
}

// A second file reported under the same path gets " (2)", " (3)"... before its extension.
QString uniqueTarget(const QString& target, QSet<QString>* used) {
    QString candidate = target;
    const QFileInfo info(target);
    for (int n = 2; used->contains(candidate); ++n) {
        const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
        candidate = info.path() + "/" + info.completeBaseName() + QString(" (%1)").arg(n) + suffix;
    }
    used->insert(candidate);
    return candidate;
}

int scanAndRecover(RecoveryLib& lib, const QString& input, const QString& outDir, const QStringList& types) {
    // A device the listing knows is scanned as listed; anything else is opened as an image.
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
    if (chosen.empty()) {
        int before = 0;
        lib.GetPartitionList(table, &before);
        int added = 0;
        if (lib.AddDiskImage(input.toUtf8().constData(), &added) != 0)
            return failWith(QString::fromStdString(lib.lastError()));
        lib.GetPartitionList(table, nullptr);
        for (int i = before; i < before + added && table[i]; ++i)
            chosen.push_back(table[i]);
    }
    const QString root = outDir + "/Quorvane";
    if (!QDir().mkpath(root))
        return failWith("cannot create " + root);
    int written = 0;
    int failed = 0;
    int damaged = 0;
    bool walkFailed = false;
    QSet<QString> used;
    for (size_t k = 0; k < chosen.size(); ++k) {
        IDiskScanner* scanner = nullptr;
        if (lib.OpenScan(chosen[k], kOpenScanDefault, nullptr, &scanner) != 0 || !scanner)
            return failWith(QString::fromStdString(lib.lastError()));
        scanner->Prepare();
        IScanParam* param = nullptr;
        scanner->GetScanParam(&param);
        for (const QString& type : types)
            param->AddFileType(type.toLocal8Bit().constData());
        param->SetScanMode(2);
        CollectingSink sink;
        const bool scanned = scanner->Scan(&sink) == 0;
        std::fprintf(stderr, "\n");
        // A walk of the file system failed part way: what was found is still written.
        if (!scanned) {
            walkFailed = true;
            std::fprintf(stderr, "quorvane-recover: %s\n", lib.lastError().c_str());
        }
        // Several partitions of one image each get a folder, so their files cannot collide.
        const QString base = chosen.size() > 1 ? root + QString("/Partition %1").arg(k + 1) : root;
        for (IFoundFile* file : sink.files) {
            const QString path = reportedPath(file);
            // The same confinement as the window's recovery: nothing lands outside base.
            const QString flat = base + QLatin1Char('/') + SafeRecoveryName(QFileInfo(path).fileName());
            // Damaged bytes are written, but never under the plain original name.
            const int status = file->GetStatus();
            auto marked = [&](const QString& p) { return status == kFileDamaged ? DamagedFileName(p) : p; };
            QString target = ConfinedRecoveryPath(base, path);
            target = uniqueTarget(marked(target == base ? flat : target), &used);
            if (!QDir().mkpath(QFileInfo(target).path()))
                target = uniqueTarget(marked(flat), &used);
            if (writeFile(scanner, file, target)) {
                ++written;
                damaged += status == kFileDamaged ? 1 : 0;
                // One line per file: the reported path, size, status and where it was written.
                std::printf("%s\t%llu\t%s\t%s\n", path.toLocal8Bit().constData(),
                            (unsigned long long)file->GetSize(),
                            FoundFileStatusText(status).toLower().toLocal8Bit().constData(),
                            QDir(root).relativeFilePath(target).toLocal8Bit().constData());
            } else {
                ++failed;
                std::fprintf(stderr, "could not write %s\n", target.toLocal8Bit().constData());
            }
        }
    }
    std::fprintf(stderr, "%d files written to %s%s%s\n", written, root.toLocal8Bit().constData(),
                 damaged ? qPrintable(QString(", %1 damaged").arg(damaged)) : "",
                 failed ? qPrintable(QString(", %1 failed").arg(failed)) : "");
    // 0: everything found was written and checks out or has no checks; 1: partly done (damaged
    // files, failed writes, a failed walk).
    return damaged || failed || walkFailed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    RecoveryLib lib;
    if (args.size() == 1 && args[0] == "--list")
        return listPartitions(lib);
    QStringList positional;
    QStringList types;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--types" && i + 1 < args.size())
            types = args[++i].split(',', Qt::SkipEmptyParts);
        else if (args[i].startsWith("--types="))
            types = args[i].mid(8).split(',', Qt::SkipEmptyParts);
        else if (args[i].startsWith("--"))
            return failWith("unknown option " + args[i]);
        else
            positional.append(args[i]);
    }
    if (positional.size() != 2)
        return failWith("usage: quorvane-recover --list | IMAGE_OR_DEVICE OUTDIR [--types jpg,png,...]");
    return scanAndRecover(lib, positional[0], positional[1], types);
}
