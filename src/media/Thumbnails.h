#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace quelm {

// Decodes a screenshot from its full image (never a thumbnail stored in the file), scaled so that its
// longest side is at most `maxPixel` (smaller pictures keep their size) and turned upright by its
// orientation. HEIC files go through libheif, everything else through Qt's readers (decodeImage); neither
// decodes a picture of more than kMaxSourcePixels. Nothing for a file that is gone, unreadable or no
// picture. Any thread. Only a regular file is read (opened without waiting: a FIFO never blocks), and
// only up to Qt's allocation limit.
std::optional<QImage> decodeThumbnail(const QString& path, int maxPixel);
// The same for a picture file's bytes.
std::optional<QImage> decodeThumbnailData(const QByteArray& data, int maxPixel);
// True when the first bytes of a file (12 or more) could start a HEIF file; only then is libheif
// opened to look at them.
bool mayBeHeif(const QByteArray& head);

// Decoded screenshots at the sizes the screens ask for, keyed "<maxPixel>|<path>". Bounded by cost in
// bytes, the least recently used leaving first. Main thread only; decoding runs in the background. The
// screenshot store owns the one the screens use (ScreenshotStore::thumbnails()).
class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    // 256 MiB: about twenty 2400-pixel shots, or thousands of chip-sized ones.
    static constexpr qint64 kMaxCostBytes = 256LL * 1024 * 1024;

    explicit ThumbnailCache(qint64 maxCostBytes = kMaxCostBytes, QObject* parent = nullptr);

    static QString key(int maxPixel, const QString& path);

    // A cached image (it becomes the most recently used), else nothing.
    std::optional<QImage> cached(int maxPixel, const QString& path);
    bool contains(int maxPixel, const QString& path) const;
    // Keeps an image under its key; one larger than the whole bound is not kept.
    void insert(int maxPixel, const QString& path, const QImage& image);

    // A hit answers `done` at once, before returning, and so does a picture that failed before (no
    // picture is decoded again and again). A miss decodes in the background (never waited for at quit)
    // and answers on the main thread, unless `context` is gone by then; a decoded image, or the
    // failure, is kept even then, and calls that overlap each decode. A decode that started before the
    // last clear() answers its caller but is not kept, so nothing from before a clear comes back.
    void load(const QString& path, int maxPixel, QObject* context, std::function<void(std::optional<QImage>)> done);
    // Whether that picture failed to decode (and is not tried again until forgotten).
    bool failed(int maxPixel, const QString& path) const;
    // Tries the pictures that failed again at their next load (the folder changed).
    void forgetFailures();

    // Empties the cache, failures included.
    void clear();

    int count() const { return int(cache_.count()); }
    qint64 totalCost() const { return cache_.totalCost(); }
    qint64 maxCost() const { return cache_.maxCost(); }

private:
    QCache<QString, QImage> cache_;
    QSet<QString> failed_; // keys of the pictures that did not decode
    quint64 generation_ = 0;
};

} // namespace quelm
