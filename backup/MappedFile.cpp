#include "backup/MappedFile.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

MappedFile::~MappedFile() {
    if (m_map)
        m_file.unmap(m_map);
}

bool MappedFile::open(const QString& path) {
#ifdef Q_OS_UNIX
    // The last component is not followed: an unpacked archive must not lead the read to a file outside
    // its folder. Without O_NONBLOCK a FIFO would block the open until some writer came, forever; it is
    // then refused because only a regular file is a backup.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
#else
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
#endif
    const qint64 size = m_file.size();
    if (size <= 0)
        return true;
    m_map = m_file.map(0, size);
    if (m_map) {
        m_data = m_map;
        m_size = size;
        return true;
    }
    // Not mappable (a file system without maps): read what the file says it holds, no more.
    m_buffer = m_file.read(qMin<qint64>(size, 0x7fff0000));
    m_data = reinterpret_cast<const uchar*>(m_buffer.constData());
    m_size = m_buffer.size();
    return true;
}

void MappedFile::releaseBefore(qint64 offset) {
#ifdef Q_OS_UNIX
    if (!m_map)
        return;
    static const qint64 page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    const qint64 end = qMin(offset, m_size) / page * page;
    if (end <= m_released)
        return;
    madvise(m_map + m_released, size_t(end - m_released), MADV_DONTNEED);
    m_released = end;
#else
    Q_UNUSED(offset);
#endif
}
