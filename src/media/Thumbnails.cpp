#include "media/Thumbnails.h"

#include "platform/FeatureModule.h"
#include "platform/Unawaited.h"

#include "modules/ModuleEntryPoints.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

bool mayBeHeif(const QByteArray& head) {
    // Every HEIF file opens with its file-type box: a 4-byte size, then "ftyp" and the brand.
    return head.size() >= 12 && head.mid(4, 4) == "ftyp";
}

std::optional<QImage> decodeThumbnailData(const QByteArray& data, int maxPixel) {
    if (mayBeHeif(data)) {
        // libheif lives in a module of its own, loaded by the first picture that may be HEIF. Without it
        // such a picture cannot be decoded, like a broken file.
        auto* decodeHeif = FeatureModule::function<modules::DecodeHeif>(modules::kHeifModule, modules::kDecodeHeif);
        if (!decodeHeif) return std::nullopt;
        QImage image;
        switch (decodeHeif(data, allocationLimitBytes(), &image)) {
        case modules::HeifResult::decoded: return bounded(std::move(image), maxPixel);
        case modules::HeifResult::undecodable: return std::nullopt;
        case modules::HeifResult::notHeif: break;
        }
    }
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize(boundedSize(size, maxPixel));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return bounded(std::move(image), maxPixel);
}

static std::optional<QByteArray> readPictureFile(const QString& path) {
    // Opened without waiting (a FIFO with nobody writing would block the open for ever), and read only
    // when it is a regular file of a size a picture can have.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > allocationLimitBytes()) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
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
    if (failed_.contains(key(maxPixel, path))) {
        done(std::nullopt);
        return;
    }
    QPointer<QObject> caller(context);
    // A file of a stalled network folder never keeps the program from quitting.
    runInBackgroundUnawaited(
        this, [path, maxPixel] { return decodeThumbnail(path, maxPixel); },
        [this, path, maxPixel, caller, generation = generation_, done = std::move(done)](std::optional<QImage> image) {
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
