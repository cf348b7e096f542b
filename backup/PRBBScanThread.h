// The backup worker: reads one backup per run and reports every decoded record by signal.
#pragma once

#include <QThread>
#include <QString>

class PRBlackBerryCallNode;
class PRBlackBerryContactNode;
class PRBlackBerrySMSMessageNode;
class PRBlackBerryMMSMessageNode;
class PRBlackBerryNoteNode;
class PRBlackBerryCalenderNode;
class PRBlackBerryContentNode;

class PRBBScanThread : public QThread {
    Q_OBJECT
public:
    // The window is handed over for reference only; the thread takes no Qt parent.
    explicit PRBBScanThread(QObject* window = nullptr);

    bool folderMode = false;
    qint64 position = 0;
    QString path = QString("");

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

protected:
    void run() override;
};
