// A backup file mapped read-only into memory, so the reader touches bytes without a system call each.
#pragma once

#include "backup/ByteCursor.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace Backup {

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the path is not a readable regular file (missing, unreadable, a folder, a FIFO or
    // device) or is a symbolic link: links are never followed.
    bool open(const QString& path);
    ByteCursor cursor() const { return ByteCursor(m_data, m_size); }
    // Runs read over the file's bytes. Storage that fails under a map (the file truncated by someone
    // else, a card pulled out, a full tmpfs that cannot supply a page of a sparse file) raises SIGBUS
    // at the access; for this map on this thread it is caught, read is broken off where it stood (its
    // frames unwind without destructors, so what it held leaks) and false is returned.
    bool readGuarded(const std::function<void(const ByteCursor&)>& read) const;
    qint64 size() const { return m_size; }

    // Tells the system that the bytes before offset will not be read again, so the pages already read
    // leave the process's resident memory (they stay in the page cache). Keeps a long read's footprint
    // at the nodes it hands out rather than at the file's size.
    void releaseBefore(qint64 offset);

  private:
    QFile m_file;
    uchar* m_map = nullptr;
    QByteArray m_buffer;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_released = 0;
};

} // namespace Backup
