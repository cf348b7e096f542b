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

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
};

void tst_DemoBackup::committedFilesAreGenerated() {
    const QList<DatabaseRecords> databases = DemoHandset::databases();
    QCOMPARE(readAll(samples() + "/demo.ipd"), wholeIpdFile(databases));
    QTemporaryDir root;
    QVERIFY(writeZipArchive(root.filePath("demo.bbb"), bbbEntries(databases, BbbShape::UidFiles)));
    QCOMPARE(readAll(samples() + "/demo.bbb"), readAll(root.filePath("demo.bbb")));
}

void tst_DemoBackup::extractWritesEveryCategory() {
    QTemporaryDir root;
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(runExtract({samples() + "/demo.bbb", root.path()}, out, err), 0);
    QCOMPARE(out.data(), QByteArray("Content Store: 8\nContact: 30\nMessage: 20\nNote: 6\nCall History: 19\n"
                                    "Calendar: 8\nMMS Message: 3\n"));
    // A card per contact and one with all of them.
    QCOMPARE(QDir(root.filePath("Quorvane/Contact")).entryList({"*.vcf"}, QDir::Files).size(), 31);
    for (const char* file : {"Contact/All contacts.vcf", "Contact/Contacts.csv", "Message/Messages.csv",
                             "Message/Messages.xml", "Call History/Calls.csv", "Calendar/Calendar.csv",
                             "Calendar/Calendar.ics", "Note/Notes.csv", "MMS Message/MMS.csv"})
        QVERIFY2(QFileInfo(root.filePath("Quorvane/") + file).size() > 0, file);
    QCOMPARE(QDir(root.filePath("Quorvane/Content Store")).entryList(QDir::Files).size(), 8);
    // A picture sent by MMS comes back whole, not cut at its first zero byte.
    const QImage mmsPicture(root.filePath("Quorvane/MMS Message/harbour.jpg"));
    QVERIFY(!mmsPicture.isNull());
    QVERIFY(mmsPicture.width() > 100);
}

void tst_DemoBackup::exportedFilesMatchTheNodes() {
    BackupRecordCollector collector;
    Backup::IpdReader reader;
    QVERIFY(reader.scanBackupFile(samples() + "/demo.ipd", collector));
    const BackupRecords& records = collector.records();
    QCOMPARE(records.contactList.size(), 30);
    int photos = 0;
    for (const PRBlackBerryContactNode* c : records.contactList)
        photos += c->photoData.isEmpty() ? 0 : 1;
    QVERIFY(photos > 20);
    QTemporaryDir root;
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(runExtract({samples() + "/demo.ipd", root.path()}, out, err), 0);
    const QString findings = exportRoundTripFindings(records, root.filePath("Quorvane"));
    QVERIFY2(findings.isEmpty(), qPrintable(findings));
}

QTEST_GUILESS_MAIN(tst_DemoBackup)
#include "tst_DemoBackup.moc"
