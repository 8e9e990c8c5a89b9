#include "media/Thumbnails.h"

#include "platform/Background.h"

#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <algorithm>
#include <memory>

#include <libheif/heif.h>

namespace quelm {

namespace {

// Qt's limit on the memory one decoded image may take, in bytes (the same for libheif's road).
qint64 allocationLimitBytes() { return qint64(QImageReader::allocationLimit()) * 1024 * 1024; }

QSize boundedSize(const QSize& size, int maxPixel) {
    if (maxPixel <= 0 || std::max(size.width(), size.height()) <= maxPixel) return size;
    return size.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage bounded(QImage image, int maxPixel) {
    const QSize target = boundedSize(image.size(), maxPixel);
    if (target == image.size()) return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool isHeif(QFile& file) {
    const QByteArray head = file.peek(64);
    if (!mayBeHeif(head)) return false;
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_maybe;
}

std::optional<QImage> decodeHeif(const QString& path, int maxPixel) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context) return std::nullopt;
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                    heif_image_handle_release);
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 || width * height * 4 > allocationLimitBytes()) return std::nullopt;
    // The default options apply the file's rotation and mirroring.
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || w <= 0 || h <= 0) return std::nullopt;
    QImage out(w, h, QImage::Format_RGBA8888);
    if (out.isNull()) return std::nullopt;
    for (int y = 0; y < h; ++y) std::copy_n(pixels + qsizetype(y) * stride, qsizetype(w) * 4, out.scanLine(y));
    return bounded(std::move(out), maxPixel);
}

} // namespace

bool mayBeHeif(const QByteArray& head) {
    // Every HEIF file opens with its file-type box: a 4-byte size, then "ftyp" and the brand.
    return head.size() >= 12 && head.mid(4, 4) == "ftyp";
}

std::optional<QImage> decodeThumbnail(const QString& path, int maxPixel) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (isHeif(file)) {
        file.close();
        return decodeHeif(path, maxPixel);
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize(boundedSize(size, maxPixel));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return bounded(std::move(image), maxPixel);
}

ThumbnailCache::ThumbnailCache(qint64 maxCostBytes, QObject* parent)
    : QObject(parent),
      cache_(maxCostBytes) {}

QString ThumbnailCache::key(int maxPixel, const QString& path) {
    return QString::number(maxPixel) + QLatin1Char('|') + path;
}

std::optional<QImage> ThumbnailCache::cached(int maxPixel, const QString& path) {
    if (const QImage* image = cache_.object(key(maxPixel, path))) return *image;
    return std::nullopt;
}

bool ThumbnailCache::contains(int maxPixel, const QString& path) const { return cache_.contains(key(maxPixel, path)); }

void ThumbnailCache::insert(int maxPixel, const QString& path, const QImage& image) {
    cache_.insert(key(maxPixel, path), new QImage(image), std::max<qint64>(image.sizeInBytes(), 1));
}

void ThumbnailCache::load(const QString& path, int maxPixel, QObject* context,
                          std::function<void(std::optional<QImage>)> done) {
    if (auto hit = cached(maxPixel, path)) {
        done(std::move(hit));
        return;
    }
    QPointer<QObject> caller(context);
    runInBackground(
        this, [path, maxPixel] { return decodeThumbnail(path, maxPixel); },
        [this, path, maxPixel, caller, generation = generation_, done = std::move(done)](std::optional<QImage> image) {
            if (image && generation == generation_) insert(maxPixel, path, *image);
            if (caller) done(std::move(image));
        });
}

void ThumbnailCache::clear() {
    cache_.clear();
    ++generation_;
}

} // namespace quelm
