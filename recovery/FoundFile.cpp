#include "recovery/FoundFile.h"

#include <algorithm>
#include <vector>

namespace recovery {

FoundFile::FoundFile(std::u16string path, std::u16string description, PieceSource content, Verdict verdict)
    : m_path(std::move(path)), m_description(std::move(description)), m_content(std::move(content)),
      m_verdict(std::move(verdict)) {}

int FoundFile::GetStatus() {
    switch (m_verdict.status) {
    case FileStatus::Verified:
        return kFileVerified;
    case FileStatus::Damaged:
        return kFileDamaged;
    case FileStatus::Unverified:
        break;
    }
    return kFileUnverified;
}

uint64_t FoundFile::GetSize() {
    return m_content.size();
}

const char16_t* FoundFile::GetDescription() {
    return m_description.c_str();
}

int FoundFile::GetPath(char16_t* buffer, uint32_t* length) {
    if (!buffer || !length || *length == 0)
        return -1;
    const size_t room = *length - 1;
    std::u16string text = m_path;
    if (text.size() > room) {
        // Too long for the caller's buffer: keep the trailing folders and the whole file name,
        // dropping leading folders, so the name and extension survive.
        size_t cut = text.size() - room;
        const size_t slash = text.find(u'/', cut);
        cut = slash == std::u16string::npos ? cut : slash;
        text = text.substr(cut);
        if (text.size() > room)
            text = text.substr(text.size() - room);
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    *length = uint32_t(text.size());
    return 0;
}

int FoundFile::GetTimes(FoundFileTimes* times) {
    if (!times || m_times.known == 0)
        return -1;
    *times = {m_times.modified, m_times.created, m_times.accessed, 0, 0};
    times->known = (m_times.known & FileTimes::Modified ? kTimeModified : 0) |
                   (m_times.known & FileTimes::Created ? kTimeCreated : 0) |
                   (m_times.known & FileTimes::Accessed ? kTimeAccessed : 0);
    return 0;
}

int FoundFile::GetByteRuns(FoundFileRun* runs, uint32_t* count) {
    if (!count || (!runs && *count))
        return -1;
    std::vector<FoundFileRun> all;
    const uint64_t size = m_content.size();
    uint64_t at = 0;
    auto add = [&](uint64_t fileOffset, uint64_t length, uint32_t kind, uint64_t where) {
        if (length)
            all.push_back({fileOffset, kind == kRunOnCard ? where : 0, length, kind, 0});
    };
    for (const FilePiece& p : m_content.pieces()) {
        if (p.fileOffset >= size)
            break;
        // Bytes between pieces read as zeros.
        if (p.fileOffset > at)
            add(at, p.fileOffset - at, kRunZeros, 0);
        const uint64_t length = std::min<uint64_t>(p.length, size - p.fileOffset);
        const uint32_t kind = p.kind == FilePiece::Disk   ? kRunOnCard
                              : p.kind == FilePiece::Zero ? kRunZeros
                                                          : kRunInRecord;
        add(p.fileOffset, length, kind, p.diskOffset);
        at = std::max(at, p.fileOffset + length);
    }
    if (at < size)
        add(at, size - at, m_content.pieces().empty() && m_content.hasFallback() ? kRunUnlocated : kRunZeros,
            0);
    const size_t room = *count;
    std::copy_n(all.begin(), std::min(room, all.size()), runs);
    *count = uint32_t(std::min<size_t>(all.size(), UINT32_MAX));
    return 0;
}

int FoundFile::Read(void* buffer, uint32_t length, uint64_t offset, uint32_t* bytesRead) {
    if (!bytesRead || (!buffer && length))
        return -1;
    *bytesRead = 0;
    if (offset >= m_content.size() || length == 0)
        return 0;
    const size_t want = size_t(std::min<uint64_t>(length, m_content.size() - offset));
    const size_t got = m_content.readAt(offset, buffer, want);
    *bytesRead = uint32_t(got);
    // Bytes that exist but cannot be read (an image cut short, a failing card) end the file.
    return got == 0 ? -1 : 0;
}

} // namespace recovery
