// Writes the seeds of the card-writing fuzz target: the names and sizes that broke recovery
// before (case twins, "..", climbing paths, a chunk and a byte, a second run over old files).
#include "tests/card/fuzz/CardWriteInput.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// The && chain stops at the first failing step, so a seed reports success only when the file was
// opened, written and flushed.
bool writeSeed(const QDir& dir, const char* name, const QList<CardWriteFile>& files) {
    QFile out(dir.filePath(QString::fromLatin1(name)));
    // Truncate makes a rerun replace a seed instead of appending to it.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(encodeCardWriteInput(files)) >= 0 && out.flush();
}

} // namespace

// Takes one argument, the output folder. It exits with 2 on misuse or when the folder cannot be
// made, and with 1 if any seed failed to write.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-fuzz-card-seeds OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 2;
    }
    using F = CardWriteFile;
    // &= keeps going after a failed seed, so every seed is still attempted and a single failure
    // still turns the exit code to 1.
    bool ok = true;
    // The same name in several cases, with a trailing dot on the last. All must end up as separate
    // files.
    ok &= writeSeed(out, "case-twins",
                    {{0, 300, "/DCIM/Photo.jpg"},
                     {0, 20, "/DCIM/PHOTO.JPG"},
                     {0, 1, "/dcim/photo.jpg"},
                     {0, 7, "/DCIM/photo.jpg."}});
    // Names that are dots, an empty name, and a trailing slash, beside a real file named unnamed
    // that those must not collide with.
    ok &= writeSeed(out, "dot-names",
                    {{0, 10, "/DCIM/.."},
                     {0, 11, "/DCIM/."},
                     {0, 12, "/.."},
                     {0, 13, "/DCIM/"},
                     {0, 14, ""},
                     {0, 15, "/DCIM/unnamed"}});
    // Paths that climb out with slashes or backslashes, a drive prefix, and ".." in the middle of
    // a path.
    ok &= writeSeed(out, "climbing",
                    {{0, 5, "/../../../outside.jpg"},
                     {0, 6, "..\\..\\outside.jpg"},
                     {0, 7, "C:\\Windows\\x.dll"},
                     {0, 8, "/a/../../b/./c.jpg"}});
    // With Large, sizes count in units of 16: 32768 gives 524288 bytes, exactly one chunk, and
    // 32769 gives 524304, one chunk and 16 bytes. The repeated name forces numbering. 40000 gives
    // 640000 bytes, so reads past 320000 fail.
    ok &= writeSeed(out, "chunks",
                    {{F::Large, 32768, "/big.mov"},
                     {F::Large, 32769, "/big.mov"},
                     {quint8(F::Large | F::FailReadHalf), 40000, "/cut.mov"}});
    // Existing entries are created before the run. The "/DCIM" entry meets a folder that is
    // already there, and "/DCIM/A.JPG" is a case twin of an existing file.
    ok &= writeSeed(out, "second-run",
                    {{F::Existing, 50, "/DCIM/a.jpg"},
                     {0, 60, "/DCIM/A.JPG"},
                     {F::Existing, 70, "/DCIM"},
                     {0, 80, "/DCIM/b.jpg"}});
    // A refused open; reads that fail on sizes 2 and 1, where every read crosses half; and a
    // reader claiming 4096 bytes more than it gave.
    ok &= writeSeed(out, "failures",
                    {{F::FailOpen, 90, "/x.jpg"},
                     {F::FailReadHalf, 2, "/y.jpg"},
                     {F::FailReadHalf, 1, "/z.jpg"},
                     {F::ClaimsMore, 1000, "/w.jpg"}});
    // The é name is 600 bytes of UTF-8. The encoder keeps 255 bytes, so the last é is split.
    ok &= writeSeed(out, "refused-characters",
                    {{0, 3, "/q?<>|*\".txt"}, {0, 4, "/q_______.txt"}, {0, 5, QString(300, QChar(0x00E9))}});
    // Exits with 0 only when every seed was written.
    return ok ? 0 : 1;
}
