// A file system opened by The Sleuth Kit over one of our byte sources, so that TSK reads through
// the same bounds-checked window as everything else (a partition of an image or device).
#pragma once

#include <memory>
#include <string>

struct TSK_IMG_INFO;
struct TSK_FS_INFO;

namespace recovery {

class ByteSource;

class TskVolume {
  public:
    ~TskVolume();
    // Opens the file system on source; null with error set when TSK recognises none. TSK keeps
    // its error text per thread, so the text is taken here on the opening thread.
    static std::unique_ptr<TskVolume> open(std::shared_ptr<const ByteSource> source, std::string* error);

    TSK_FS_INFO* fs() const { return m_fs; }
    // The volume name NTFS keeps in its $Volume record; empty for other file systems.
    std::u16string ntfsLabel() const;

  private:
    TskVolume() = default;
    std::shared_ptr<const ByteSource> m_source;
    TSK_IMG_INFO* m_img = nullptr;
    TSK_FS_INFO* m_fs = nullptr;
};

} // namespace recovery
