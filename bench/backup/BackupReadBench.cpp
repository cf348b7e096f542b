// Benchmark of the backup reader: generates a large real-looking backup (about 200 MB, about a million
// records over the seven databases and two unknown ones), then reads it with the decoders into a counting
// receiver and prints MB/s, records/s, `cat FILE > /dev/null` MB/s on the same file, their ratio and the
// read's peak resident memory.
//
//     quorvane-bench-backup [FILE] [--reuse]     (FILE defaults to /tmp/quorvane-bench.ipd)
#include "backup/BackupRecordReceiver.h"
#include "backup/IpdReader.h"
#include "backup/PRBlackBerryBookmarkNode.h"
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryMailNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"
#include "backup/PRBlackBerryTaskNode.h"
#include "tools/ipdwriter/IpdWriter.h"
#include "tools/ipdwriter/PimFields.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

#include <sys/resource.h>
#include <time.h>

using namespace IpdFields;

namespace {

// Takes each decoded node, adds one size from it to a checksum so the decoders' output is used,
// and deletes it, which means this receiver owns every node it is handed.
class CountingReceiver : public Backup::BackupRecordReceiver {
  public:
    void callLogNode(PRBlackBerryCallNode* n) override { take(n, n->duration.size()); }
    // Adds the photo's width, so a contact whose photo was decoded into a picture counts more than
    // one without.
    void contactNode(PRBlackBerryContactNode* n) override { take(n, n->name.size() + n->photo.width()); }
    void smsNode(PRBlackBerrySMSMessageNode* n) override { take(n, n->content.size()); }
    void mmsNode(PRBlackBerryMMSMessageNode* n) override { take(n, n->contentData.size()); }
    void memoNode(PRBlackBerryNoteNode* n) override { take(n, n->content.size()); }
    void calendarNode(PRBlackBerryCalenderNode* n) override { take(n, n->subject.size()); }
    // The content size is cut to int before it is summed; the generated content files stay below
    // 400 KiB.
    void contentNode(PRBlackBerryContentNode* n) override { take(n, int(n->fileSize)); }
    void mailNode(PRBlackBerryMailNode* n) override { take(n, n->body.size()); }
    void taskNode(PRBlackBerryTaskNode* n) override { take(n, n->title.size()); }
    void bookmarkNode(PRBlackBerryBookmarkNode* n) override { take(n, n->url.size()); }
    // Counts progress calls as records, which is the records figure printed later; nodes counts
    // only those that reached a node callback.
    void progress(int) override { ++records; }
    void finished() override {}

    qint64 nodes = 0;
    qint64 records = 0;
    // Sum of the sizes passed to take.
    qint64 checksum = 0;

  private:
    template <typename Node> void take(Node* n, qint64 value) {
        ++nodes;
        checksum += value;
        // Deleted right away, so memory held by nodes does not build up over a million records and
        // the peak RSS reflects the reader alone.
        delete n;
    }
};

// Builds a string of n decimal digits, for example "50327" for n = 5, by overwriting a run of '0'
// characters in place.
QString randomDigits(QRandomGenerator& r, int n) {
    QString s(n, QChar('0'));
    for (int i = 0; i < n; ++i)
        s[i] = QChar('0' + r.bounded(10));
    return s;
}

QString randomWords(QRandomGenerator& r, int words) {
    // The last entry holds markup, so some generated text contains an escaped ampersand for the
    // decoders to handle.
    static const char* const vocabulary[] = {
        "meet", "at",  "the",   "station", "tomorrow", "ok",    "call", "me",    "later",
        "see",  "you", "soon",  "love",    "dinner",   "work",  "late", "home",  "thanks",
        "yes",  "no",  "price", "ticket",  "bus",      "train", "when", "where", "&amp;"};
    QString s;
    for (int i = 0; i < words; ++i) {
        if (i)
            s += QLatin1Char(' ');
        // The bound is the entry count of the array, so every word can be picked.
        s += QLatin1String(vocabulary[r.bounded(int(sizeof vocabulary / sizeof *vocabulary))]);
    }
    return s;
}

QByteArray randomBytes(QRandomGenerator& r, int n) {
    QByteArray out(n, '\0');
    // Fills whole 32-bit words only: for n = 10 two words are filled and the last 2 bytes stay
    // zero.
    r.fillRange(reinterpret_cast<quint32*>(out.data()), n / 4);
    return out;
}

// Writes a million records with a fixed seed, so each run produces the same file, then an end
// marker; returns false when the file cannot be opened, written or flushed.
bool generate(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Indices into the database names given to the writer below, in the same order; Unknown is the
    // last name.
    enum { Calls, Tasks, Contacts, Sms, Bookmarks, Mms, Memos, Calendar, Content, Mail, Unknown };
    IpdWriter writer(&file,
                     {"Phone Call Logs", "Tasks", "Address Book - All", "SMS Messages", "Browser Bookmarks",
                      "MMS Messages", "Memos", "Calendar - All", "Content Store", "Messages", "AutoText"});
    QRandomGenerator r(20091215);
    const QByteArray photo = pngPicture(64, 64);
    const QString greek = QString::fromUtf8("Καλημέρα, τι κάνεις; Θα τα πούμε αύριο.");
    quint64 time = 1262304000000ull;
    const int total = 1000000;
    int content = 0;
    // Stops early once the writer reports a failure, which is then returned at the end.
    for (int i = 0; i < total && writer.ok(); ++i) {
        // Timestamps only increase, by up to a minute per record.
        time += quint64(r.bounded(60000));
        // A single draw from 0 to 999 picks the record type by range: 455 falls in 450 to 699 and
        // gives a call log.
        const int pick = r.bounded(1000);
        // Shares: SMS 45%, calls 25%, calendar 11%, contacts 8%, memos 6%, MMS 2%, e-mail 1%, tasks and
        // bookmarks 1%, unknown 1%; content files
        // spread evenly through the backup.
        if (i % (total / 250) == 0 && content < 250) {
            // The content check is made before pick, so every 4000th record, at i = 0, 4000 and so
            // on up to 996000, is a content file of 100 to 400 KiB, 250 in all.
            ++content;
            writer.writeRecord(Content,
                               contentStoreFields(QStringLiteral("BlackBerry/pictures/IMG%1.jpg").arg(i),
                                                  randomBytes(r, 100 * 1024 + r.bounded(300 * 1024))));
        } else if (pick < 450) {
            // One SMS in 20 carries the Greek text in UCS-2 coding; the rest are plain words.
            const bool ucs2 = r.bounded(20) == 0;
            writer.writeRecord(Sms, smsFields(r.bounded(2), "+4477009" + randomDigits(r, 5),
                                              ucs2 ? greek : randomWords(r, 3 + r.bounded(12)), time,
                                              ucs2 ? SmsCoding::Ucs2 : SmsCoding::Default));
        } else if (pick < 700) {
            writer.writeRecord(Calls,
                               callLogFields(r.bounded(3) ? "Ann Smith" : "", "+44" + randomDigits(r, 10),
                                             quint8(r.bounded(4)), quint32(r.bounded(4000))));
        } else if (pick < 810) {
            writer.writeRecord(Calendar, calendarFields(randomWords(r, 3), randomWords(r, 6)));
        } else if (pick < 890) {
            QVector<IpdField> fields{text(32, "Smith"),
                                     text(32, "Ann"),
                                     text(33, "Acme"),
                                     text(1, "ann@example.org"),
                                     text(6, "+44" + randomDigits(r, 10)),
                                     text(8, "+44" + randomDigits(r, 10)),
                                     text(35, "1 High Street"),
                                     text(38, "London")};
            // One contact in 50 also carries the photo bytes.
            if (r.bounded(50) == 0)
                fields.append(bytes(77, photo));
            writer.writeRecord(Contacts, contactFields(fields));
        } else if (pick < 950) {
            // Memos synced from a desktop carry line-break markup.
            writer.writeRecord(Memos, memoFields(randomWords(r, 2), randomWords(r, 10) + "<br>" +
                                                                        randomWords(r, 10 + r.bounded(30))));
        } else if (pick < 970) {
            writer.writeRecord(Mms, mmsFields({"+44" + randomDigits(r, 10)}, "part.jpg",
                                              randomBytes(r, 1024 + r.bounded(2 * 1024))));
        } else if (pick < 980) {
            MessageSample mail;
            mail.from = {{"Ann Smith", "ann@example.org"}};
            mail.to = {{"", "bob@example.org"}, {"Carol", "carol@example.org"}};
            mail.subject = randomWords(r, 5);
            mail.body = randomWords(r, 20 + r.bounded(200));
            mail.sent = QDateTime::fromMSecsSinceEpoch(qint64(time), Qt::UTC);
            mail.received = mail.sent;
            writer.writeRecord(messageRecord(Mail, mail));
        } else if (pick < 985) {
            writer.writeRecord(Tasks,
                               taskFields(randomWords(r, 4), randomWords(r, 8),
                                          QDateTime::fromMSecsSinceEpoch(qint64(time), Qt::UTC), 1, 1));
        } else if (pick < 990) {
            writer.writeRecord(Bookmarks,
                               bookmarkFields(randomWords(r, 2), "http://example.org/" + randomDigits(r, 6)));
        } else {
            // Goes to the last database, whose records the reader has no decoder for.
            writer.writeRecord(Unknown, {text(1, randomWords(r, 4))});
        }
    }
    writer.writeRaw(endMarker());
    return writer.ok() && file.flush();
}

// CPU seconds of the calling thread: on a shared machine wall time measures the neighbours too.
double threadCpuSeconds() {
    timespec ts{};
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time, which covers the read since
    // scanBackupFile runs on the calling thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// User plus system CPU time of all waited-for child processes; the difference across one cat run
// gives that run's CPU.
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// Peak resident set since the last reset, from the kernel (kB).
long peakRssKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Same parsing as peakRssKb but of the current resident size, used as the baseline before reading.
long currentRssKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Called just before the reads so that the peak read afterwards reflects the reads and not the
// generation of the file.
void resetPeakRss() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool reuse = args.contains("--reuse");
    QString path = QStringLiteral("/tmp/quorvane-bench.ipd");
    // Any argument not starting with "--" is the file; when several are given the last one wins.
    for (const QString& a : args) {
        if (!a.startsWith("--"))
            path = a;
    }
    // With --reuse an existing file is read as it is; without it, or when the file is missing, the
    // file is written again.
    if (!reuse || !QFileInfo::exists(path)) {
        QElapsedTimer t;
        t.start();
        if (!generate(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("generated %s in %.1f s\n", qPrintable(path), t.elapsed() / 1000.0);
    }
    const double megabytes = QFileInfo(path).size() / 1e6;
    std::printf("file: %.1f MB\n", megabytes);

    // Warm the page cache and time cat on the same file.
    double bestCat = 1e9;
    double bestCatCpu = 1e9;
    // Four runs of cat; the first is left out of the best time, so only runs from a warm page
    // cache count.
    for (int i = 0; i < 4; ++i) {
        QElapsedTimer t;
        const double cpu = childrenCpuSeconds();
        t.start();
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start("cat", {path});
        // Waits with no timeout, so a slow disk cannot cut a run short.
        cat.waitForFinished(-1);
        if (i > 0) {
            bestCat = qMin(bestCat, t.nsecsElapsed() / 1e9);
            bestCatCpu = qMin(bestCatCpu, childrenCpuSeconds() - cpu);
        }
    }

    // Taken before the reset so that the printed increase compares the peak with memory already in
    // use.
    const long rssBefore = currentRssKb();
    resetPeakRss();
    double bestRead = 1e9;
    double bestReadCpu = 1e9;
    CountingReceiver last;
    for (int i = 0; i < 3; ++i) {
        // A fresh receiver and reader per run, so counts and any reader state start from zero each
        // time.
        CountingReceiver receiver;
        Backup::IpdReader reader;
        QElapsedTimer t;
        const double cpu = threadCpuSeconds();
        t.start();
        if (!reader.scanBackupFile(path, receiver)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        const double cpuSeconds = threadCpuSeconds() - cpu;
        std::printf("read %d: %.3f s wall, %.3f s CPU, %lld records, %lld nodes\n", i + 1, seconds,
                    cpuSeconds, receiver.records, receiver.nodes);
        bestRead = qMin(bestRead, seconds);
        bestReadCpu = qMin(bestReadCpu, cpuSeconds);
        // Keeps the last run's counts for the records/s figures; every run reads the same file, so
        // the counts match.
        last = receiver;
    }
    const long peak = peakRssKb();

    std::printf("                  %10s %12s %12s\n", "MB/s", "records/s", "cat/reader");
    // Rates use the best of three runs: for 200 MB read in 0.5 s this prints 400.0 MB/s.
    std::printf("reader (wall)     %10.1f %12.0f\n", megabytes / bestRead, last.records / bestRead);
    std::printf("reader (CPU)      %10.1f %12.0f\n", megabytes / bestReadCpu, last.records / bestReadCpu);
    // The last column is how many times longer the reader took than cat, wall and CPU alike.
    std::printf("cat (wall)        %10.1f %12s %12.1f\n", megabytes / bestCat, "", bestRead / bestCat);
    std::printf("cat (CPU)         %10.1f %12s %12.1f\n", megabytes / bestCatCpu, "",
                bestReadCpu / bestCatCpu);
    std::printf("(best of 3 reads on one core and of 3 cats from the page cache; targets: 1000000 records/s, "
                "cat/reader at most 20)\n");
    // A failed read of /proc/self/status gives -1 for either figure, which then skews the
    // difference.
    std::printf("RSS before reading: %ld kB, peak while reading: %ld kB (+%ld kB)\n", rssBefore, peak,
                peak - rssBefore);
    return 0;
}
