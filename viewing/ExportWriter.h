// The one way an export puts a file on disk. Every output of an export goes through one ExportWriter:
// - a path never leaves the export folder: a category folder is one fixed plain name and may not be a link,
//   a file name is reduced to one safe name;
// - nothing is ever replaced: a name that is taken (by a file that was there, or by one written earlier in
//   this export; compared without regard to case, as FAT, exFAT and NTFS do) gets "_1", "_2", ... before its
//   extension, and the file is created exclusively, so a name taken meanwhile is not overwritten either;
// - every write is checked up to the close, and a file that could not be finished is removed, not left behind
//   empty or cut short;
// - what happened is counted, with the reason of every failure, for the window's line and the tool's report.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <map>

namespace BackupExport {

// Names taken in one folder, compared without regard to case, with the next number to try per name so
// that thousands of equal names are numbered in linear time.
class TakenNames {
  public:
    void insert(const QString& name);
    bool contains(const QString& name) const;
    // name, or name with "_1", "_2", ... before its extension, whichever is free; it is then taken.
    QString claim(const QString& name);

  private:
    QSet<QString> m_taken;
    QHash<QString, int> m_nextNumber;
};

struct WriteFailure {
    QString path;   // the file (or folder) that could not be written
    QString reason; // the system's words, e.g. "Permission denied"
};

class ExportWriter {
  public:
    // exportFolder is made (with its missing parents) on the first write.
    explicit ExportWriter(const QString& exportFolder);

    const QString& exportFolder() const { return m_exportFolder; }

    // Makes the export folder and the category folder (empty: the export folder itself); false when it
    // cannot be made or is a link. Nothing is counted: each file that was to go there counts when written.
    bool makeFolder(const QString& category);

    // Writes bytes as a new file in the category folder under a free name made from name. The path
    // written, or an empty string when nothing could be written (the failure is counted with its reason).
    QString write(const QString& category, const QString& name, const QByteArray& bytes);

    // Claims a free name made from name in the category folder for a file written later with
    // writeReserved (a file whose content is known only after others were written); empty when the folder
    // cannot be used.
    QString reserve(const QString& category, const QString& name);
    QString writeReserved(const QString& category, const QString& reservedName, const QByteArray& bytes);

    int written() const { return m_written.size(); }
    const QStringList& writtenPaths() const { return m_written; }
    const QList<WriteFailure>& failures() const { return m_failures; }

    // One line for the user: where the export went and how many files were written, or why files are
    // missing.
    QString summary() const;

  private:
    struct Folder {
        QString path;
        bool ready = false;
        QString failure; // why the folder cannot be used
        TakenNames taken;
    };
    Folder& folder(const QString& category);
    QString writeClaimed(Folder& target, QString name, const QString& wanted, const QByteArray& bytes);
    void fail(const QString& path, const QString& reason);

    QString m_exportFolder;
    std::map<QString, Folder> m_folders; // nodes stay put, so a Folder& outlives later insertions
    QStringList m_written;
    QList<WriteFailure> m_failures;
};

// A name from a backup reduced to one file name that stays inside its folder: separators, characters
// that common file systems refuse and control characters become "_", trailing dots and blanks go,
// over-long names are shortened, and an empty result becomes "Unkown".
QString safeFileName(const QString& name);

} // namespace BackupExport
