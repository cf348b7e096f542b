#include "recovery/FoundFile.h"

#include <algorithm>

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
