// Reading found files back through the engine: the copy of one file into the recovery folder, and
// the whole-file read of the image preview.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>

class QFile;

class IDiskScanner;
class IFoundFile;
class ZDQuickScanFileNode;

// Every read asks the engine for at most this many bytes; recovery copies through one buffer of it.
constexpr quint32 kRecoveryChunkSize = 524288;

// The preview holds a whole image in memory; larger files are not read and show the skin picture.
constexpr quint64 kPreviewSizeLimit = 64ull * 1024 * 1024;

// The reported path made safe below dir: separators '/' and '\\', empty, "." and ".." folder
// components dropped, characters that card and disk file systems refuse replaced by '_', overlong
// names shortened. The last component is the file's own name and is never dropped: a file named
// ".." or "." or a path ending in a separator gets a safe name of its own in its folder, so the
// result always lies strictly below dir.
QString ConfinedRecoveryPath(const QString& dir, const QString& reportedPath);

// One name made safe as above ("unnamed" when nothing remains).
QString SafeRecoveryName(const QString& name);

// Reads the whole found file (size bytes) for the preview: empty when size is 0 or above limit,
// or when the engine cannot open it. Bytes a failed read left unread stay zero.
QByteArray ReadFoundFileForPreview(IDiskScanner* scanner, IFoundFile* file, quint64 size,
                                   quint64 limit = kPreviewSizeLimit);

// One recovery run into one folder (the chosen folder with "/Quorvane" appended).
//
// Nothing that is already there is ever replaced, by this run or an earlier one: a name that is
// taken gets a numbered name beside it ("a (2).jpg"). Names count as taken without regard to case
// (and to trailing dots and blanks), because the folder may lie on FAT, exFAT or NTFS, where
// Photo.jpg and PHOTO.JPG are one file. The names of a folder are read from disk once, when the
// run first writes into it, and kept in a set from then on.
class CardRecoverySession {
  public:
    enum Outcome {
        Written,      // every byte of the file was written
        ReaderFailed, // the engine could not open the file; nothing was written
        TargetFailed, // neither the confined path nor the flat fallback name could be created
        ReadFailed,   // a read failed or ended early; a partly read file stays, an empty one is removed
        WriteFailed,  // the disk refused a write, the flush or the close; the file is removed
        Stopped,      // a stop was requested during the copy; the unfinished file is removed
    };

    // Called after every chunk written, with the bytes of the current file copied so far.
    using ChunkCallback = std::function<void(quint64 fileBytesDone)>;
    // Makes the (unopened) file object for a target path; the session opens it for writing as a new
    // file. Tests hand in files that fail the way a full disk does.
    using FileFactory = std::function<std::unique_ptr<QFile>(const QString& path)>;

    explicit CardRecoverySession(const QString& recoverDir);
    ~CardRecoverySession();
    CardRecoverySession(const CardRecoverySession&) = delete;
    CardRecoverySession& operator=(const CardRecoverySession&) = delete;

    void setFileFactory(const FileFactory& factory) { m_fileFactory = factory; }
    // A flag another thread may set to end the copy of the current file after its next chunk.
    void setStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }
    // Files left uncopied for a stop request between files: the summary says the run was stopped.
    void noteStopped() { m_stopped = true; }

    // Copies one found file: target recoverDir + its confined path, or recoverDir + "/" + its
    // safe name when that folder cannot be created or the file not opened there.
    Outcome recover(IDiskScanner* scanner, const ZDQuickScanFileNode& node,
                    const ChunkCallback& onChunk = ChunkCallback());

    // What the run is going to copy, for the progress text.
    void setPlan(int files, quint64 bytes);
    // "Recovering file 3 of 10 (1.20 MB of 5.00 MB)...": the file being copied and the bytes
    // copied so far, including extraBytes of the current file.
    QString progressText(quint64 extraBytes = 0) const;
    // The closing line: how many files were written and how many failed ("Stopped. " first when a
    // file was given up for a stop request).
    QString summaryText() const;

    QString recoverDir() const { return m_recoverDir; }
    // The file the last call wrote (or tried to write); empty when no target was opened.
    QString lastTarget() const { return m_lastTarget; }
    // Why the last call did not write the whole file, in words; empty after Written.
    QString lastError() const { return m_lastError; }
    int writtenCount() const { return m_written; }
    int failedCount() const { return m_failed; }
    quint64 bytesWritten() const { return m_bytes; }

  private:
    struct Folder;
    Outcome copy(IDiskScanner* scanner, const ZDQuickScanFileNode& node, const ChunkCallback& onChunk);
    Folder& folder(const QString& path);
    QString descend(const QStringList& folders);
    std::unique_ptr<QFile> createIn(const QString& folderPath, const QString& name);

    QString m_recoverDir;
    QString m_lastTarget;
    QString m_lastError;
    QHash<QString, std::shared_ptr<Folder>> m_folders;
    FileFactory m_fileFactory;
    const std::atomic<bool>* m_stop = nullptr;
    bool m_stopped = false;
    int m_written = 0;
    int m_failed = 0;
    quint64 m_bytes = 0;      // bytes of the files written completely
    quint64 m_bytesTried = 0; // bytes of every file finished or given up, for the progress text
    int m_plannedFiles = 0;
    quint64 m_plannedBytes = 0;
};
