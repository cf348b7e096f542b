// Construction, destruction, the page rule and the loading of the recovery engine library.
#include "app/Quorvane.h"

#include "backup/PRBBScanThread.h"
#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanThread.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLibrary>
#include <QTimer>

Quorvane::Quorvane(QWidget* parent) : QMainWindow(parent) {
    ui.setupUi(this);
    initDll();
    bbScanThread = new PRBBScanThread(this);
    updateTimer = new QTimer(this);
    connect(updateTimer, &QTimer::timeout, this, &Quorvane::TimerUpdate);
    quickScanThread = new ZDQuickScanThread();
    callLogList = new QList<PRBlackBerryCallNode*>();
    contactList = new QList<PRBlackBerryContactNode*>();
    smsList = new QList<PRBlackBerrySMSMessageNode*>();
    mmsList = new QList<PRBlackBerryMMSMessageNode*>();
    noteList = new QList<PRBlackBerryNoteNode*>();
    calendarList = new QList<PRBlackBerryCalenderNode*>();
    contentList = new QList<PRBlackBerryContentNode*>();
    partitionList = new QList<DiskPartitionNode*>();
    imageFileList = new QList<ZDQuickScanFileNode*>();
    videoFileList = new QList<ZDQuickScanFileNode*>();
    audioFileList = new QList<ZDQuickScanFileNode*>();
    documentFileList = new QList<ZDQuickScanFileNode*>();
    otherFileList = new QList<ZDQuickScanFileNode*>();
    setFixedSize(849, 452);
    setWindowTitle("Quorvane");
    setWindowIcon(QIcon(":/Quorvane/Skin/smallog.png"));
}

Quorvane::~Quorvane() {
    // Workers outlive nothing they use: ask the card scan to stop, then wait for both.
    quickScanThread->stop = true;
    quickScanThread->wait();
    bbScanThread->wait();
    delete quickScanThread;
    delete bbScanThread;
}

void Quorvane::initDll() {
    const QString path = QCoreApplication::applicationDirPath() + "/libZDDataRecoveryLib.so";
    QLibrary library(path);
    auto entry = reinterpret_cast<RecoveryLibEntry>(library.resolve(QUORVANE_RECOVERY_ENTRY_NAME));
    if (!entry)
        return;
    IRecoveryLib* lib = nullptr;
    entry(&lib);
    if (!lib)
        return;
    m_recoveryLib = lib;
    int count = 0;
    m_recoveryLib->GetPartitionList(m_partitionTable, &count);
    m_partitionTable[kPartitionTableSize - 1] = nullptr;
}

void Quorvane::centreWindow() {
    const QRect desktop = QApplication::desktop()->geometry();
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
}

void Quorvane::ClickHomeAction() {}
void Quorvane::ClickdiskHomeAction() {}
