// The committed demo backup: it is what the generator makes today, and reading and exporting it gives
// every category and vCards that python3-vobject parses with the fields of the nodes.
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    void exportedVCardsMatchTheNodes();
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
    QCOMPARE(out.data(), QByteArray("Content Store: 8\nContact: 30\nMessage: 18\nNote: 6\nCall History: 19\n"
                                    "Calendar: 8\nMMS Message: 3\n"));
    QCOMPARE(QDir(root.filePath("Quorvane/Contact")).entryList(QDir::Files).size(), 30);
    QCOMPARE(QDir(root.filePath("Quorvane/Content Store")).entryList(QDir::Files).size(), 8);
    // A picture sent by MMS comes back whole, not cut at its first zero byte.
    const QImage mmsPicture(root.filePath("Quorvane/MMS Message/harbour.jpg"));
    QVERIFY(!mmsPicture.isNull());
    QVERIFY(mmsPicture.width() > 100);
}

void tst_DemoBackup::exportedVCardsMatchTheNodes() {
    BackupRecordCollector collector;
    Backup::IpdReader reader;
    QVERIFY(reader.scanBackupFile(samples() + "/demo.ipd", collector));
    const QList<PRBlackBerryContactNode*>& contacts = collector.records().contactList;
    QCOMPARE(contacts.size(), 30);
    QTemporaryDir root;
    const QString folder = BackupExport::exportFolderFor(root.path());
    BackupExport::ExportWriter writer(folder);
    BackupExport::writeContactCards(contacts, writer);
    QCOMPARE(writer.failures().size(), 0);

    QJsonArray expected;
    int photos = 0;
    for (const PRBlackBerryContactNode* c : contacts) {
        QJsonObject o{{"file", folder + "/Contact/" + BackupExport::safeFileName(c->name) + ".vcf"},
                      {"fn", c->name},
                      {"org", c->company},
                      {"email", c->email},
                      {"home", c->homePhone},
                      {"work", c->workPhone},
                      {"cell", c->mobilePhone},
                      {"url", c->homePage}};
        o.insert("photo", c->photo.isNull() ? QJsonValue() : QJsonArray{c->photo.width(), c->photo.height()});
        photos += c->photo.isNull() ? 0 : 1;
        expected.append(o);
    }
    QVERIFY(photos > 20);
    QFile json(root.filePath("expected.json"));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(expected).toJson());
    json.close();
    QProcess python;
    python.start("/usr/bin/python3", {QStringLiteral(QUORVANE_VCARD_CHECK), json.fileName()});
    QVERIFY(python.waitForFinished(60000));
    const QByteArray output = python.readAllStandardOutput() + python.readAllStandardError();
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, output.constData());
}

QTEST_GUILESS_MAIN(tst_DemoBackup)
#include "tst_DemoBackup.moc"
