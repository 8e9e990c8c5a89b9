/*
 * Decodes picture files into size-bounded images and caches them per path and requested size.
 * decodeThumbnail reads the bytes with readPictureFile, then decodes them with libheif when they
 * look like HEIF and with decodeImage otherwise. ThumbnailCache keys each image by
 * "maxPixel|path". load answers from the cache or from the set of known failures, and otherwise
 * decodes in the background. It stores the result only if clear has not run in the meantime, which
 * the generation counter tracks. clear empties both the cache and the failure set, while
 * forgetFailures empties only the failures.
 */
#include "media/Thumbnails.h"

#include "media/Images.h"

#include "platform/Unawaited.h"

#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libheif/heif.h>

namespace quelm {

namespace {

// Qt's limit on the memory one decoded image may take, in bytes (the same for libheif's road).
qint64 allocationLimitBytes() { return qint64(QImageReader::allocationLimit()) * 1024 * 1024; }

bool isHeif(const QByteArray& data) {
    // Only the head is checked: the cheap "ftyp" test first, then libheif's own sniffing, where a
    // "maybe" also counts.
    const QByteArray head = data.left(64);
    if (!mayBeHeif(head)) return false;
    const heif_filetype_result kind =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_maybe;
}

std::optional<QImage> decodeHeif(const QByteArray& data, int maxPixel) {
    // Each libheif object is held by a unique_ptr with its release function, so every early return
    // frees it.
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context) return std::nullopt;
    // `data` outlives the context.
    if (heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                    heif_image_handle_release);
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    // The pixel count is worked out in qint64 before decoding, so a huge declared size neither
    // overflows nor gets decoded.
    if (width <= 0 || height <= 0 || width * height > kMaxSourcePixels) return std::nullopt;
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
    // Rows are copied one at a time because libheif's stride may be larger than the width × 4
    // bytes of RGBA.
    for (int y = 0; y < h; ++y) std::copy_n(pixels + qsizetype(y) * stride, qsizetype(w) * 4, out.scanLine(y));
    return boundedImage(std::move(out), maxPixel);
}

} // namespace

bool mayBeHeif(const QByteArray& head) {
    // Every HEIF file opens with its file-type box: a 4-byte size, then "ftyp" and the brand.
    return head.size() >= 12 && head.mid(4, 4) == "ftyp";
}

std::optional<QImage> decodeThumbnailData(const QByteArray& data, int maxPixel) {
    // The format is chosen from the bytes, not from the file name's extension.
    if (isHeif(data)) return decodeHeif(data, maxPixel);
    return decodeImage(data, maxPixel);
}

static std::optional<QByteArray> readPictureFile(const QString& path) {
    // Opened without waiting (a FIFO with nobody writing would block the open for ever), and read only
    // when it is a regular file of a size a picture can have.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // An empty file is refused, and so is one larger than one decoded image may be; it is checked
    // before any memory is allocated.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > allocationLimitBytes()) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        // A read interrupted by a signal is retried. End of file or an error stops the loop with
        // what has been read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    data.truncate(got); // a file that shrank meanwhile is decoded as far as it goes
    return data;
}

std::optional<QImage> decodeThumbnail(const QString& path, int maxPixel) {
    const std::optional<QByteArray> data = readPictureFile(path);
    if (!data) return std::nullopt;
    return decodeThumbnailData(*data, maxPixel);
}

ThumbnailCache::ThumbnailCache(qint64 maxCostBytes, QObject* parent)
    : QObject(parent),
      cache_(maxCostBytes) {}

QString ThumbnailCache::key(int maxPixel, const QString& path) {
    // For example, "256|/a/b.png": each size of a path is cached on its own.
    return QString::number(maxPixel) + QLatin1Char('|') + path;
}

std::optional<QImage> ThumbnailCache::cached(int maxPixel, const QString& path) {
    if (const QImage* image = cache_.object(key(maxPixel, path))) return *image;
    return std::nullopt;
}

bool ThumbnailCache::contains(int maxPixel, const QString& path) const { return cache_.contains(key(maxPixel, path)); }

void ThumbnailCache::insert(int maxPixel, const QString& path, const QImage& image) {
    // The QCache takes ownership of the copy. The cost is the image's byte size, with a minimum of
    // 1 so that a null image is still counted.
    cache_.insert(key(maxPixel, path), new QImage(image), std::max<qint64>(image.sizeInBytes(), 1));
}

void ThumbnailCache::load(const QString& path, int maxPixel, QObject* context,
                          std::function<void(std::optional<QImage>)> done) {
    // Hits and known failures call done at once, before load returns; other requests call it
    // later, from the background task.
    if (auto hit = cached(maxPixel, path)) {
        done(std::move(hit));
        return;
    }
    if (failed_.contains(key(maxPixel, path))) {
        done(std::nullopt);
        return;
    }
    QPointer<QObject> caller(context);
    // A file of a stalled network folder never keeps the program from quitting.
    runInBackgroundUnawaited(
        this, [path, maxPixel] { return decodeThumbnail(path, maxPixel); },
        [this, path, maxPixel, caller, generation = generation_, done = std::move(done)](std::optional<QImage> image) {
            // A decode that began before clear() is neither cached nor marked failed, yet it still
            // reaches a live caller.
            if (generation == generation_) {
                if (image)
                    insert(maxPixel, path, *image);
                else
                    failed_.insert(key(maxPixel, path));
            }
            if (caller) done(std::move(image));
        });
}

bool ThumbnailCache::failed(int maxPixel, const QString& path) const { return failed_.contains(key(maxPixel, path)); }

void ThumbnailCache::forgetFailures() { failed_.clear(); }

void ThumbnailCache::clear() {
    cache_.clear();
    failed_.clear();
    ++generation_;
}

} // namespace quelm
