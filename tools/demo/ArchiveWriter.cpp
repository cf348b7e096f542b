/*
 * Writes a ZIP file from a list of entries by building it in memory with libarchive.
 * writeZipArchive splits the entries into runs that share the encrypted flag and writes each run
 * as its own archive through writeRun. When there is more than one run, joinArchives joins them
 * into one archive, rewriting each directory offset and the end record. An empty list still gives
 * one empty archive. The file is opened only after every part is built, and a failed part or write
 * makes the result false.
 */
#include "tools/demo/ArchiveWriter.h"

#include <QFile>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

// The libarchive write callback appends each block to the QByteArray passed as client data and
// reports the whole block as written.
la_ssize_t appendToBytes(struct archive*, void* bytes, const void* buffer, size_t length) {
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(buffer), int(length));
    return la_ssize_t(length);
}

// One ZIP archive in memory. libarchive takes its encryption setting for the whole archive, so a
// run of entries that all share it is written at a time.
bool writeRun(const QList<ArchiveEntry>& entries, bool encrypted, QByteArray& bytes) {
    // unique_ptr with archive_write_free frees the writer on every return path, the early one
    // included.
    std::unique_ptr<struct archive, int (*)(struct archive*)> writer(archive_write_new(), archive_write_free);
    if (!writer || archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
        (encrypted &&
         (archive_write_set_passphrase(writer.get(), "password") != ARCHIVE_OK ||
          archive_write_set_format_option(writer.get(), "zip", "encryption", "zipcrypt") != ARCHIVE_OK)) ||
        // No padding after the end record, which is looked for at the very end.
        archive_write_set_bytes_in_last_block(writer.get(), 1) != ARCHIVE_OK ||
        archive_write_open(writer.get(), &bytes, nullptr, appendToBytes, nullptr) != ARCHIVE_OK)
        return false;
    bool ok = true;
    for (const ArchiveEntry& e : entries) {
        std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(archive_entry_new(),
                                                                                     archive_entry_free);
        // The name goes in exactly as given, with no cleaning of ".." or leading slashes.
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
        // A hard link is a regular entry with a link target and no size; no data is written for it
        // below.
        case ArchiveEntry::Kind::HardLink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_hardlink_utf8(entry.get(), e.linkTarget.toUtf8().constData());
            break;
        }
        // A fixed modification time, so the same entries give the same bytes on every run.
        archive_entry_set_mtime(entry.get(), 1262304000, 0);
        // A failed header marks the result false but the loop goes on, so the remaining entries
        // are still written.
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
            ok = false;
            continue;
        }
        // Only files with data get a data write, and a short write counts as failure.
        if (e.kind == ArchiveEntry::Kind::File && !e.data.isEmpty() &&
            archive_write_data(writer.get(), e.data.constData(), size_t(e.data.size())) != e.data.size())
            ok = false;
    }
    // The archive is closed even after an earlier failure; the result needs both a good close and
    // no failure before it.
    return archive_write_close(writer.get()) == ARCHIVE_OK && ok;
}

// The end-of-central-directory record: 22 bytes at the end, as libarchive writes no comment.
constexpr int EndRecordSize = 22;

// Joins ZIP archives into one: their entries in order, the central directories joined with each
// entry's offset moved by the bytes in front of it.
QByteArray joinArchives(const QList<QByteArray>& parts) {
    QByteArray entries;
    QByteArray directory;
    quint16 count = 0;
    for (const QByteArray& part : parts) {
        // end points at the last 22 bytes. The entry count is at offset 10, the directory size at
        // 12 and the directory offset at 16.
        const char* end = part.constData() + part.size() - EndRecordSize;
        const quint32 directorySize = qFromLittleEndian<quint32>(end + 12);
        const quint32 directoryOffset = qFromLittleEndian<quint32>(end + 16);
        count += qFromLittleEndian<quint16>(end + 10);
        QByteArray partDirectory = part.mid(int(directoryOffset), int(directorySize));
        // Walks the central directory headers: 46 fixed bytes plus the name, extra and comment
        // lengths at 28, 30 and 32. The bytes of entries gathered from earlier parts are added to
        // each header's local-header offset at 42. For example, if the first part's entries took
        // 1000 bytes, an offset of 0 in the second part becomes 1000.
        for (int at = 0; at + 46 <= partDirectory.size();) {
            char* header = partDirectory.data() + at;
            qToLittleEndian<quint32>(qFromLittleEndian<quint32>(header + 42) + quint32(entries.size()),
                                     header + 42);
            at += 46 + qFromLittleEndian<quint16>(header + 28) + qFromLittleEndian<quint16>(header + 30) +
                  qFromLittleEndian<quint16>(header + 32);
        }
        // part.left(directoryOffset) is the part's local headers and data, without its directory
        // and end record.
        entries += part.left(int(directoryOffset));
        directory += partDirectory;
    }
    // The new end record has its signature and zeros for the disk numbers. It gets the summed
    // count at 8 and 10, and a directory offset equal to the length of all entries, since the
    // joined directory follows them.
    QByteArray end(EndRecordSize, '\0');
    qToLittleEndian<quint32>(0x06054b50, end.data());
    qToLittleEndian<quint16>(count, end.data() + 8);
    qToLittleEndian<quint16>(count, end.data() + 10);
    qToLittleEndian<quint32>(quint32(directory.size()), end.data() + 12);
    qToLittleEndian<quint32>(quint32(entries.size()), end.data() + 16);
    return entries + directory + end;
}

} // namespace

bool writeZipArchive(const QString& path, const QList<ArchiveEntry>& entries) {
    QList<QByteArray> parts;
    bool ok = true;
    // The parts.isEmpty() condition makes an empty list still write one empty, unencrypted
    // archive. entries.value(first) returns a default entry when first is past the end. Flags F,
    // F, T, F give three runs: [0,2), [2,3) and [3,4).
    for (int first = 0; first < entries.size() || parts.isEmpty();) {
        int next = first;
        while (next < entries.size() && entries.at(next).encrypted == entries.value(first).encrypted)
            ++next;
        QByteArray part;
        // The call comes before && ok so every run is still written after a failure.
        ok = writeRun(entries.mid(first, next - first), entries.value(first).encrypted, part) && ok;
        parts << part;
        first = next;
    }
    // A single part is already a whole archive and is written unchanged.
    const QByteArray bytes = parts.size() == 1 ? parts.first() : joinArchives(parts);
    QFile file(path);
    return ok && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}
