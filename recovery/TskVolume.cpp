/*
 * Opens a file system with The Sleuth Kit over a ByteSource by registering an external image whose
 * read callback forwards to the source's readAt. open builds the image record, gives it to TSK,
 * then has TSK detect the file system at offset 0 of the source. The volume keeps the source alive
 * because the record holds only a raw pointer to it. The destructor closes the file system before
 * the image it reads from, and ntfsLabel reads the resident volume-name attribute of NTFS metadata
 * record 3.
 */
#include "recovery/TskVolume.h"

#include "recovery/ByteSource.h"
#include "recovery/WalkResult.h"

#include <algorithm>
#include <cstdlib>
#include <tsk/libtsk.h>

namespace recovery {

namespace {

// TSK's image record must come first: TSK hands our callbacks the record it was given.
struct ExternalImage {
    TSK_IMG_INFO info;
    const ByteSource* source;
};

// Returns the count readAt delivered, so a short read at the end of the source reaches TSK as a
// short count; a negative offset is answered with -1 without touching the source.
ssize_t readExternal(TSK_IMG_INFO* img, TSK_OFF_T offset, char* buffer, size_t length) {
    if (offset < 0)
        return -1;
    const auto* image = reinterpret_cast<ExternalImage*>(img);
    return ssize_t(image->source->readAt(uint64_t(offset), buffer, length));
}

// TSK calls this when the image is closed; the record came from calloc in open, so free releases
// it.
void closeExternal(TSK_IMG_INFO* img) {
    std::free(img);
}

void statExternal(TSK_IMG_INFO*, FILE*) {}

} // namespace

TskVolume::~TskVolume() {
    if (m_fs)
        tsk_fs_close(m_fs);
    if (m_img)
        tsk_img_close(m_img);
}

std::unique_ptr<TskVolume> TskVolume::open(std::shared_ptr<const ByteSource> source, std::string* error) {
    std::unique_ptr<TskVolume> volume(new TskVolume);
    volume->m_source = std::move(source);
    const uint64_t size = volume->m_source->size();
    if (size == 0) {
        if (error)
            *error = "The partition is empty";
        return nullptr;
    }
    // calloc: TSK expects the rest of its record (cache, names) zeroed.
    auto* image = static_cast<ExternalImage*>(std::calloc(1, sizeof(ExternalImage)));
    if (!image)
        return nullptr;
    image->source = volume->m_source.get();
    tsk_error_reset();
    // 512 is the sector size handed to TSK.
    volume->m_img =
        tsk_img_open_external(image, TSK_OFF_T(size), 512, readExternal, closeExternal, statExternal);
    if (!volume->m_img) {
        std::free(image);
        const std::string why = takeTskError("The Sleuth Kit cannot read the partition");
        if (error)
            *error = why;
        return nullptr;
    }
    // Offset 0 within the source: the file system is looked for at the source's first byte.
    volume->m_fs = tsk_fs_open_img(volume->m_img, 0, TSK_FS_TYPE_DETECT);
    if (!volume->m_fs) {
        const std::string why = takeTskError("No file system found");
        if (error)
            *error = why;
        return nullptr;
    }
    return volume;
}

std::u16string TskVolume::ntfsLabel() const {
    std::u16string label;
    if (!m_fs || !TSK_FS_TYPE_ISNTFS(m_fs->ftype))
        return label;
    TSK_FS_FILE* file = tsk_fs_file_open_meta(m_fs, nullptr, 3); // $Volume
    if (!file) {
        tsk_error_reset();
        return label;
    }
    const TSK_FS_ATTR* attr = tsk_fs_file_attr_get_type(file, TSK_FS_ATTR_TYPE_NTFS_VNAME, 0, 0);
    // Only a resident attribute has its bytes in rd.buf, so a missing or non-resident name leaves
    // the label empty.
    if (attr && (attr->flags & TSK_FS_ATTR_RES) && attr->rd.buf) {
        // UTF-16LE; a label has at most 32 characters.
        const size_t bytes =
            size_t(std::min<TSK_OFF_T>(std::min<TSK_OFF_T>(attr->size, TSK_OFF_T(attr->rd.buf_size)), 64));
        // Each pair of bytes is read low byte first; an odd last byte is dropped, and the 64-byte
        // cap stops at 32 characters.
        for (size_t i = 0; i + 1 < bytes; i += 2)
            label.push_back(char16_t(attr->rd.buf[i] | attr->rd.buf[i + 1] << 8));
    }
    tsk_fs_file_close(file);
    // Clears any error TSK set during the lookup, so it cannot reach a later takeTskError.
    tsk_error_reset();
    return label;
}

} // namespace recovery
