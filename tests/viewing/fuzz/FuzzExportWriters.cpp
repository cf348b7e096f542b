// libFuzzer target over the export writers: decoded records with hostile names and sizes are exported,
// once or twice, into a folder that already holds files, links and a category folder that is a link out.
// Aborts when anything lands outside the export folder, when a file that was there (or one written
// earlier) changes, when a link is made or followed, when two names are one name to FAT, exFAT or NTFS,
// when a file the writer reports is missing, or when a failed file is left behind.
#include "tests/FolderSnapshot.h"
#include "tests/viewing/OwnedRecords.h"
#include "tests/viewing/fuzz/ExportWriteInput.h"
#include "viewing/BackupExport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A record's data: a 251-byte pattern of its own, repeated (copied, not computed byte by byte, so that
// megabytes of data cost the target no time of their own).
QByteArray bytesOf(int index, quint32 size) {
    QByteArray pattern(251, '\0');
    for (int i = 0; i < pattern.size(); ++i)
        pattern[i] = char((i * 131 + index * 29) & 0xff);
    return pattern.repeated(int(size / 251 + 1)).left(int(size));
}

// A text field of a backup holds at most 65535 bytes (its length is 16-bit); raw data may be larger.
QString textOf(int index, quint32 size) {
    size = qMin<quint32>(size, 65535);
    static const QString pieces[] = {QStringLiteral("a,b;c"),
                                     QStringLiteral("\"q\""),
                                     QStringLiteral("\n"),
                                     QStringLiteral("<&>"),
                                     QString::fromUtf8("\xf0\x9f\x8d\xb7"),
                                     QString::fromUtf8("\xd7\xa9\xd7\x9c")};
    QString text;
    for (quint32 i = 0; i < size && text.size() < int(size); ++i)
        text += pieces[(i + quint32(index)) % 6];
    return text.left(int(size));
}

// Where a record's file lands when nothing is in its way: category folder and file name.
QString wouldBe(const ExportWriteRecord& record, const QString& root) {
    using namespace BackupExport;
    switch (record.category) {
    case 0:
        return root + "/Content Store/" + safeFileName(lastPathComponent(record.name));
    case 1:
        return root + "/Contact/" + safeFileName(record.name) + ".vcf";
    case 2:
        return root + "/Message/Message.txt";
    case 3:
        return root + "/MMS Message/" + safeFileName(record.name);
    case 4:
        return root + "/Note/Note.txt";
    case 5:
        return root + "/Calendar/Calendar.txt";
    default:
        return root + "/Call History/Call Histroy.txt";
    }
}

void addRecord(BackupRecords& r, int index, const ExportWriteRecord& record) {
    switch (record.category) {
    case 0: {
        auto* n = new PRBlackBerryContentNode;
        n->fileName = record.name;
        n->data = bytesOf(index, record.size);
        n->fileSize = n->data.size();
        r.contentList << n;
        break;
    }
    case 1: {
        auto* n = new PRBlackBerryContactNode;
        n->name = record.name;
        n->company = record.name;
        n->mobilePhone = n->phoneNumber = record.name;
        n->note = textOf(index, record.size);
        n->birthday = record.name;
        n->photoData = bytesOf(index, record.size % 512);
        r.contactList << n;
        break;
    }
    case 2: {
        auto* n = new PRBlackBerrySMSMessageNode;
        n->phoneNumber = record.name;
        n->content = textOf(index, record.size);
        n->messageType = index % 2 ? QStringLiteral("Incoming") : QStringLiteral("outgoing");
        r.smsList << n;
        break;
    }
    case 3: {
        auto* n = new PRBlackBerryMMSMessageNode;
        n->number = record.name;
        n->contentDataName = record.name;
        n->contentData = bytesOf(index, record.size);
        r.mmsList << n;
        break;
    }
    case 4: {
        auto* n = new PRBlackBerryNoteNode;
        n->title = record.name;
        n->content = textOf(index, record.size);
        r.noteList << n;
        break;
    }
    case 5: {
        auto* n = new PRBlackBerryCalenderNode;
        n->subject = record.name;
        n->information = textOf(index, record.size);
        r.calendarList << n;
        break;
    }
    default: {
        auto* n = new PRBlackBerryCallNode;
        n->name = record.name;
        n->phoneNumber = textOf(index, record.size % 64);
        r.callLogList << n;
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<ExportWriteRecord> plans =
        decodeExportWriteInput(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 0;
    const QString root = scratch.path() + QStringLiteral("/out/Quorvane");
    const QString outside = scratch.path() + QStringLiteral("/outside");
    QDir().mkpath(root);
    QDir().mkpath(outside);
    // What a climbing path, a followed link or a linked folder would hit.
    QFile keep(outside + QStringLiteral("/keep.txt"));
    if (keep.open(QIODevice::WriteOnly))
        keep.write("outside");
    keep.close();
    QFile beside(scratch.path() + QStringLiteral("/out/outside.txt"));
    if (beside.open(QIODevice::WriteOnly))
        beside.write("beside");
    beside.close();

    OwnedRecords owned;
    bool secondRun = false;
    for (int i = 0; i < plans.size(); ++i) {
        const ExportWriteRecord& plan = plans.at(i);
        addRecord(owned.records, i, plan);
        secondRun = secondRun || (plan.flags & ExportWriteRecord::SecondRun);
        const QString target = wouldBe(plan, root);
        const QString folder = QFileInfo(target).path();
        if (plan.flags & ExportWriteRecord::FolderLink) {
            if (!QFileInfo::exists(folder))
                QFile::link(outside, folder);
            continue;
        }
        if (QFileInfo(folder).isSymLink())
            continue;
        QDir().mkpath(folder);
        if (plan.flags & ExportWriteRecord::LinkInWay) {
            QFile::link(outside + QStringLiteral("/keep.txt"), target);
        } else if (plan.flags & ExportWriteRecord::Existing) {
            QFile old(target);
            if (old.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                old.write("existing " + target.toUtf8());
        }
    }
    const QHash<QString, QByteArray> before = folderSnapshot(scratch.path());

    QSet<QString> reported;
    for (int run = 0; run < (secondRun ? 2 : 1); ++run) {
        BackupExport::ExportWriter writer(root);
        BackupExport::exportAll(owned.records, writer);
        for (const QString& path : writer.writtenPaths()) {
            if (!path.startsWith(root + QLatin1Char('/')))
                fuzzViolation("export writing", "written outside the folder", path);
            if (reported.contains(path) || before.contains(path))
                fuzzViolation("export writing", "a path written twice", path);
            reported.insert(path);
            if (!QFileInfo::exists(path))
                fuzzViolation("export writing", "a written file is missing", path);
        }
        for (const BackupExport::WriteFailure& failure : writer.failures())
            if (!before.contains(failure.path) && !reported.contains(failure.path) &&
                QFileInfo(failure.path).isFile())
                fuzzViolation("export writing", "failed file left behind", failure.path);
    }

    const QHash<QString, QByteArray> after = folderSnapshot(scratch.path());
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath() + QLatin1Char('/');
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        if (after.value(it.key()) != it.value())
            fuzzViolation("export writing", "a file that was there changed", it.key());
    QHash<QString, QString> folded;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const QString& path = it.key();
        if (!before.contains(path)) {
            if (!QFileInfo(path).canonicalFilePath().startsWith(canonicalRoot))
                fuzzViolation("export writing", "file outside the folder", path);
            if (QFileInfo(path).isSymLink())
                fuzzViolation("export writing", "link created", path);
            if (!reported.contains(path))
                fuzzViolation("export writing", "file the writer did not report", path);
        }
        // On FAT, exFAT and NTFS two names that differ in case only are one file.
        const QString key = path.toCaseFolded();
        const auto twin = folded.constFind(key);
        if (twin != folded.constEnd() && !(before.contains(twin.value()) && before.contains(path)))
            fuzzViolation("export writing", "two names that are one on FAT", path);
        folded.insert(key, path);
    }
    return 0;
}
