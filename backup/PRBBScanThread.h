// The backup worker: reads one backup per run and reports every decoded record by signal.
//
// Use: set path and folderMode, then start(). Each node signal carries a new node that the receiver
// owns from then on; after each record of the seven databases comes singalProgress, and at the end of a
// run signalFinish (not when a whole IPD file cannot be opened). The window reaches its diagnostic
// writer through setNumberWriter, e.g.
//     bbScanThread->setNumberWriter([this](int n, const QString& text) { writeNumber(n, text); });
// which is called on the worker thread, so the writer must touch no widget.
#pragma once

#include "backup/PRBBDatabaseEntry.h"

#include <QList>
#include <QString>
#include <QThread>

#include <functional>

class PRBlackBerryCallNode;
class PRBlackBerryContactNode;
class PRBlackBerrySMSMessageNode;
class PRBlackBerryMMSMessageNode;
class PRBlackBerryNoteNode;
class PRBlackBerryCalenderNode;
class PRBlackBerryContentNode;
class PRBlackBerryMailNode;
class PRBlackBerryTaskNode;
class PRBlackBerryBookmarkNode;

class PRBBScanThread : public QThread {
    Q_OBJECT
  public:
    using NumberWriter = std::function<void(int number, const QString& text)>;

    // The window is handed over for reference only; the thread takes no Qt parent.
    explicit PRBBScanThread(QObject* window = nullptr);

    bool folderMode = false;
    qint64 position = 0;
    QString path = QString("");
    QList<PRBBDatabaseEntry> databaseTable;

    // Set before start(); called from the worker thread.
    void setNumberWriter(NumberWriter writer) { m_numberWriter = std::move(writer); }

    // The reads run() chooses from; callable directly (on the calling thread) as well.
    void scanBackupFile(const QString& filePath);
    void scanDatabaseFile(const QString& filePath);
    void scanDatabaseFolder(const QString& folderPath);
    QString databaseNameForId(int id) const;

  signals:
    void singalProgress(int value);
    void signalFinish();
    void ScanCallLogFileNode(PRBlackBerryCallNode* node);
    void ScanContactFileNode(PRBlackBerryContactNode* node);
    void ScanSMSMessageFileNode(PRBlackBerrySMSMessageNode* node);
    void ScanMMSMessageFileNode(PRBlackBerryMMSMessageNode* node);
    void ScanNoteFileNode(PRBlackBerryNoteNode* node);
    void ScanCalFileNode(PRBlackBerryCalenderNode* node);
    void ScanContentDataNode(PRBlackBerryContentNode* node);
    void CalllogScanFinish();
    // Before signalFinish (or alone, when the file cannot be opened): one line saying where the backup
    // stopped making sense and how many records were read, or that the file is no backup.
    void scanProblem(const QString& line);
    // Records of the mail (e-mail, PIN and saved e-mail), task and bookmark databases.
    void ScanMailFileNode(PRBlackBerryMailNode* node);
    void ScanTaskFileNode(PRBlackBerryTaskNode* node);
    void ScanBookmarkFileNode(PRBlackBerryBookmarkNode* node);

  protected:
    void run() override;

  private:
    NumberWriter m_numberWriter;
};
