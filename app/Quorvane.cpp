// Construction, destruction, the page rule and the loading of the recovery engine library.
#include "app/Quorvane.h"

#include "app/TableSetup.h"
#include "backup/PRBBScanThread.h"
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"
#include "card/CardRecoveryThread.h"
#include "card/DiskPartitionNode.h"
#include "card/RecoveryInterfaces.h"
#include "card/ZDQuickScanFileNode.h"
#include "card/ZDQuickScanThread.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLibrary>
#include <QTimer>

namespace {

template <typename Record> void deleteWithRecords(QList<Record*>*& list) {
    if (!list)
        return;
    qDeleteAll(*list);
    delete list;
    list = nullptr;
}

} // namespace

Quorvane::Quorvane(QWidget* parent) : QMainWindow(parent) {
    ui.setupUi(this);
    initDll();

    connect(ui.SelectButton, &QPushButton::clicked, this, &Quorvane::SelectBlackBerryAction);
    connect(ui.cardButton, &QPushButton::clicked, this, &Quorvane::ScanBlackBerryCardAction);
    connect(ui.scanDiskButton, &QPushButton::clicked, this, &Quorvane::ScanBlackBerryMemoryCardAction);
    connect(ui.HomeButton, &QPushButton::clicked, this, &Quorvane::ClickHomeAction);
    connect(ui.SaveButton, &QPushButton::clicked, this, &Quorvane::ClickSaveAction);
    connect(ui.ContentButton, &QPushButton::clicked, this, &Quorvane::ClickCotentStoreAction);
    connect(ui.ContactButton, &QPushButton::clicked, this, &Quorvane::ClickContactAction);
    connect(ui.messageButton, &QPushButton::clicked, this, &Quorvane::ClickMessageAction);
    connect(ui.noteButton, &QPushButton::clicked, this, &Quorvane::ClickNoteAction);
    connect(ui.calButton, &QPushButton::clicked, this, &Quorvane::ClickCaladaAction);
    connect(ui.mmsButton, &QPushButton::clicked, this, &Quorvane::ClickMMssageAction);
    connect(ui.callButton, &QPushButton::clicked, this, &Quorvane::ClickCallAction);
    connect(ui.otherButton, &QPushButton::clicked, this, &Quorvane::ClickOtherAction);
    connect(ui.imageButton, &QPushButton::clicked, this, &Quorvane::ClickImageAction);
    connect(ui.videoButton, &QPushButton::clicked, this, &Quorvane::ClickVideoAction);
    connect(ui.audioButton, &QPushButton::clicked, this, &Quorvane::ClickAudioAction);
    connect(ui.documentButton, &QPushButton::clicked, this, &Quorvane::ClickDocumentAction);
    connect(ui.diskHomeButton, &QPushButton::clicked, this, &Quorvane::ClickdiskHomeAction);
    connect(ui.diskScanHomeButton, &QPushButton::clicked, this, &Quorvane::ClickdiskScanHomeAction);
    connect(ui.scanStopBtn, &QPushButton::clicked, this, &Quorvane::ClickScanStopAction);
    connect(ui.recoverDiskButton, &QPushButton::clicked, this, &Quorvane::ClickRecoveryAction);

    for (QTableWidget* table :
         {ui.ContentTableWidget, ui.contantTableWidget, ui.caldTableWidget, ui.callTableWidget,
          ui.noteTableWidget, ui.messageTableWidget, ui.MMSTableWidget, ui.deletediskTableWidget,
          ui.imageTableWidget, ui.OtherTableWidget, ui.AudioTableWidget, ui.videoTableWidget,
          ui.documentTableWidget})
        applyTableSetup(table);
    // The window is handed over for reference only: the worker takes no Qt parent.
    bbScanThread = new PRBBScanThread(this);

    connect(ui.ContentTableWidget, &QTableWidget::itemClicked, this, &Quorvane::ClickContentTabelWidget);
    connect(ui.contantTableWidget, &QTableWidget::itemClicked, this, &Quorvane::ClickedContactTabelWidget);
    connect(ui.messageTableWidget, &QTableWidget::itemClicked, this, &Quorvane::ClickMessageTabelWidget);
    connect(ui.noteTableWidget, &QTableWidget::itemClicked, this, &Quorvane::ClickNoteTabelWidget);
    connect(ui.imageTableWidget, &QTableWidget::itemClicked, this, &Quorvane::ClickimageTypeTabelWidget);
    connect(ui.OtherTableWidget, &QTableWidget::itemClicked, this, &Quorvane::ClickOtherTypeTabelWidget);
    connect(ui.AudioTableWidget, &QTableWidget::itemClicked, this, &Quorvane::ClickedAudioTypeTabelWidget);
    connect(ui.videoTableWidget, &QTableWidget::itemClicked, this, &Quorvane::ClickVideoTypeTabelWidget);
    connect(ui.documentTableWidget, &QTableWidget::itemClicked, this, &Quorvane::ClickDocumentTabelWidget);
    connect(ui.deletediskTableWidget, &QTableWidget::itemClicked, this,
            &Quorvane::ClickDeleteDiskTabelWidget);

    imageViewFilled = false;
    videoViewFilled = false;
    audioViewFilled = false;
    documentViewFilled = false;
    otherViewFilled = false;
    foundFileCount = 0;
    foundFileBytes = 0;
    selectedPartition = -1;

    // Started with a one-second interval by the card scan and stopped when the scan ends.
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

    // The form leaves every page but the start page, and every body frame, outside the visible area.
    // Pages stand at the central widget's top-left corner; the body frames of both pages are children
    // of the central widget and lie over the page body below its 80-pixel button row.
    ui.Resultframe->setFixedSize(849, 600);
    ui.disklistFrame->setFixedSize(850, 600);
    ui.diskResultframe->setFixedSize(850, 600);
    for (QFrame* page : {ui.Resultframe, ui.disklistFrame, ui.diskResultframe}) {
        page->hide();
        page->move(0, 0);
    }
    const QRect body(0, 80, 850, 471);
    for (QFrame* frame :
         {ui.ImageFrame, ui.AudioFrame, ui.OtherFrame, ui.documentFrame, ui.VideoFrame, ui.ContentStoreFrame,
          ui.ContactFrame, ui.MessageFrame, ui.NoteFrame, ui.callFrame, ui.CaldFrame, ui.MMSFrame}) {
        frame->setFixedSize(body.size());
        frame->setGeometry(body);
    }
    showCardBody(ui.diskScanFrame);
    showBackupBody(nullptr);

    // The pages are laid out for the whole client area (the home and save buttons reach 596 of 620
    // pixels); the empty tool bar and status bar would push them out of sight. Both stay in the form.
    ui.mainToolBar->hide();
    ui.statusBar->hide();
}

Quorvane::~Quorvane() {
    // Workers outlive nothing they use: ask both to stop (the card scan through its flag), then wait.
    quickScanThread->stop = true;
    bbScanThread->requestInterruption();
    if (m_recoveryThread) {
        // A recovery in progress ends after its current chunk and removes that unfinished file.
        m_recoveryThread->requestStop();
        m_recoveryThread->wait();
    }
    quickScanThread->wait();
    bbScanThread->wait();
    delete quickScanThread;
    delete bbScanThread;
    // With both workers gone nothing else refers to the records; reports still queued for this window
    // are dropped with it.
    deleteWithRecords(callLogList);
    deleteWithRecords(contactList);
    deleteWithRecords(smsList);
    deleteWithRecords(mmsList);
    deleteWithRecords(noteList);
    deleteWithRecords(calendarList);
    deleteWithRecords(contentList);
    deleteWithRecords(partitionList);
    deleteWithRecords(imageFileList);
    deleteWithRecords(videoFileList);
    deleteWithRecords(audioFileList);
    deleteWithRecords(documentFileList);
    deleteWithRecords(otherFileList);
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

void Quorvane::showPage(QFrame* page) {
    setFixedSize(849, page == ui.Welcomeframe ? 452 : 620);
    page->show();
    for (QFrame* other : {ui.Welcomeframe, ui.Resultframe, ui.disklistFrame, ui.diskResultframe})
        if (other != page)
            other->hide();
}

void Quorvane::showBackupBody(QFrame* body) {
    for (QFrame* frame : {ui.ScanFrame, ui.ContentStoreFrame, ui.ContactFrame, ui.MessageFrame, ui.NoteFrame,
                          ui.callFrame, ui.CaldFrame, ui.MMSFrame})
        if (frame != body)
            frame->hide();
    if (body)
        body->show();
}

void Quorvane::showCardBody(QFrame* body) {
    for (QFrame* frame :
         {ui.diskScanFrame, ui.ImageFrame, ui.AudioFrame, ui.VideoFrame, ui.documentFrame, ui.OtherFrame})
        if (frame != body)
            frame->hide();
    if (body)
        body->show();
}

void Quorvane::centreWindow() {
    const QRect desktop = QApplication::desktop()->geometry();
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
}

void Quorvane::ClickHomeAction() {
    showPage(ui.Welcomeframe);
    showBackupBody(nullptr);
    centreWindow();
    imageViewFilled = false;
    videoViewFilled = false;
    audioViewFilled = false;
    documentViewFilled = false;
    otherViewFilled = false;
}

void Quorvane::ClickdiskHomeAction() {
    showPage(ui.Welcomeframe);
    ui.ScanFrame->hide();
    // The next listing starts from an empty list; the nodes belong to the list.
    qDeleteAll(*partitionList);
    partitionList->clear();
}
