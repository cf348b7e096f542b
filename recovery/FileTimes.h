// A found file's times, in seconds since 1970-01-01 UTC, each with a flag saying it is known.
#pragma once

#include <cstdint>

namespace recovery {

struct FileTimes {
    enum : uint32_t { Modified = 1, Created = 2, Accessed = 4 };
    int64_t modified = 0;
    int64_t created = 0;
    int64_t accessed = 0;
    uint32_t known = 0; // Modified | Created | Accessed
};

} // namespace recovery
