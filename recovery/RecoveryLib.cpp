/*
 * Implements the recovery library interface. On first use it builds the partition list from block
 * devices and from images named in an environment variable; images added at run time are appended
 * after those. It opens scanners only on partitions it listed, and it keeps the last error text
 * for GetLastErrorText. One mutex guards the list, the scanners and the error text. Entries are
 * only appended, so the pointers it hands out stay valid while the library lives.
 */
#include "recovery/RecoveryLib.h"

#include "recovery/DiskScanner.h"
#include "recovery/DiskSource.h"
#include "recovery/FileSystemProbe.h"
#include "recovery/PartitionTable.h"
#include "recovery/SliceSource.h"
#include "recovery/TskVolume.h"

#include <QFileInfo>
#include <QString>
#include <cstdlib>

namespace recovery {

RecoveryLib::RecoveryLib(BlockDeviceList::Roots roots) : m_roots(std::move(roots)) {}

RecoveryLib::~RecoveryLib() = default;

// Takes the mutex, which is not recursive, so fail must not be called while the lock is held.
void RecoveryLib::fail(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastError = text;
}

std::string RecoveryLib::lastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

std::vector<std::unique_ptr<EnginePartition>> RecoveryLib::partitionsOf(const std::string& path,
                                                                        std::string* error) {
    std::vector<std::unique_ptr<EnginePartition>> out;
    std::shared_ptr<const ByteSource> disk = DiskSource::open(path, error);
    if (!disk)
        return out;
    const QString fileName = QFileInfo(QString::fromStdString(path)).fileName();
    std::vector<PartitionSlice> slices = PartitionTable::read(*disk);
    // With no partition table, the whole disk is listed as one slice numbered 0.
    const bool whole = slices.empty();
    if (whole)
        slices.push_back({0, disk->size(), 0});
    for (const PartitionSlice& s : slices) {
        auto source = std::make_shared<SliceSource>(disk, s.offset, s.length);
        if (source->size() == 0)
            continue;
        const FileSystemProbe probe = FileSystemProbe::probe(*source);
        EnginePartition::Description d;
        d.kind = kKindImage;
        d.path = path;
        d.offset = s.offset;
        d.length = source->size();
        d.fileSystem = probe.code;
        d.label = probe.label;
        // For NTFS the volume label is read through TSK. If the volume fails to open, the probe's
        // label stays.
        if (probe.code == kFsNtfs) {
            std::string ignored;
            if (auto volume = TskVolume::open(source, &ignored))
                d.label = volume->ntfsLabel();
        }
        // An image holds many volumes named alike (or not at all): the file name tells them apart.
        if (d.label.empty())
            d.label = (whole ? fileName : fileName + QString(" #%1").arg(s.number)).toStdU16String();
        out.push_back(std::make_unique<EnginePartition>(std::move(d), source));
    }
    // The error is set only when no slice gave a partition; a failure opening the disk leaves
    // whatever DiskSource::open reported.
    if (out.empty() && error)
        *error = path + " holds no partition";
    return out;
}

void RecoveryLib::listOnce() {
    // Runs under the caller's lock. The flag is set first, so the list is built at most once.
    if (m_listed)
        return;
    m_listed = true;
    for (auto& d : BlockDeviceList::list(m_roots))
        m_partitions.push_back(std::make_unique<EnginePartition>(std::move(d), nullptr));
    const char* images = std::getenv("QUORVANE_DISK_IMAGES");
    if (!images)
        return;
    // Paths are separated by ':' and empty parts are skipped: "a::b" yields a and b.
    for (const QString& path : QString::fromLocal8Bit(images).split(':', Qt::SkipEmptyParts)) {
        std::string error;
        for (auto& p : partitionsOf(path.toStdString(), &error))
            m_partitions.push_back(std::move(p));
        // Only the last failing image's error is kept. It is written directly because the caller
        // already holds the lock.
        if (!error.empty())
            m_lastError = error;
    }
}

int RecoveryLib::GetPartitionList(IDiskPartition** table, int* count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    listOnce();
    // One slot is kept for the null terminator, so the caller's table needs room for n + 1
    // pointers: 3 partitions fill table[0..2] and put nullptr in table[3].
    const int n = int(std::min<size_t>(m_partitions.size(), kPartitionTableSize - 1));
    if (table) {
        for (int i = 0; i < n; ++i)
            table[i] = m_partitions[size_t(i)].get();
        table[n] = nullptr;
    }
    if (count)
        *count = n;
    return 0;
}

int RecoveryLib::AddDiskImage(const char* utf8Path, int* added) {
    if (added)
        *added = 0;
    if (!utf8Path || !*utf8Path) {
        fail("No disk image given");
        return -1;
    }
    std::string error;
    // The image is read before the lock is taken.
    auto parts = partitionsOf(utf8Path, &error);
    if (parts.empty()) {
        fail(error);
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Listing first keeps devices and environment images ahead of images added here.
    listOnce();
    if (added)
        *added = int(parts.size());
    for (auto& p : parts)
        m_partitions.push_back(std::move(p));
    return 0;
}

// The flags and reserved arguments are not used.
int RecoveryLib::OpenScan(IDiskPartition* partition, int, int*, IDiskScanner** scanner) {
    if (!scanner || !partition) {
        fail("No partition chosen");
        return -1;
    }
    EnginePartition* ours = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The pointer is accepted only if it matches one this library owns, so it can be used as
        // an EnginePartition without a cast.
        for (const auto& p : m_partitions)
            if (p.get() == partition)
                ours = p.get();
    }
    if (!ours) {
        fail("The partition is not one this library listed");
        return -1;
    }
    std::string error;
    std::shared_ptr<const ByteSource> source = ours->open(&error);
    if (!source) {
        fail(error);
        return -1;
    }
    // No file system TSK knows is no failure: the scan then carves the whole partition.
    std::string tskError;
    std::unique_ptr<TskVolume> volume = TskVolume::open(source, &tskError);
    auto made = std::make_unique<DiskScanner>(source, std::move(volume));
    // Scanner errors become the library's last error through fail, which takes the lock itself.
    made->setErrorSink([this](const std::string& reason) { fail(reason); });
    std::lock_guard<std::mutex> lock(m_mutex);
    *scanner = made.get();
    m_scanners.push_back(std::move(made));
    return 0;
}

int RecoveryLib::GetLastErrorText(char16_t* buffer, uint32_t* length) {
    if (!buffer || !length || *length == 0)
        return -1;
    const std::u16string text = QString::fromStdString(lastError()).toStdU16String();
    // *length holds the buffer size in UTF-16 units, including the terminator, and comes back as
    // the count written without it: with size 5 and an 8-unit text, 4 units and a terminator are
    // written and *length becomes 4.
    const size_t n = std::min<size_t>(text.size(), *length - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    *length = uint32_t(n);
    return 0;
}

} // namespace recovery
