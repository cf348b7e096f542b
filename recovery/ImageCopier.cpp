/*
 * Copies a source into an image file in two passes and keeps an ImageMap of each byte's state,
 * saving the map as text beside the image about once a second and at the end. run loads an
 * existing map only when the image beside it exists and is at least as long as the source; it
 * refuses an image that has no map, then grows the image to the source's size. Pass one reads
 * megabyte-aligned blocks of untried space, and pass two rereads split and unreadable ranges one
 * sector at a time. mark keeps the ranges gapless, ordered and merged.
 */
#include "recovery/ImageCopier.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace recovery {

void ImageMap::reset(uint64_t size) {
    m_size = size;
    m_ranges.clear();
    // A zero size leaves no ranges, so the text of an empty source's map holds only its size line.
    if (size)
        m_ranges.push_back({0, size, Untried});
}

// Rebuilds the list: it copies the part of each old range before start and the part after end, and
// splices the new range in once, at the first range that reaches past start; push joins neighbours
// of the same state. Marking [10,30) copied in a single untried [0,100) gives ? [0,10), + [10,30),
// ? [30,100).
void ImageMap::mark(uint64_t start, uint64_t length, State state) {
    if (start >= m_size || length == 0)
        return;
    const uint64_t end = start + std::min(length, m_size - start);
    std::vector<Range> out;
    out.reserve(m_ranges.size() + 2);
    auto push = [&](uint64_t from, uint64_t to, State s) {
        if (to <= from)
            return;
        if (!out.empty() && out.back().state == s && out.back().start + out.back().length == from)
            out.back().length += to - from;
        else
            out.push_back({from, to - from, s});
    };
    bool placed = false;
    for (const Range& r : m_ranges) {
        const uint64_t rEnd = r.start + r.length;
        push(r.start, std::min(rEnd, start), r.state);
        if (!placed && rEnd > start) {
            push(start, end, state);
            placed = true;
        }
        push(std::max(r.start, end), rEnd, r.state);
    }
    m_ranges = std::move(out);
}

uint64_t ImageMap::bytesIn(State state) const {
    uint64_t total = 0;
    for (const Range& r : m_ranges)
        total += r.state == state ? r.length : 0;
    return total;
}

QByteArray ImageMap::text() const {
    QByteArray text = "# quorvane image map: start, length, state (? untried, * to retry in sectors, "
                      "- unreadable, + copied)\n";
    // Numbers are written as hex with a 0x prefix, which parse reads back with base 0.
    text += "size 0x" + QByteArray::number(qulonglong(m_size), 16) + "\n";
    for (const Range& r : m_ranges)
        text += "0x" + QByteArray::number(qulonglong(r.start), 16) + " 0x" +
                QByteArray::number(qulonglong(r.length), 16) + " " + char(r.state) + "\n";
    return text;
}

bool ImageMap::parse(const QByteArray& text, uint64_t size, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    std::vector<Range> ranges;
    bool sawSize = false;
    uint64_t next = 0;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified collapses runs of spaces or tabs into one space, so the fields split cleanly.
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok1 = false, ok2 = true;
        if (fields.size() == 2 && fields[0] == "size") {
            if (fields[1].toULongLong(&ok1, 0) != size || !ok1)
                return fail(QStringLiteral("the map is of a source of another size"));
            sawSize = true;
            continue;
        }
        if (fields.size() != 3 || fields[2].size() != 1)
            return fail(QStringLiteral("the map has a line it cannot read: %1")
                            .arg(QString::fromLatin1(line.left(80))));
        const uint64_t start = fields[0].toULongLong(&ok1, 0);
        const uint64_t length = fields[1].toULongLong(&ok2, 0);
        const char state = fields[2][0];
        // Each range must start where the previous one ended, beginning at 0. Since start equals
        // next, which never passes size, size - start cannot wrap.
        if (!ok1 || !ok2 || start != next || length == 0 || length > size - start)
            return fail(QStringLiteral("the map's ranges leave gaps, overlap or pass the end"));
        if (state != Untried && state != NeedsSplit && state != Unreadable && state != Copied)
            return fail(QStringLiteral("the map has an unknown state '%1'").arg(QLatin1Char(state)));
        ranges.push_back({start, length, State(state)});
        next = start + length;
    }
    if (!sawSize || next != size)
        return fail(QStringLiteral("the map does not cover the whole source"));
    // The map is replaced only after the whole text has passed, so a rejected map leaves it as it
    // was.
    m_size = size;
    m_ranges.clear();
    for (const Range& r : ranges) {
        if (!m_ranges.empty() && m_ranges.back().state == r.state)
            m_ranges.back().length += r.length;
        else
            m_ranges.push_back(r);
    }
    return true;
}

ImageCopier::ImageCopier(std::shared_ptr<const ByteSource> source, QString imagePath)
    : m_source(std::move(source)), m_imagePath(std::move(imagePath)) {}

ImageCopier::Result ImageCopier::run(const std::function<bool(const ImagingProgress&)>& progress) {
    m_error.clear();
    if (!m_source) {
        m_error = QStringLiteral("no source to copy");
        return Failed;
    }
    const uint64_t size = m_source->size();
    m_map.reset(size);
    const QString mapFile = mapPath();
    if (QFileInfo::exists(mapFile)) {
        // A map whose image is gone (or cut short) would call zeros copied.
        if (!QFileInfo(m_imagePath).isFile() || uint64_t(QFileInfo(m_imagePath).size()) < size) {
            m_error = QStringLiteral(
                          "%1 lists what %2 holds, but that image is missing or shorter than the source; "
                          "move the map away to start again")
                          .arg(mapFile, m_imagePath);
            return Failed;
        }
        QFile in(mapFile);
        if (!in.open(QIODevice::ReadOnly) || !m_map.parse(in.read(1 << 24), size, &m_error)) {
            // m_error was cleared at the start of run, so an empty one here means the open failed,
            // and QFile's error text is shown instead.
            m_error = QStringLiteral("%1: %2").arg(mapFile, m_error.isEmpty() ? in.errorString() : m_error);
            return Failed;
        }
    } else if (QFileInfo::exists(m_imagePath) || QFileInfo(m_imagePath).isSymLink()) {
        m_error =
            QStringLiteral("%1 exists and has no map beside it; it is not written over").arg(m_imagePath);
        return Failed;
    }
    QFile image(m_imagePath);
    if (!image.open(QIODevice::ReadWrite) || (uint64_t(image.size()) < size && !image.resize(qint64(size)))) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_imagePath, image.errorString());
        return Failed;
    }

    auto saveMap = [&]() {
        QSaveFile out(mapFile);
        const QByteArray text = m_map.text();
        if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit())
            return true;
        m_error = QStringLiteral("cannot write %1: %2").arg(mapFile, out.errorString());
        return false;
    };
    // The map is saved before any read so that the image never sits without one; otherwise a later
    // run would refuse the image as unmapped.
    if (!saveMap())
        return Failed;

    const auto started = std::chrono::steady_clock::now();
    auto lastSave = started;
    uint64_t readThisRun = 0;
    ImagingProgress state;
    state.total = size;
    // False when the caller asked to stop; the map is saved now and then, so that a crash or a
    // pulled card loses little.
    auto report = [&](int pass) {
        state.pass = pass;
        state.copied = m_map.bytesIn(ImageMap::Copied);
        state.unreadable = m_map.bytesIn(ImageMap::Unreadable);
        state.pending = m_map.bytesIn(ImageMap::Untried) + m_map.bytesIn(ImageMap::NeedsSplit);
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - started).count();
        // The speed counts only this run's bytes and waits 50 ms before giving a value. At 64 MiB
        // in 8 s the speed is 8 MiB/s, so 400 MiB pending gives 50 seconds left.
        state.bytesPerSecond = seconds > 0.05 ? double(readThisRun) / seconds : 0;
        state.secondsLeft =
            state.bytesPerSecond > 0 ? int64_t(double(state.pending) / state.bytesPerSecond) : -1;
        if (now - lastSave > std::chrono::seconds(1)) {
            lastSave = now;
            saveMap();
        }
        // With no progress callback the run never stops early.
        return !progress || progress(state);
    };
    auto writeAt = [&](uint64_t offset, const char* data, uint64_t length) {
        if (!image.seek(qint64(offset)) || image.write(data, qint64(length)) != qint64(length)) {
            m_error = QStringLiteral("cannot write %1: %2").arg(m_imagePath, image.errorString());
            return false;
        }
        return true;
    };
    auto finish = [&](Result result) {
        const bool flushed = image.flush();
        image.close();
        // The map is saved even when the flush failed; either failure turns the result into
        // Failed.
        if (!saveMap() || !flushed)
            return Failed;
        return result;
    };

    std::vector<char> buffer(kLargeRead);
    // Pass 1: large reads over what was never tried. A read that comes back short copies what it
    // got (whole sectors) and leaves the rest of its block for the sector pass.
    for (;;) {
        // The search restarts from the map's first range on each turn, because mark rebuilds the
        // vector and earlier iterators no longer hold.
        const auto& ranges = m_map.ranges();
        const auto untried = std::find_if(ranges.begin(), ranges.end(), [](const ImageMap::Range& r) {
            return r.state == ImageMap::Untried;
        });
        if (untried == ranges.end())
            break;
        const uint64_t at = untried->start;
        // Reads end at the next megabyte boundary. At 0x180000 the read wants 0x80000 bytes, so
        // every later read is aligned to kLargeRead.
        const uint64_t want = std::min<uint64_t>(kLargeRead - at % kLargeRead, untried->length);
        const size_t got = m_source->readAt(at, buffer.data(), size_t(want));
        // A short read keeps whole sectors only. Getting 1000 of 1048576 bytes keeps 512, and the
        // other 1048064 become NeedsSplit; getting nothing splits the whole block.
        const uint64_t good = got == want ? want : uint64_t(got) / kSector * kSector;
        readThisRun += good;
        if (good && !writeAt(at, buffer.data(), good))
            return finish(Failed);
        m_map.mark(at, good, ImageMap::Copied);
        // mark ignores a zero length, so a full read leaves no NeedsSplit range.
        m_map.mark(at + good, want - good, ImageMap::NeedsSplit);
        if (!report(1))
            return finish(Stopped);
    }
    // Pass 2: what failed, sector by sector with retries; this run's and earlier runs' unreadable
    // sectors alike.
    std::vector<ImageMap::Range> toRetry;
    // The ranges are copied out first because mark rewrites the map's vector during the loop.
    for (const ImageMap::Range& r : m_map.ranges())
        if (r.state == ImageMap::NeedsSplit || r.state == ImageMap::Unreadable)
            toRetry.push_back(r);
    for (const ImageMap::Range& r : toRetry) {
        for (uint64_t at = r.start; at < r.start + r.length;) {
            // Reads stop at sector boundaries, so a range starting mid-sector first reads up to
            // the next boundary.
            const uint64_t want = std::min<uint64_t>(kSector - at % kSector, r.start + r.length - at);
            bool read = false;
            for (int attempt = 0; attempt < kRetries && !read; ++attempt)
                read = m_source->readAt(at, buffer.data(), size_t(want)) == want;
            if (read) {
                readThisRun += want;
                if (!writeAt(at, buffer.data(), want))
                    return finish(Failed);
            } else {
                // Left zero: the image was grown with zeros and nothing was written here.
                static const char zeros[kSector] = {};
                if (!writeAt(at, zeros, want))
                    return finish(Failed);
            }
            // A sector that an earlier run left unreadable and that now reads becomes Copied and
            // merges with its neighbours.
            m_map.mark(at, want, read ? ImageMap::Copied : ImageMap::Unreadable);
            at += want;
            if (!report(2))
                return finish(Stopped);
        }
    }
    // Stopping and failing return earlier; a run that completes reports SomeUnreadable when any
    // byte is still unreadable.
    return finish(m_map.bytesIn(ImageMap::Unreadable) ? SomeUnreadable : Complete);
}

} // namespace recovery
