// The main window: owns the widgets, both workers, the record and found-file lists and the page rule.
// Its slots are spread over three sources: Quorvane.cpp (construction, pages, library loading),
// QuorvaneBackup.cpp (opening, views and export of a backup) and QuorvaneCard.cpp (card recovery).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include "ui_Quorvane.h"

class QTableWidgetItem;
class QTimer;
class PRBBScanThread;
class PRBlackBerryCallNode;
class PRBlackBerryContactNode;
class PRBlackBerrySMSMessageNode;
class PRBlackBerryMMSMessageNode;
class PRBlackBerryNoteNode;
class PRBlackBerryCalenderNode;
class PRBlackBerryContentNode;
class DiskPartitionNode;
class ZDQuickScanFileNode;
class ZDQuickScanThread;
class IDiskScanner;
class IDiskPartition;
class IRecoveryLib;
class IScanParam;
class CardRecoveryThread;
class QLabel;
class QPushButton;

class Quorvane : public QMainWindow {
    Q_OBJECT

  public:
    explicit Quorvane(QWidget* parent = nullptr);
    ~Quorvane() override;

    Ui::QuorvaneClass ui;
    PRBBScanThread* bbScanThread = nullptr;
    QList<PRBlackBerryCallNode*>* callLogList = nullptr;
    QList<PRBlackBerryContactNode*>* contactList = nullptr;
    QList<PRBlackBerrySMSMessageNode*>* smsList = nullptr;
    QList<PRBlackBerryMMSMessageNode*>* mmsList = nullptr;
    QList<PRBlackBerryNoteNode*>* noteList = nullptr;
    QList<PRBlackBerryCalenderNode*>* calendarList = nullptr;
    QList<PRBlackBerryContentNode*>* contentList = nullptr;
    QList<DiskPartitionNode*>* partitionList = nullptr;
    QList<ZDQuickScanFileNode*>* imageFileList = nullptr;
    QList<ZDQuickScanFileNode*>* videoFileList = nullptr;
    QList<ZDQuickScanFileNode*>* audioFileList = nullptr;
    QList<ZDQuickScanFileNode*>* documentFileList = nullptr;
    QList<ZDQuickScanFileNode*>* otherFileList = nullptr;
    ZDQuickScanThread* quickScanThread = nullptr;
    IDiskScanner* scanDiskScanner = nullptr;
    int selectedPartition = -1;
    QString recoverDir;
    bool imageViewFilled = false;
    bool videoViewFilled = false;
    bool audioViewFilled = false;
    bool documentViewFilled = false;
    bool otherViewFilled = false;
    int foundFileCount = 0;
    quint64 foundFileBytes = 0;
    QTimer* updateTimer = nullptr;

    // The engine's root object and its partition table (null entries when the library is missing).
    IRecoveryLib* m_recoveryLib = nullptr;
    IDiskPartition* m_partitionTable[101] = {};

  public slots:
    void SelectBlackBerryAction();
    void ScanBlackBerryCardAction();
    void ScanBlackBerryMemoryCardAction();
    void ClickHomeAction();
    void ClickSaveAction();
    void ClickCotentStoreAction();
    void ClickContactAction();
    void ClickMessageAction();
    void ClickNoteAction();
    void ClickCaladaAction();
    void ClickMMssageAction();
    void ClickCallAction();
    void ClickOtherAction();
    void ClickImageAction();
    void ClickVideoAction();
    void ClickAudioAction();
    void ClickDocumentAction();
    void ClickdiskHomeAction();
    void ClickdiskScanHomeAction();
    void ClickScanStopAction();
    void ClickRecoveryAction();

    void RecoverImageAction();
    void RecoverVideoAction();
    void RecoverAudioAction();
    void RecoverDocumentAction();
    void RecoverOtherAction();
    void AddFileTypeToScan(IScanParam* param);
    void initDll();
    void writeNumber(int number, QString text);

    void ClickContentTabelWidget(QTableWidgetItem* item);
    void ClickedContactTabelWidget(QTableWidgetItem* item);
    void ClickMessageTabelWidget(QTableWidgetItem* item);
    void ClickNoteTabelWidget(QTableWidgetItem* item);
    void ClickimageTypeTabelWidget(QTableWidgetItem* item);
    void ClickOtherTypeTabelWidget(QTableWidgetItem* item);
    void ClickedAudioTypeTabelWidget(QTableWidgetItem* item);
    void ClickVideoTypeTabelWidget(QTableWidgetItem* item);
    void ClickDocumentTabelWidget(QTableWidgetItem* item);
    void ClickDeleteDiskTabelWidget(QTableWidgetItem* item);

    void singalDiskFileProgressHandle(int value);
    void signalDiskFinishHandle();
    void ScanQuickDiskFileNodeHandle(ZDQuickScanFileNode* node);
    void ScanQuickImageFileNodeHandle(ZDQuickScanFileNode* node);
    void ScanQuickVideoFileNodeHandle(ZDQuickScanFileNode* node);
    void ScanQuickAudioFileNodeHandle(ZDQuickScanFileNode* node);
    void ScanQuickDocumentFileNodeHandle(ZDQuickScanFileNode* node);
    void ScanCallLogFileNodeHandle(PRBlackBerryCallNode* node);
    void ScanContactFileNodeHandle(PRBlackBerryContactNode* node);
    void ScanSMSMessageFileNodeHandle(PRBlackBerrySMSMessageNode* node);
    void ScanMMSMessageFileNodeHandle(PRBlackBerryMMSMessageNode* node);
    void ScanNoteFileNodeHandle(PRBlackBerryNoteNode* node);
    void ScanCalFileNodeHandle(PRBlackBerryCalenderNode* node);
    void ScanContentDataNodeHandle(PRBlackBerryContentNode* node);
    void singalProgressHandle(int value);
    void signalFinishHandle();
    void TimerUpdate();

  private:
    // The page rule. showPage shows one of the four page frames, hides the other three and gives the
    // window that page's fixed size; it does not move the window. showBackupBody and showCardBody show
    // one body frame of the backup or card page and hide its siblings (nullptr hides them all).
    void showPage(QFrame* page);
    void showBackupBody(QFrame* body);
    void showCardBody(QFrame* body);
    // Moves the window to the middle of the whole virtual desktop.
    void centreWindow();

    // Card pages: the "Open disk image..." and "Stop" buttons and two status lines beyond the
    // Designer form, and the worker that writes recovered files, made on first use by the card code.
    // m_pendingRecovery collects the ticked files while the recover slots run (null otherwise).
    void ensureCardWidgets();
    void OpenDiskImageAction();
    void recoveryFinishedHandle(const QString& summary);
    QPushButton* m_openDiskImageButton = nullptr;
    QPushButton* m_stopRecoveryButton = nullptr;
    QLabel* m_diskListStatusLabel = nullptr;
    QLabel* m_recoveryStatusLabel = nullptr;
    CardRecoveryThread* m_recoveryThread = nullptr;
    QList<ZDQuickScanFileNode>* m_pendingRecovery = nullptr;
};
