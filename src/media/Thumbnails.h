#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace quelm {

// Decodes a screenshot from its full image (never a thumbnail stored in the file), scaled so that its
// longest side is at most `maxPixel` (smaller pictures keep their size) and turned upright by its
// orientation. HEIC files go through libheif, everything else through Qt's readers; Qt's allocation
// limit holds for both. Nothing for a file that is gone, unreadable or no picture. Any thread.
std::optional<QImage> decodeThumbnail(const QString& path, int maxPixel);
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

    // A hit answers `done` at once, before returning. A miss decodes in the background and answers on
    // the main thread, unless `context` is gone by then; a decoded image is cached even then, nothing
    // is cached on failure, and calls that overlap each decode. A decode that started before the last
    // clear() answers its caller but is not cached, so nothing from before a clear comes back.
    void load(const QString& path, int maxPixel, QObject* context, std::function<void(std::optional<QImage>)> done);

    // Empties the cache.
    void clear();

    int count() const { return int(cache_.count()); }
    qint64 totalCost() const { return cache_.totalCost(); }
    qint64 maxCost() const { return cache_.maxCost(); }

private:
    QCache<QString, QImage> cache_;
    quint64 generation_ = 0;
};

} // namespace quelm
