// Benchmark of the reader against hostile backups of about 1 MB: writes each one, then runs
// `quorvane-extract --dump` and `quorvane-extract BACKUP OUTDIR` on it in a child process and prints the
// wall time and the child's peak resident memory. The targets: within 1 s and 100 MB for every file.
//
//     quorvane-bench-hostile [FOLDER]     (FOLDER defaults to /tmp/quorvane-hostile)
//
// The files: one call-log record of 1 MB of one-letter name parts (each part used to rebuild the whole
// name); 16-byte MMS records whose one field claims 64 KB (read on into the records that follow); a
// "Memos" file of zero bytes (every 6 bytes an empty record); contacts whose photos claim 4096 x 4096
// pixels; contacts with small flat photos of 512 x 512 pixels (as costly to decode per byte); contacts whose
// photos are a PNG of 4100 x 4100 pixels inside an icon file.
#include "tools/ipdwriter/IpdWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <cstdio>

using namespace IpdFields;

namespace {

constexpr int Megabyte = 1024 * 1024;

QByteArray callNameParts() {
    QVector<IpdField> parts;
    for (int i = 0; i < Megabyte / 4; ++i)
        parts.append({quint8(Backup::CallLogField::Name), QByteArray(1, char('a' + i % 26))});
    return buildIpdFile({"Phone Call Logs"}, {{0, parts}});
}

QByteArray overlongMmsFields() {
    // Record header (13 bytes) and one field header claiming 0xFFFF bytes: 16 bytes a record.
    QByteArray file = buildIpdFile({"MMS Messages"}, {});
    const QByteArray record = QByteArray::fromHex("0000 0a000000 00 0000 00000000 ffff 69");
    for (int i = 0; i < Megabyte / 16; ++i)
        file += record;
    return file;
}

QByteArray zeroFilledMemos() {
    return buildIpdFile({"Memos"}, {}) + QByteArray(Megabyte, '\0');
}

QByteArray contactsWithPhotos(const QByteArray& photo) {
    QVector<IpdRecord> records;
    for (qint64 size = 0; size < Megabyte; size += photo.size() + 40)
        records.append({0, contactFields({text(32, "Ann"), bytes(77, photo)})});
    return buildIpdFile({"Address Book - All"}, records);
}

QByteArray iconWrapped(const QByteArray& png) {
    return QByteArray::fromHex("0000 0100 0100 00 00 00 00 0100 2000") + le(quint64(png.size()), 4) +
           le(22, 4) + png;
}

struct Figures {
    double seconds = 0;
    long peakKilobytes = 0;
    int exitCode = -1;
};

// Runs the program in a child process under /usr/bin/time, which reports the child's own wall time and
// peak resident memory.
Figures measure(const QString& program, const QStringList& arguments, const QString& report) {
    Figures figures;
    QProcess process;
    process.setProgram(QStringLiteral("/usr/bin/time"));
    process.setArguments(QStringList{"-f", "%e %M %x", "-o", report, program} + arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    process.waitForFinished(-1);
    QFile file(report);
    if (file.open(QIODevice::ReadOnly)) {
        // The last line: time puts "Command exited with non-zero status N" before it.
        const QList<QByteArray> fields = file.readAll().trimmed().split('\n').last().simplified().split(' ');
        figures.seconds = fields.value(0).toDouble();
        figures.peakKilobytes = fields.value(1).toLong();
        figures.exitCode = fields.value(2).toInt();
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = app.arguments().value(1, QStringLiteral("/tmp/quorvane-hostile"));
    QDir().mkpath(folder);
    const QString extract = QCoreApplication::applicationDirPath() + "/quorvane-extract";
    const QList<QPair<QString, QByteArray>> files{
        {"call-name-parts.ipd", callNameParts()},
        {"mms-overlong-fields.ipd", overlongMmsFields()},
        {"zero-filled-memos.ipd", zeroFilledMemos()},
        {"photos-4096.ipd", contactsWithPhotos(blankPngPicture(4096, 4096))},
        {"photos-512.ipd", contactsWithPhotos(blankPngPicture(512, 512))},
        {"photos-in-icons.ipd", contactsWithPhotos(iconWrapped(blankPngPicture(4100, 4100)))},
    };
    std::printf("%-26s %9s  %9s %10s  %9s %10s  %s\n", "file", "size", "dump s", "dump MB", "export s",
                "export MB", "exit codes");
    for (const auto& file : files) {
        const QString path = folder + "/" + file.first;
        if (!writeBytes(path, file.second)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        const QString report = folder + "/time.txt";
        const Figures dump = measure(extract, {"--dump", path}, report);
        const QString out = folder + "/export-" + file.first;
        QDir(out).removeRecursively();
        const Figures exported = measure(extract, {path, out}, report);
        // 1 is a damaged backup read in part (the zero-filled file ends inside a record).
        std::printf("%-26s %8.2fM  %9.2f %10.1f  %9.2f %10.1f  %d %d\n", qPrintable(file.first),
                    file.second.size() / double(Megabyte), dump.seconds, dump.peakKilobytes / 1024.0,
                    exported.seconds, exported.peakKilobytes / 1024.0, dump.exitCode, exported.exitCode);
    }
    return 0;
}
