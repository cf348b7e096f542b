// Writes the seeds of the export fuzz target: the names and folders that broke exports before (a second
// export over the first, climbing and refused names, names that differ in case only, links in the way,
// a category folder that is a link, names like the listings', fields of the largest sizes).
#include "tests/viewing/fuzz/ExportWriteInput.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool writeSeed(const QDir& dir, const char* name, const QList<ExportWriteRecord>& records) {
    QFile out(dir.filePath(QString::fromLatin1(name)));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(encodeExportWriteInput(records)) >= 0 && out.flush();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-fuzz-export-seeds OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 2;
    }
    using R = ExportWriteRecord;
    bool ok = true;
    ok &= writeSeed(out, "second-export",
                    {{0, R::SecondRun, 30, "/store/a.jpg"},
                     {1, 0, 10, "Ann"},
                     {2, 0, 12, "+1555"},
                     {3, 0, 5, "part.txt"},
                     {4, 0, 7, "Memo"},
                     {5, 0, 3, "Dentist"},
                     {6, 0, 2, "Bob"}});
    ok &= writeSeed(out, "case-twins",
                    {{0, 0, 3, "Photo.jpg"},
                     {0, 0, 4, "PHOTO.JPG"},
                     {0, 0, 5, "photo.jpg"},
                     {1, 0, 1, "ann"},
                     {1, 0, 1, "ANN"},
                     {3, 0, 1, "x"},
                     {3, 0, 1, "X"}});
    ok &= writeSeed(out, "climbing",
                    {{0, 0, 5, "../../../outside.txt"},
                     {3, 0, 6, "..\\..\\outside.txt"},
                     {1, 0, 1, "../.."},
                     {3, 0, 7, "/etc/passwd"},
                     {0, 0, 1, ".."},
                     {3, 0, 1, "."},
                     {1, 0, 1, ""}});
    ok &= writeSeed(out, "refused",
                    {{3, 0, 2, "q?<>|*\".txt"},
                     {3, 0, 2, "q_______.txt"},
                     {0, 0, 2, QString(300, QChar(0xE9))},
                     {1, 0, 0, QString::fromUtf8("\xf0\x9f\x98\x80").repeated(60)},
                     {3, 0, 1, "name. . "},
                     {3, 0, 1, "line\nbreak"}});
    ok &= writeSeed(out, "links-in-the-way",
                    {{0, R::LinkInWay, 9, "a.jpg"},
                     {3, R::LinkInWay, 9, "MMS Message.txt"},
                     {1, R::FolderLink, 9, "Zoe"},
                     {0, R::Existing, 9, "b.jpg"},
                     {2, R::Existing, 9, "x"}});
    ok &= writeSeed(out, "listing-names",
                    {{3, 0, 4, "MMS Message.txt"},
                     {3, 0, 4, "MMS.csv"},
                     {3, 0, 4, "mms.CSV"},
                     {1, 0, 4, "All contacts"},
                     {1, 0, 4, "Contacts.csv"},
                     {0, R::Large, 300, "big.bin"}});
    // A 3 MB text once took the target past its time limit; a text field holds 64 KB at most.
    ok &= writeSeed(out, "large-fields",
                    {{1, quint8(R::Large | R::SecondRun), 47031 * 64, "Big note"},
                     {3, R::Large, 65535 * 64, "big.mov"},
                     {2, R::Large, 2000 * 64, "+1555"}});
    return ok ? 0 : 1;
}
