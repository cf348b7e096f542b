// Reading found files back through the engine: the copy of one file into the recovery folder, and
// the whole-file read of the image preview.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <functional>

class IDiskScanner;
class IFoundFile;
class ZDQuickScanFileNode;

// Every read asks the engine for at most this many bytes; recovery copies through one buffer of it.
constexpr quint32 kRecoveryChunkSize = 524288;

// The preview holds a whole image in memory; larger files are not read and show the skin picture.
constexpr quint64 kPreviewSizeLimit = 64ull * 1024 * 1024;

// The reported path made safe below dir: separators '/' and '\\', empty, "." and ".." components
// dropped, characters that card and disk file systems refuse replaced by '_', overlong names
// shortened. Never leaves dir; equals dir alone when nothing of the path remains.
QString ConfinedRecoveryPath(const QString& dir, const QString& reportedPath);

// One name made safe as above ("unnamed" when nothing remains).
QString SafeRecoveryName(const QString& name);

// The name a damaged file is written under: ".damaged" before its extension, in the last path
// component ("DCIM/IMG_0001.damaged.JPG"), so that damaged bytes never pass for the original file.
QString DamagedFileName(const QString& path);

// Reads the whole found file (size bytes) for the preview: empty when size is 0 or above limit,
// or when the engine cannot open it. Bytes a failed read left unread stay zero.
QByteArray ReadFoundFileForPreview(IDiskScanner* scanner, IFoundFile* file, quint64 size,
                                   quint64 limit = kPreviewSizeLimit);

// One recovery run into one folder (the chosen folder with "/Quorvane" appended).
class CardRecoverySession {
  public:
    enum Outcome {
        Written,      // every byte of the file was written
        ReaderFailed, // the engine could not open the file; nothing was written
        TargetFailed, // neither the confined path nor the flat fallback name could be opened
        ReadFailed,   // a read failed or ended early; what was read stays in the file
        WriteFailed,  // the disk refused a write; what was written stays
    };

    // Called after every chunk written, with the bytes of the current file copied so far.
    using ChunkCallback = std::function<void(quint64 fileBytesDone)>;

    explicit CardRecoverySession(const QString& recoverDir);

    // Copies one found file: target recoverDir + its confined path, or recoverDir + "/" + its
    // name when that cannot be created. A target already written in this run is not overwritten:
    // the later file gets a numbered name beside it.
    Outcome recover(IDiskScanner* scanner, const ZDQuickScanFileNode& node,
                    const ChunkCallback& onChunk = ChunkCallback());

    // What the run is going to copy, for the progress text.
    void setPlan(int files, quint64 bytes);
    // "Recovering file 3 of 10 (1.20 MB of 5.00 MB)...": the file being copied and the bytes
    // copied so far, including extraBytes of the current file.
    QString progressText(quint64 extraBytes = 0) const;
    // The closing line: how many files were written and how many failed.
    QString summaryText() const;

    QString recoverDir() const { return m_recoverDir; }
    QString lastTarget() const { return m_lastTarget; }
    int writtenCount() const { return m_written; }
    int failedCount() const { return m_failed; }
    quint64 bytesWritten() const { return m_bytes; }

  private:
    Outcome copy(IDiskScanner* scanner, const ZDQuickScanFileNode& node, const ChunkCallback& onChunk);
    QString uniqueTarget(const QString& target) const;

    QString m_recoverDir;
    QString m_lastTarget;
    QSet<QString> m_targets;
    int m_written = 0;
    int m_failed = 0;
    quint64 m_bytes = 0;      // bytes of the files written completely
    quint64 m_bytesTried = 0; // bytes of every file finished or given up, for the progress text
    int m_plannedFiles = 0;
    quint64 m_plannedBytes = 0;
};
