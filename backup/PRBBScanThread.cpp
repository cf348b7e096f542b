/*
 * Runs one backup read for each thread start and turns the reader's results into the thread's
 * signals. run() copies the request and chooses between a whole backup file and a folder of
 * database files. Each scan method builds a SignalReceiver that forwards every decoded node,
 * progress step and end to the matching signal, then hands it to a Backup::IpdReader. Afterwards
 * the thread keeps the reader's position and, for a backup file, its database table, which
 * databaseNameForId searches.
 */
#include "backup/PRBBScanThread.h"

#include "backup/BackupRecordReceiver.h"
#include "backup/IpdReader.h"

namespace {

// Turns the reader's results into the thread's signals.
class SignalReceiver : public Backup::BackupRecordReceiver {
  public:
    SignalReceiver(PRBBScanThread* thread, const PRBBScanThread::NumberWriter& writer)
        : m_thread(thread), m_writer(writer) {}

    void callLogNode(PRBlackBerryCallNode* node) override { emit m_thread->ScanCallLogFileNode(node); }
    void contactNode(PRBlackBerryContactNode* node) override { emit m_thread->ScanContactFileNode(node); }
    void smsNode(PRBlackBerrySMSMessageNode* node) override { emit m_thread->ScanSMSMessageFileNode(node); }
    void mmsNode(PRBlackBerryMMSMessageNode* node) override { emit m_thread->ScanMMSMessageFileNode(node); }
    void memoNode(PRBlackBerryNoteNode* node) override { emit m_thread->ScanNoteFileNode(node); }
    void calendarNode(PRBlackBerryCalenderNode* node) override { emit m_thread->ScanCalFileNode(node); }
    void contentNode(PRBlackBerryContentNode* node) override { emit m_thread->ScanContentDataNode(node); }
    void mailNode(PRBlackBerryMailNode* node) override { emit m_thread->ScanMailFileNode(node); }
    void taskNode(PRBlackBerryTaskNode* node) override { emit m_thread->ScanTaskFileNode(node); }
    void bookmarkNode(PRBlackBerryBookmarkNode* node) override { emit m_thread->ScanBookmarkFileNode(node); }
    void progress(int value) override { emit m_thread->singalProgress(value); }
    void finished() override { emit m_thread->signalFinish(); }
    void readEnded(const Backup::ReadOutcome& outcome) override {
        // Only an incomplete read sends a problem line; a complete one adds nothing before
        // signalFinish.
        if (!outcome.complete())
            emit m_thread->scanProblem(outcome.describe());
    }
    void fileUnreadable(const QString& path) override {
        // An unset writer is skipped; otherwise it gets 0 and the unreadable file's path.
        if (m_writer)
            m_writer(0, path);
    }

  private:
    PRBBScanThread* m_thread;
    // A reference to the thread's writer, so a receiver must not outlive the scan call that built
    // it.
    const PRBBScanThread::NumberWriter& m_writer;
};

} // namespace

PRBBScanThread::PRBBScanThread(QObject* window) : QThread(nullptr) {
    Q_UNUSED(window);
}

void PRBBScanThread::run() {
    // One stable request for the whole run, even if the window sets new values meanwhile.
    const bool folder = folderMode;
    const QString target = path;
    if (folder)
        scanDatabaseFolder(target);
    else
        scanBackupFile(target);
}

void PRBBScanThread::scanBackupFile(const QString& filePath) {
    SignalReceiver receiver(this, m_numberWriter);
    Backup::IpdReader reader;
    reader.scanBackupFile(filePath, receiver);
    // Only this scan replaces databaseTable; the other two leave the previous table in place.
    databaseTable = reader.databaseTable();
    position = reader.position();
}

void PRBBScanThread::scanDatabaseFile(const QString& filePath) {
    SignalReceiver receiver(this, m_numberWriter);
    Backup::IpdReader reader;
    reader.scanDatabaseFile(filePath, receiver);
    position = reader.position();
}

void PRBBScanThread::scanDatabaseFolder(const QString& folderPath) {
    SignalReceiver receiver(this, m_numberWriter);
    Backup::IpdReader reader;
    reader.scanDatabaseFolder(folderPath, receiver);
    position = reader.position();
}

QString PRBBScanThread::databaseNameForId(int id) const {
    for (const PRBBDatabaseEntry& entry : databaseTable) {
        if (entry.id == id)
            return entry.name;
    }
    // An empty table or an unknown id gives an empty text, e.g. id 7 against ids 1 and 2.
    return QString("");
}
