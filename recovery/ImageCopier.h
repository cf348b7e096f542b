// Copies a card (or one partition of it) into an image file before anything else reads it hard:
// large reads first, then the areas that failed in sector reads with retries. What stays
// unreadable is left zero in the image and listed in a map file beside it, a text list of ranges
// with their state, so that a later run retries only what is missing and resumes where an earlier
// one stopped.
#pragma once

#include "recovery/ByteSource.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace recovery {

// Which bytes of the source are in the image. Ranges cover [0, size) without gaps, in order.
class ImageMap {
  public:
    enum State : char {
        Untried = '?',    // not read yet
        NeedsSplit = '*', // a large read failed here: to be read again sector by sector
        Unreadable = '-', // sectors that failed every retry; zero in the image
        Copied = '+',     // in the image
    };
    struct Range {
        uint64_t start;
        uint64_t length;
        State state;
    };

    void reset(uint64_t size);
    uint64_t size() const { return m_size; }
    void mark(uint64_t start, uint64_t length, State state);
    uint64_t bytesIn(State state) const;
    const std::vector<Range>& ranges() const { return m_ranges; }

    // "# quorvane image map", "size 0x...", then one "0xSTART 0xLENGTH STATE" line per range.
    QByteArray text() const;
    // False (and *error) for text that is no map of a source of size bytes: ranges out of order,
    // overlapping, leaving gaps, past the end, or with an unknown state.
    bool parse(const QByteArray& text, uint64_t size, QString* error);

  private:
    uint64_t m_size = 0;
    std::vector<Range> m_ranges;
};

struct ImagingProgress {
    uint64_t total = 0;
    uint64_t copied = 0;       // in the image so far, this run and earlier ones
    uint64_t unreadable = 0;   // given up on after every retry
    uint64_t pending = 0;      // not read yet, or to be read again in sectors
    double bytesPerSecond = 0; // this run's reading speed
    int64_t secondsLeft = -1;  // -1 while the speed is not known
    int pass = 1;              // 1: large reads, 2: sector reads of what failed
};

class ImageCopier {
  public:
    enum Result { Complete, SomeUnreadable, Stopped, Failed };

    static constexpr uint64_t kLargeRead = 1024 * 1024;
    static constexpr uint64_t kSector = 512;
    static constexpr int kRetries = 3;

    ImageCopier(std::shared_ptr<const ByteSource> source, QString imagePath);

    static QString mapPathFor(const QString& imagePath) { return imagePath + QStringLiteral(".map"); }
    QString mapPath() const { return mapPathFor(m_imagePath); }

    // Copies what the map (if one is beside the image) does not list as copied. progress is called
    // after every read; false stops the run after saving the map. An image file without its map
    // is never written over.
    Result run(const std::function<bool(const ImagingProgress&)>& progress = {});
    const ImageMap& map() const { return m_map; }
    QString errorText() const { return m_error; }

  private:
    std::shared_ptr<const ByteSource> m_source;
    QString m_imagePath;
    ImageMap m_map;
    QString m_error;
};

} // namespace recovery
