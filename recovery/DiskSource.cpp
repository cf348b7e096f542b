/*
 * Opens a path as a read-only byte source and serves positioned reads clamped to its size. Because
 * open checks the file type and size before building the object, every DiskSource it returns holds
 * an open descriptor and a non-zero size, which the destructor closes.
 */
#include "recovery/DiskSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recovery {

DiskSource::~DiskSource() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::shared_ptr<DiskSource> DiskSource::open(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        if (error) {
            if (code == EACCES || code == EPERM)
                *error =
                    "Reading " + path + " needs administrator rights (run as root or join the 'disk' group)";
            else
                *error = "Cannot open " + path + ": " + std::strerror(code);
        }
        return nullptr;
    }
    struct stat st {};
    // A failed fstat is rejected the same way as a file that is neither a regular file nor a block
    // device.
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);
        if (error)
            *error = path + " is neither a disk nor a disk-image file";
        return nullptr;
    }
    // A block device reports its size only through its end position.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    // This also catches lseek failing, since it then answers -1.
    if (end <= 0) {
        ::close(fd);
        if (error)
            *error = path + " is empty";
        return nullptr;
    }
    std::shared_ptr<DiskSource> source(new DiskSource);
    source->m_path = path;
    source->m_fd = fd;
    source->m_size = uint64_t(end);
    return source;
}

size_t DiskSource::readAt(uint64_t offset, void* buffer, size_t length) const {
    if (offset >= m_size)
        return 0;
    // The read is clamped to the source's end: at offset 100 of a 120-byte source, a request for
    // 50 bytes reads 20.
    if (length > m_size - offset)
        length = size_t(m_size - offset);
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    // The loop retries a read interrupted by a signal and stops at an error or end of file, so the
    // count returned may be short.
    while (done < length) {
        const ssize_t n = ::pread(m_fd, out + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    return done;
}

} // namespace recovery
