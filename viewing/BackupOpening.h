// Opening a backup: where the work folder is, unpacking a .bbb archive, choosing file or folder mode.
// Shared by the window, the command-line tool and the tests; nothing here touches a widget.
#pragma once

#include <QFileInfo>
#include <QString>

#include <functional>

namespace BackupOpening {

// Why an opening could not hand anything to the reader.
enum class OpeningFailure {
    None,
    FileUnreadable,       // the chosen file cannot be opened for reading
    ArchiveNotUnpacked,   // the .bbb archive is not a readable ZIP archive
    ArchiveHoldsNoBackup, // unpacked, but neither Databases.ipd nor any .dat file is in "Databases"
    ReadStillRunning,     // the previous backup is still being read
    NotEnoughSpace,       // the unpacked files do not fit where they are to go
    ArchiveRefused,       // duplicate names, or an expansion that no backup has
    ArchiveEncrypted,     // a database file in the archive is encrypted
};

// One line for the scan frame's waiting label.
QString failureText(OpeningFailure failure);

// What the reader is to be given: one IPD file, or a folder of single-database files.
struct PreparedBackup {
    QString path;
    bool folderMode = false;
    OpeningFailure failure = OpeningFailure::None;
    // The failure in the opening's own words, naming the folder or entry concerned; may be empty.
    QString reason;
};

// The reason when there is one, otherwise the failure's general line.
QString failureText(const PreparedBackup& prepared);

// What an unpacking did. `opened` is false when the archive could not be read at all, or broke off
// (a broken archive, or a write that failed: the unpacking stops at the first one, with the
// half-written file removed); `error` then says why.
struct UnpackReport {
    // Why an unpacking that began was broken off.
    enum class Stop { None, ArchiveBroken, NoSpace, WriteFailed, Refused, Encrypted };
    bool opened = false;
    int extracted = 0;
    int refused = 0;
    Stop stop = Stop::None;
    QString error;
};

// The program's work folder ("Quorvane" beside the program, or in the per-user data folder).
QString workFolder();

// What an unpacking may write, checked from the archive's headers before anything is written and
// again while it is written.
struct UnpackLimits {
    // No BlackBerry OS handset had more than 8 GB of storage, so no backup of one unpacks to more.
    qint64 maxTotalBytes = qint64(8) << 30;
    // Backup databases shrink a few times under deflate (text, already-compressed pictures); a ZIP
    // bomb grows a thousandfold. Below the floor any ratio is harmless.
    qint64 maxRatio = 100;
    qint64 ratioFloorBytes = qint64(64) << 20;
    // Free bytes in a folder, -1 when unknown; the file system's figure when unset.
    std::function<qint64(const QString& folder)> freeBytes;
    // Which entries (relative name, and whether a folder) to unpack; all when unset. The others are
    // skipped unread, so whatever they hold (encryption, sizes) does not matter.
    std::function<bool(const QString& name, bool folder)> wanted;
};

// The entries the reader takes from a .bbb archive: the "Databases" folder and the files directly in
// it that are not hidden.
bool neededByReader(const QString& name, bool folder);

// Unpacks a ZIP archive into destinationFolder, keeping its folder tree and overwriting existing
// files without asking. Entries with an absolute path, a ".." component, or of a kind other than file
// or folder (links of either kind, devices, FIFOs) are refused; the rest is unpacked.
// The whole archive is refused, before anything is written, when two wanted entries share a name,
// a wanted file is encrypted, or the limits or the free space do not allow what it would unpack to.
UnpackReport UnzipFileWithZlib(const QString& archivePath, const QString& destinationFolder,
                               const UnpackLimits& limits = UnpackLimits());

// Deletes a file, or a folder with everything in it. A link is removed, never followed.
void RemoveFolder(QFileInfo entry);

// Chooses how to read an unpacked "Databases" folder: 1.dat selects the folder, else Databases.ipd
// the single file, else any .dat file the folder again (archives name their files by database uid).
PreparedBackup chooseDatabasesShape(const QString& databasesFolder);

// Turns the file the user picked into what the reader needs. A .bbb archive (exact suffix) is copied
// to workFolder + "/BlackBerry.zip" and unpacked into workFolder, after the previous copy and the
// previous "Databases" folder are deleted; anything else is read as one IPD file.
// The limits apply to the unpacking (which entries are wanted is decided here).
PreparedBackup PrepareBackupFile(const QString& chosenPath, const QString& workFolder,
                                 const UnpackLimits& limits = UnpackLimits());

} // namespace BackupOpening
