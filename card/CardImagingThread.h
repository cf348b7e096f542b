// Saving a card's partition as an image file off the user-interface thread, with progress, speed
// and time left; the finished image can then be scanned instead of the failing card.
#pragma once

#include "recovery/ImageCopier.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

namespace quorvane::card {

// "Copying: 45.20 MB of 100.00 MB at 12.30 MB/s, about 5 s left" (", 4.00 KB unreadable" when
// there is any); "Retrying unreadable areas: ..." in the sector pass.
QString ImagingProgressText(const recovery::ImagingProgress& progress);

// The closing line for a run's result, naming the image and, when sectors were unreadable, the map.
QString ImagingSummaryText(recovery::ImageCopier::Result result, const recovery::ImageCopier& copier,
                           const QString& imagePath);

// The bytes of a partition: size bytes at offset of the device or image file, opened read-only.
// Null (and *error) when it cannot be opened.
std::shared_ptr<const recovery::ByteSource> OpenPartitionSource(const QString& path, quint64 offset,
                                                                quint64 size, QString* error);

class CardImagingThread : public QThread {
    Q_OBJECT
  public:
    explicit CardImagingThread(QObject* parent = nullptr);
    ~CardImagingThread() override;

    // Set before start().
    void setRun(std::shared_ptr<const recovery::ByteSource> source, const QString& imagePath);
    // From the user-interface thread: the run saves its map and ends; the next start clears it.
    void requestStop() { m_stop = true; }

  signals:
    // At most a few times a second: the progress text and the percentage of bytes done.
    void imagingProgress(const QString& text, int percent);
    // usable: the image exists and holds every byte that could be read.
    void imagingFinished(const QString& summary, const QString& imagePath, bool usable);

  protected:
    void run() override;

  private:
    std::shared_ptr<const recovery::ByteSource> m_source;
    QString m_imagePath;
    std::atomic<bool> m_stop{false};
};

} // namespace quorvane::card
