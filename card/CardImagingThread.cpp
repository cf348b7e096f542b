/*
 * Turns a partition into an image file on a worker thread and phrases its progress and result as
 * text. OpenPartitionSource gives either the whole device or a slice of it, setRun hands that
 * source and the image path to the thread, and run() drives an ImageCopier whose progress callback
 * emits throttled signals and polls the stop flag. The only state shared across threads is that
 * atomic stop flag, which requestStop sets and setRun clears.
 */
#include "card/CardImagingThread.h"

#include "card/FormatFileSize.h"
#include "recovery/DiskSource.h"
#include "recovery/SliceSource.h"

#include <QElapsedTimer>

namespace quorvane::card {

namespace {

// Negative seconds mean no estimate yet; larger values drop the seconds, so 3725 becomes "about 1
// h 2 min left".
QString durationText(int64_t seconds) {
    if (seconds < 0)
        return QStringLiteral("time left not known yet");
    if (seconds < 60)
        return QStringLiteral("about %1 s left").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("about %1 min %2 s left").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("about %1 h %2 min left").arg(seconds / 3600).arg(seconds / 60 % 60);
}

} // namespace

// Pass 1 is the first copy; any other pass number reads as a retry.
QString ImagingProgressText(const recovery::ImagingProgress& p) {
    QString text =
        QStringLiteral("%1: %2 of %3 at %4/s, %5")
            .arg(p.pass == 1 ? QStringLiteral("Copying") : QStringLiteral("Retrying unreadable areas"),
                 FormatFileSizeText(p.copied), FormatFileSizeText(p.total),
                 FormatFileSizeText(quint64(p.bytesPerSecond)), durationText(p.secondsLeft));
    if (p.unreadable)
        text += QStringLiteral(", %1 unreadable").arg(FormatFileSizeText(p.unreadable));
    return text;
}

QString ImagingSummaryText(recovery::ImageCopier::Result result, const recovery::ImageCopier& copier,
                           const QString& imagePath) {
    // Failed, and any value the switch does not list, falls through to the error line after it.
    switch (result) {
    case recovery::ImageCopier::Complete:
        return QStringLiteral("Saved %1 (%2), every sector read.")
            .arg(imagePath, FormatFileSizeText(copier.map().size()));
    case recovery::ImageCopier::SomeUnreadable:
        return QStringLiteral("Saved %1; %2 could not be read and are zero there, listed in %3. Save again "
                              "to the same file to retry only those.")
            .arg(imagePath, FormatFileSizeText(copier.map().bytesIn(recovery::ImageMap::Unreadable)),
                 copier.mapPath());
    case recovery::ImageCopier::Stopped:
        return QStringLiteral("Stopped with %1 of %2 saved. Save again to the same file to go on where it "
                              "stopped.")
            .arg(FormatFileSizeText(copier.map().bytesIn(recovery::ImageMap::Copied)),
                 FormatFileSizeText(copier.map().size()));
    case recovery::ImageCopier::Failed:
        break;
    }
    return QStringLiteral("The image could not be saved: %1.").arg(copier.errorText());
}

std::shared_ptr<const recovery::ByteSource> OpenPartitionSource(const QString& path, quint64 offset,
                                                                quint64 size, QString* error) {
    std::string why;
    std::shared_ptr<const recovery::ByteSource> disk = recovery::DiskSource::open(path.toStdString(), &why);
    if (!disk) {
        if (error)
            *error = QString::fromStdString(why);
        return nullptr;
    }
    // A zero size with offset 0 means the whole device, so no slice is needed.
    if (offset == 0 && (size == 0 || size == disk->size()))
        return disk;
    if (offset >= disk->size()) {
        if (error)
            *error = QStringLiteral("the partition lies past the end of %1").arg(path);
        return nullptr;
    }
    // The slice is cut at the device end: offset 800 and size 500 on a 1000-byte disk give 200
    // bytes.
    return std::make_shared<recovery::SliceSource>(disk, offset, qMin<quint64>(size, disk->size() - offset));
}

CardImagingThread::CardImagingThread(QObject* parent) : QThread(parent) {}

// The stop request ends the copier's loop at its next progress call, so wait() returns instead of
// blocking until the copy finishes.
CardImagingThread::~CardImagingThread() {
    requestStop();
    wait();
}

void CardImagingThread::setRun(std::shared_ptr<const recovery::ByteSource> source, const QString& imagePath) {
    m_source = std::move(source);
    m_imagePath = imagePath;
    // The flag is cleared here, so a stop from an earlier run does not end this one at once.
    m_stop = false;
}

void CardImagingThread::run() {
    recovery::ImageCopier copier(m_source, m_imagePath);
    QElapsedTimer clock;
    clock.start();
    bool first = true;
    const recovery::ImageCopier::Result result = copier.run([&](const recovery::ImagingProgress& p) {
        // The first report always goes out, then at most one every 250 ms.
        if (first || clock.elapsed() >= 250) {
            first = false;
            clock.restart();
            // Unreadable bytes count as done: 45 copied plus 5 unreadable of 100 gives 50%; a zero
            // total reports 100%.
            const quint64 done = p.copied + p.unreadable;
            emit imagingProgress(ImagingProgressText(p), p.total ? int(done * 100 / p.total) : 100);
        }
        // Returning false once a stop was requested tells the copier to end its run.
        return !m_stop.load();
    });
    // Only these two results leave an image worth scanning.
    const bool usable =
        result == recovery::ImageCopier::Complete || result == recovery::ImageCopier::SomeUnreadable;
    emit imagingFinished(ImagingSummaryText(result, copier, m_imagePath), m_imagePath, usable);
}

} // namespace quorvane::card
