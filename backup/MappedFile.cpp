#include "backup/MappedFile.h"

#ifdef Q_OS_UNIX
#include <csetjmp>
#include <csignal>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

// The map a thread is reading under guard, and where to go back to when its storage fails.
struct BusGuard {
    const uchar* begin = nullptr;
    const uchar* end = nullptr;
    sigjmp_buf resume;
};

thread_local BusGuard* t_busGuard = nullptr;
struct sigaction g_previousBusAction;

void onBusError(int signal, siginfo_t* info, void* context) {
    BusGuard* const guard = t_busGuard;
    const auto* at = static_cast<const uchar*>(info->si_addr);
    if (guard && at >= guard->begin && at < guard->end)
        siglongjmp(guard->resume, 1);
    // Not ours: whoever handled SIGBUS before handles it, or the default action ends the process as it
    // would have without us once the access is retried.
    if (g_previousBusAction.sa_flags & SA_SIGINFO) {
        g_previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN) {
        g_previousBusAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
}

void installBusHandler() {
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &g_previousBusAction) == 0;
    }();
    Q_UNUSED(installed);
}

} // namespace
#endif

namespace Backup {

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

bool MappedFile::readGuarded(const std::function<void(const ByteCursor&)>& read) const {
#ifdef Q_OS_UNIX
    if (m_map) {
        installBusHandler();
        BusGuard guard;
        guard.begin = m_map;
        guard.end = m_map + m_size;
        BusGuard* const outer = t_busGuard;
        t_busGuard = &guard;
        if (sigsetjmp(guard.resume, 1) != 0) {
            t_busGuard = outer;
            return false;
        }
        read(cursor());
        t_busGuard = outer;
        return true;
    }
#endif
    read(cursor());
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

} // namespace Backup
