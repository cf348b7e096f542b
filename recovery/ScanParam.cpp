#include "recovery/ScanParam.h"

#include <cstring>

namespace recovery {

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Other spellings of a requested type that name the same format.
const char* const kAliases[][2] = {{"jpg", "jpeg"}, {"jpg", "jpe"},  {"jpg", "jfif"}, {"tif", "tiff"},
                                   {"htm", "html"}, {"mpg", "mpeg"}, {"mid", "midi"}, {"aif", "aiff"}};

} // namespace

int ScanParam::AddFileType(const char* extension) {
    if (!extension)
        return -1;
    // Extensions are short; a missing terminator must not run us through memory.
    const size_t n = strnlen(extension, 64);
    std::string type = lower(std::string(extension, n));
    while (!type.empty() && type.front() == '.')
        type.erase(type.begin());
    if (type.empty())
        return -1;
    m_types.insert(type);
    for (const auto& alias : kAliases)
        if (type == alias[0])
            m_types.insert(alias[1]);
    return 0;
}

int ScanParam::SetScanMode(int mode) {
    m_mode = mode;
    return 0;
}

bool ScanParam::wants(const std::string& extension) const {
    return m_types.empty() || m_types.count(lower(extension)) > 0;
}

} // namespace recovery
