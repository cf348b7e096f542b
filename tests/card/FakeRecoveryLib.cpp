/*
 * Scripted versions of the recovery engine interfaces for tests, driven entirely by FakeFileScript
 * and FakePartitionScript values. FakeRecoveryLib owns the partitions, its one FakeScanner and
 * every FakeFileReader handed out, so any pointer the program receives stays valid while the
 * library lives. A scan replays the scanner's event list into the sink and points found-file
 * events at the scanner's files. OpenFile then wraps such a file in a reader that serves the
 * scripted bytes and appends every request to the library's reads list for the test to inspect.
 */
#include "tests/card/FakeRecoveryLib.h"

#include <QThread>
#include <cstring>

// A non-negative reportedSize wins over the real content length, which lets a test announce more
// bytes than Read will ever serve.
uint64_t FakeFoundFile::GetSize() {
    return m_script.reportedSize >= 0 ? uint64_t(m_script.reportedSize) : uint64_t(m_script.content.size());
}

int FakeFoundFile::GetPath(char16_t* buffer, uint32_t* length) {
    // Raw units are copied as they are, with no terminator and *length left unchanged, so the
    // caller sees a path exactly as scripted.
    if (!m_script.rawPath.isEmpty()) {
        const uint32_t n = qMin<uint32_t>(*length, uint32_t(m_script.rawPath.size()));
        std::memcpy(buffer, m_script.rawPath.constData(), n * sizeof(char16_t));
        return 0;
    }
    // At most *length - 1 units are copied so the terminator fits. For example, "/a.jpg" (6 units)
    // with *length 4 copies "/a.", writes a NUL and sets *length to 3.
    const uint32_t n = qMin<uint32_t>(*length - 1, uint32_t(m_script.path.size()));
    std::memcpy(buffer, m_script.path.utf16(), n * sizeof(char16_t));
    buffer[n] = 0;
    *length = n;
    return 0;
}

int FakeFileReader::Read(void* buffer, uint32_t length, uint64_t offset, uint32_t* bytesRead) {
    {
        // The request is logged before any failure check, so failing and past-the-end reads are
        // also listed.
        QMutexLocker locker(&m_lib->readLock);
        m_lib->reads.append({length, offset});
    }
    // The hook runs outside the lock, so it may block or inspect the library without deadlocking
    // against the log.
    if (m_lib->onRead)
        m_lib->onRead();
    *bytesRead = 0;
    const FakeFileScript& script = m_file->script();
    // The check uses the requested length, not what is available. With failReadAt 0, every read of
    // one byte or more fails.
    if (script.failReadAt >= 0 && offset + length > uint64_t(script.failReadAt))
        return -1;
    const uint64_t available = uint64_t(script.content.size());
    // Reading at or past the end succeeds with zero bytes. This is how a reportedSize larger than
    // the content shows up as a file that ends early.
    if (offset >= available)
        return 0;
    const uint32_t n = uint32_t(qMin<uint64_t>(length, available - offset));
    std::memcpy(buffer, script.content.constData() + offset, n);
    *bytesRead = n;
    return 0;
}

void FakeScanner::addFile(const FakeFileScript& script) {
    files.push_back(std::make_unique<FakeFoundFile>(script));
}

int FakeScanner::Scan(INotifySink* sink) {
    ++scanCount;
    // Scan blocks here until the test releases the gate once.
    if (waitForGate)
        gate.acquire();
    for (const FakeEvent& step : events) {
        IFoundFile* file = nullptr;
        // A found-file event whose index is out of range is sent with a null file.
        if (step.event == kNotifyFoundFile && step.fileIndex >= 0 && step.fileIndex < int(files.size()))
            file = files[size_t(step.fileIndex)].get();
        ++notifyCount;
        // A non-zero answer from the sink ends the scan at once, but Scan still returns success.
        if (sink->Notify(step.event, step.value, 0, 0, 0, file) != 0) {
            stoppedBySink = true;
            return 0;
        }
    }
    // A long scan: progress until the program asks to stop (bounded, so a broken stop fails the
    // test instead of hanging it).
    for (int i = 0; runUntilStopped && i < 20000; ++i) {
        ++notifyCount;
        if (sink->Notify(kNotifyProgress, 50, 0, 0, 0, nullptr) != 0) {
            stoppedBySink = true;
            return 0;
        }
        QThread::msleep(1);
    }
    return 0;
}

int FakeScanner::OpenFile(IFoundFile* file, IFileReader** reader) {
    // The cast assumes the file came from a FakeScanner. A null file or a failOpen script yields
    // -1 and no reader.
    auto* found = static_cast<FakeFoundFile*>(file);
    if (!found || found->script().failOpen)
        return -1;
    // Readers are kept by the library, so the pointer handed out outlives the scan.
    m_lib->readers.push_back(std::make_unique<FakeFileReader>(found, m_lib));
    *reader = m_lib->readers.back().get();
    return 0;
}

int FakePartition::GetInfo(PartitionInfo* info) {
    info->sectorCount = script.sectorCount;
    info->fileSystem = script.fileSystem;
    // The label is capped at 527 units and a terminator is written right after them.
    const int n = qMin(script.label.size(), 527);
    std::memcpy(info->label, script.label.utf16(), size_t(n) * sizeof(char16_t));
    info->label[n] = 0;
    info->inUse = script.inUse ? 1 : 0;
    return 0;
}

FakeRecoveryLib::FakeRecoveryLib() : scanner(this) {}

FakePartition* FakeRecoveryLib::addPartition(const FakePartitionScript& script) {
    partitions.push_back(std::make_unique<FakePartition>(script));
    return partitions.back().get();
}

int FakeRecoveryLib::GetPartitionList(IDiskPartition** table, int* count) {
    int n = 0;
    // At most kPartitionTableSize - 1 entries are filled, so the null end marker always fits. Any
    // extra partitions are left out.
    for (; n < int(partitions.size()) && n < kPartitionTableSize - 1; ++n)
        table[n] = partitions[size_t(n)].get();
    table[n] = nullptr;
    if (count)
        *count = n;
    return 0;
}

// Only paths registered with offerImage open. Any other path sets lastError to "cannot open
// <path>" and returns -1 with *added left at 0.
int FakeRecoveryLib::AddDiskImage(const char* utf8Path, int* added) {
    *added = 0;
    const QString path = QString::fromUtf8(utf8Path);
    if (!m_images.contains(path)) {
        lastError = QStringLiteral("cannot open %1").arg(path);
        return -1;
    }
    // Each call appends the offered partitions again, so adding one image twice lists its
    // partitions twice.
    for (const FakePartitionScript& script : m_images.value(path)) {
        addPartition(script);
        ++*added;
    }
    return 0;
}

// Flags and partition are recorded before openScanResult is consulted, so refused opens are logged
// too. On success the same scanner is always returned.
int FakeRecoveryLib::OpenScan(IDiskPartition* partition, int flags, int*, IDiskScanner** out) {
    openScanFlags.append(flags);
    openedPartitions.append(partition);
    if (openScanResult != 0)
        return openScanResult;
    *out = &scanner;
    return 0;
}

int FakeRecoveryLib::GetLastErrorText(char16_t* buffer, uint32_t* length) {
    // Truncated and terminated like GetPath: at most *length - 1 units, with *length set to the
    // count copied.
    const uint32_t n = qMin<uint32_t>(*length - 1, uint32_t(lastError.size()));
    std::memcpy(buffer, lastError.utf16(), n * sizeof(char16_t));
    buffer[n] = 0;
    *length = n;
    return 0;
}
