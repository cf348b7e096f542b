// The main window: owns the widgets, both workers, the record and found-file lists and the page rule.
// Its slots are spread over three sources: Quorvane.cpp (construction, pages, library loading),
// QuorvaneBackup.cpp (opening, views and export of a backup) and QuorvaneCard.cpp (card recovery).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include "card/ScanEstimate.h"
#include "ui_Quorvane.h"

#include <QElapsedTimer>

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
class PRBlackBerryMailNode;
class PRBlackBerryTaskNode;
class PRBlackBerryBookmarkNode;
class IDiskScanner;
class IDiskPartition;
class IRecoveryLib;
class IScanParam;
class QLabel;
class QProgressBar;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quorvane::card {
enum class FoundFileKind;
class CardImagingThread;
class CardRecoveryThread;
class DiskPartitionNode;
class ZDQuickScanFileNode;
class ZDQuickScanThread;
} // namespace quorvane::card

class Quorvane : public QMainWindow {
    Q_OBJECT

  public:
    // The card layer's types, under the names the window's members and slot signatures use.
    using CardImagingThread = quorvane::card::CardImagingThread;
    using CardRecoveryThread = quorvane::card::CardRecoveryThread;
    using DiskPartitionNode = quorvane::card::DiskPartitionNode;
    using FoundFileKind = quorvane::card::FoundFileKind;
    using ZDQuickScanFileNode = quorvane::card::ZDQuickScanFileNode;
    using ZDQuickScanThread = quorvane::card::ZDQuickScanThread;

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
    // E-mail, PIN and saved e-mail messages; tasks; browser bookmarks.
    QList<PRBlackBerryMailNode*>* mailList = nullptr;
    QList<PRBlackBerryTaskNode*>* taskList = nullptr;
    QList<PRBlackBerryBookmarkNode*>* bookmarkList = nullptr;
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
    QString m_scannedSource; // the device or image the current scan reads, for the recovery's checks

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
    // The MMS pane: the part's picture (or text) and the whole recipient list.
    void ClickMMSTabelWidget(QTableWidgetItem* item);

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
    void ScanMailFileNodeHandle(PRBlackBerryMailNode* node);
    void ScanTaskFileNodeHandle(PRBlackBerryTaskNode* node);
    void ScanBookmarkFileNodeHandle(PRBlackBerryBookmarkNode* node);
    // The Mail category (e-mail and PIN messages) and the Tasks category, whose second tab holds the
    // browser bookmarks; a click on a row, or moving to it with the keyboard, fills the detail pane.
    void ClickMailAction();
    void ClickTaskAction();
    void ClickMailTabelWidget(QTableWidgetItem* item);
    void ClickTaskTabelWidget(QTableWidgetItem* item);
    void ClickBookmarkTabelWidget(QTableWidgetItem* item);
    void singalProgressHandle(int value);
    void signalFinishHandle();
    // A read that stopped early or found no backup: the line goes to the scan frame and to stderr, and
    // the scan frame stays shown at the end of the read.
    void showScanProblem(const QString& line);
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
    // Drops the records of the backup shown so far, with its table rows and detail texts, so that the
    // next backup (or a file that fails to open) shows, and saves, nothing of it.
    void forgetBackupRecords();
    // Detail panes whose values wrap and can be selected and copied, with room for the contact's further
    // fields and a message's name, times and status; made on first use, like the card pages' extras.
    void setUpDetailPanes();
    QLabel* m_contactMoreLabel = nullptr;
    QLabel* m_messageDetailsLabel = nullptr;
    // File dialogs start in the user's home, then in the folder last chosen in any of them.
    QString dialogFolder() const;
    void rememberFolder(const QString& folder);
    QString m_lastFolder;
    // The MMS pane's picture and text, made on first use.
    void ensureMmsPane();
    QLabel* m_mmsImageLabel = nullptr;
    QLabel* m_mmsDetailLabel = nullptr;

    // Card pages: the "Open disk image..." and "Stop" buttons and two status lines beyond the
    // Designer form, and the worker that writes recovered files, made on first use by the card code.
    // m_pendingRecovery collects the ticked files while the recover slots run (null otherwise).
    void ensureCardWidgets();
    void OpenDiskImageAction();
    // Adds a disk image's partitions to the list and selects the first; the status line says how it went.
    bool addDiskImageToList(const QString& path);
    void SaveCardImageAction();
    void imagingFinishedHandle(const QString& summary, const QString& imagePath, bool usable);
    IDiskPartition* chosenPartition() const;
    void recoveryFinishedHandle(const QString& summary);
    // The kind's view, filled on first display; the kind's share of a found file.
    void showKindView(FoundFileKind kind);
    void collectFoundFile(FoundFileKind kind, ZDQuickScanFileNode* node);
    // Kind views: the name and size filter, the note of an empty view, the tick-all box and Space on
    // the selected rows; made with the other card widgets.
    void ensureKindTools();
    void applyKindFilter(FoundFileKind kind);
    void updateScanProgressLine();
    quorvane::card::ScanEstimate m_scanEstimate;
    QElapsedTimer m_scanClock;
    QLabel* m_scanProgressLabel = nullptr;
    QPushButton* m_openDiskImageButton = nullptr;
    QPushButton* m_saveCardImageButton = nullptr;
    QPushButton* m_stopImagingButton = nullptr;
    QProgressBar* m_imagingProgressBar = nullptr;
    CardImagingThread* m_imagingThread = nullptr;
    QPushButton* m_stopRecoveryButton = nullptr;
    QLabel* m_diskListStatusLabel = nullptr;
    QLabel* m_recoveryStatusLabel = nullptr;
    CardRecoveryThread* m_recoveryThread = nullptr;
    QList<ZDQuickScanFileNode>* m_pendingRecovery = nullptr;
    // The Mail and Tasks buttons and body frames beyond the Designer form (QuorvanePim.cpp); the
    // category row is re-spaced to hold nine buttons.
    void setupPimViews();
    QPushButton* m_mailButton = nullptr;
    QPushButton* m_taskButton = nullptr;
    QFrame* m_mailFrame = nullptr;
    QTableWidget* m_mailTable = nullptr;
    QLabel* m_mailHeaderLabel = nullptr;
    QLabel* m_mailAttachmentLabel = nullptr;
    QPlainTextEdit* m_mailBody = nullptr;
    QFrame* m_taskFrame = nullptr;
    QTabWidget* m_taskTabs = nullptr;
    QTableWidget* m_taskTable = nullptr;
    QLabel* m_taskDetailLabel = nullptr;
    QTableWidget* m_bookmarkTable = nullptr;
    QLabel* m_bookmarkDetailLabel = nullptr;
    // Set when the running read reported a problem, cleared when a backup is opened.
    bool m_scanProblemShown = false;
};
