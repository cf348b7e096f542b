// The committed demo backup: it is what the generator makes today, and reading and exporting it gives
// every category, and files that real readers of their formats read back with every field of the nodes.
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ExportRoundTrip.h"
#include "backup/IpdReader.h"
#include "tools/demo/DemoHandset.h"
#include "tools/extract/ExtractModes.h"
#include "viewing/BackupExport.h"
#include "viewing/BackupRecordCollector.h"
#include "viewing/PimExport.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing sample fails the comparison
// instead of aborting.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample folder comes from the QUORVANE_SAMPLES macro set at build time.
QString samples() {
    return QStringLiteral(QUORVANE_SAMPLES);
}

} // namespace

class tst_DemoBackup : public QObject {
    Q_OBJECT
  private slots:
    void committedFilesAreGenerated();
    void extractWritesEveryCategory();
    void exportedFilesMatchTheNodes();
    void exportedMailParsesWithTheNodesFields();
};

// The committed demo.ipd must equal, byte for byte, what wholeIpdFile makes from
// DemoHandset::databases(). demo.bbb must equal a zip freshly written in the UidFiles shape. A
// change to the generator therefore needs both samples rewritten.
void tst_DemoBackup::committedFilesAreGenerated() {
    const QList<DatabaseRecords> databases = DemoHandset::databases();
    QCOMPARE(readAll(samples() + "/demo.ipd"), wholeIpdFile(databases));
    QTemporaryDir root;
    QVERIFY(writeZipArchive(root.filePath("demo.bbb"), bbbEntries(databases, BbbShape::UidFiles)));
    QCOMPARE(readAll(samples() + "/demo.bbb"), readAll(root.filePath("demo.bbb")));
}

// runExtract takes the backup path and an output folder, returns 0 on success, and prints one
// count line per category to out in a fixed order.
void tst_DemoBackup::extractWritesEveryCategory() {
    QTemporaryDir root;
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(runExtract({samples() + "/demo.bbb", root.path()}, out, err), 0);
    QCOMPARE(out.data(), QByteArray("Content Store: 8\nContact: 30\nMessage: 20\nNote: 6\nCall History: 19\n"
                                    "Calendar: 8\nMMS Message: 3\nMail: 7\nTasks: 3\nBookmarks: 3\n"));
    // One message file per e-mail, PIN and saved e-mail, beside the mail table.
    QCOMPARE(QDir(root.filePath("Quorvane/Mail")).entryList(QDir::Files).size(), 7 + 1);
    // A card per contact and one with all of them.
    QCOMPARE(QDir(root.filePath("Quorvane/Contact")).entryList({"*.vcf"}, QDir::Files).size(), 31);
    // Each listed export must exist and be non-empty. QVERIFY2 names the file that fails.
    for (const char* file : {"Contact/All contacts.vcf", "Contact/Contacts.csv", "Message/Messages.csv",
                             "Message/Messages.xml", "Call History/Calls.csv", "Calendar/Calendar.csv",
                             "Calendar/Calendar.ics", "Note/Notes.csv", "MMS Message/MMS.csv"})
        QVERIFY2(QFileInfo(root.filePath("Quorvane/") + file).size() > 0, file);
    // The eight files match "Content Store: 8" in the summary above.
    QCOMPARE(QDir(root.filePath("Quorvane/Content Store")).entryList(QDir::Files).size(), 8);
    // A picture sent by MMS comes back whole, not cut at its first zero byte.
    const QImage mmsPicture(root.filePath("Quorvane/MMS Message/harbour.jpg"));
    QVERIFY(!mmsPicture.isNull());
    QVERIFY(mmsPicture.width() > 100);
}

// demo.ipd is read through IpdReader into the collector, and the node counts are checked. The same
// file is then extracted, and exportRoundTripFindings compares the exported files with the nodes.
// An empty findings text means every field matched; otherwise it is printed as the failure
// message.
void tst_DemoBackup::exportedFilesMatchTheNodes() {
    BackupRecordCollector collector;
    Backup::IpdReader reader;
    QVERIFY(reader.scanBackupFile(samples() + "/demo.ipd", collector));
    const BackupRecords& records = collector.records();
    QCOMPARE(records.contactList.size(), 30);
    int photos = 0;
    for (const PRBlackBerryContactNode* c : records.contactList)
        photos += c->photoData.isEmpty() ? 0 : 1;
    // More than 20 of the 30 contacts must carry photo bytes, so the photo export is exercised
    // widely.
    QVERIFY(photos > 20);
    QTemporaryDir root;
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(runExtract({samples() + "/demo.ipd", root.path()}, out, err), 0);
    const QString findings = exportRoundTripFindings(records, root.filePath("Quorvane"));
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
}

// Every exported message read back by Python's email package: From, To, Subject, Date and body as the node
// holds them.
void tst_DemoBackup::exportedMailParsesWithTheNodesFields() {
    BackupRecordCollector collector;
    Backup::IpdReader reader;
    QVERIFY(reader.scanBackupFile(samples() + "/demo.ipd", collector));
    const QList<PRBlackBerryMailNode*>& mail = collector.records().mailList;
    QCOMPARE(mail.size(), 7);
    QTemporaryDir root;
    const QString folder = BackupExport::exportFolderFor(root.path());
    // exportAll reports how many files failed, and none may fail.
    QCOMPARE(BackupExport::exportAll(collector.records(), folder).failed, 0);

    // For each entry, keeps the text inside the last '<' and drops the closing character: for "Ann
    // <a@b>", open is 4, and mid(5, 9 - 4 - 2) gives "a@b". An entry without '<' is kept whole.
    const auto addresses = [](const QStringList& entries) {
        QJsonArray out;
        for (const QString& entry : entries) {
            const int open = entry.lastIndexOf('<');
            out.append(open < 0 ? entry : entry.mid(open + 1, entry.size() - open - 2));
        }
        return out;
    };
    // An empty text becomes JSON null rather than an empty string.
    const auto orNull = [](const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); };
    QJsonArray expected;
    int html = 0;
    for (const PRBlackBerryMailNode* m : mail) {
        expected.append(QJsonObject{{"file", folder + "/Mail/" + PimExport::emlFileName(*m)},
                                    {"from", orNull(PimExport::addressText(m->from))},
                                    {"to", orNull(PimExport::addressText(m->to))},
                                    {"cc", orNull(PimExport::addressText(m->cc))},
                                    {"subject", m->subject},
                                    {"date", orNull(m->dateText)},
                                    {"plain", orNull(m->body)},
                                    {"html", orNull(m->htmlBody)},
                                    {"fromAddresses", addresses(m->from)},
                                    {"toAddresses", addresses(m->to)}});
        html += m->htmlBody.isEmpty() ? 0 : 1;
    }
    // Exactly one of the seven mails has an HTML body, so the HTML part is checked once.
    QCOMPARE(html, 1);
    QFile json(root.filePath("expected.json"));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(QJsonObject{{"mail", expected}}).toJson());
    json.close();
    QProcess python;
    // Runs python3 from /usr/bin with the QUORVANE_PIM_CHECK script and the JSON file. It waits up
    // to 60 seconds; a timeout fails the test. Standard output and error become the failure
    // message.
    python.start("/usr/bin/python3", {QStringLiteral(QUORVANE_PIM_CHECK), json.fileName()});
    QVERIFY(python.waitForFinished(60000));
    const QByteArray output = python.readAllStandardOutput() + python.readAllStandardError();
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, output.constData());
}

QTEST_GUILESS_MAIN(tst_DemoBackup)
#include "tst_DemoBackup.moc"
