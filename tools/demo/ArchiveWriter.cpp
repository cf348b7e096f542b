#include "tools/demo/ArchiveWriter.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

bool writeZipArchive(const QString& path, const QList<ArchiveEntry>& entries) {
    std::unique_ptr<struct archive, int (*)(struct archive*)> writer(archive_write_new(), archive_write_free);
    if (!writer || archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
        archive_write_open_filename(writer.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    bool ok = true;
    for (const ArchiveEntry& e : entries) {
        std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(archive_entry_new(),
                                                                                     archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), e.name.toUtf8().constData());
        switch (e.kind) {
        case ArchiveEntry::Kind::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_size(entry.get(), e.data.size());
            break;
        case ArchiveEntry::Kind::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case ArchiveEntry::Kind::SymbolicLink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink_utf8(entry.get(), e.linkTarget.toUtf8().constData());
            break;
        case ArchiveEntry::Kind::HardLink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_hardlink_utf8(entry.get(), e.linkTarget.toUtf8().constData());
            break;
        }
        archive_entry_set_mtime(entry.get(), 1262304000, 0);
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
            ok = false;
            continue;
        }
        if (e.kind == ArchiveEntry::Kind::File && !e.data.isEmpty() &&
            archive_write_data(writer.get(), e.data.constData(), size_t(e.data.size())) != e.data.size())
            ok = false;
    }
    return archive_write_close(writer.get()) == ARCHIVE_OK && ok;
}
