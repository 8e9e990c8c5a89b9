/*
 * Decodes pictures within size and memory limits, encodes PNG, takes an accent colour from a
 * cover, and finds and reads application icons. decodeImage and decodeImageFile both go through
 * decodeFrom. It rejects sources that are too large, judged by the header's size, and asks the
 * reader for a scaled decode; boundedImage then finishes the scaling. Bundle icons are found
 * through the Info.plist's CFBundleIconFile, read, drawn at 768 pixels and cropped.
 * installIconStamp names the same files with their size and time, so a changed stamp means a
 * changed icon.
 */
#include "media/Images.h"

#include "platform/DesktopIcons.h"
#include "platform/Files.h"
#include "platform/PropertyList.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace quelm {

namespace {

QSize boundedSize(const QSize& size, int maxSide) {
    if (maxSide <= 0 || std::max(size.width(), size.height()) <= maxSide) return size;
    // 1280 x 640 with maxSide 640 gives 640 x 320. expandedTo keeps a 10000 x 1 strip at 640 x 1
    // instead of 640 x 0.
    return size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

std::optional<QImage> decodeFrom(QImageReader& reader, int maxSide) {
    reader.setAutoTransform(true);
    // Qt's allocation limit is in megabytes, so a decode needing more than 512 MB fails here.
    reader.setAllocationLimit(512);
    const QSize size = reader.size();
    // When the header gives no size, neither the pixel check nor the scaled decode applies, and
    // only boundedImage limits the result.
    if (size.isValid()) {
        if (qint64(size.width()) * qint64(size.height()) > kMaxSourcePixels) return std::nullopt;
        reader.setScaledSize(boundedSize(size, maxSide));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Bounded again because the reader may return a larger image than the scaled size asked for,
    // or the size may have been unknown.
    return boundedImage(std::move(image), maxSide);
}

} // namespace

QImage boundedImage(QImage image, int maxSide) {
    const QSize target = boundedSize(image.size(), maxSide);
    if (target == image.size()) return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<QImage> decodeImage(const QByteArray& bytes, int maxSide) {
    if (bytes.isEmpty()) return std::nullopt;
    // QBuffer takes a non-const QByteArray pointer. The copy shares the data implicitly until it
    // is written.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    return decodeFrom(reader, maxSide);
}

std::optional<QImage> decodeImageFile(const QString& path, int maxSide) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&file);
    return decodeFrom(reader, maxSide);
}

QByteArray pngBytes(const QImage& image) {
    if (image.isNull()) return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return out;
}

std::optional<QColor> coverTint(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    // The first conversion fixes the byte order the loop reads as red, green, blue, alpha, and the
    // second keeps it after scaling. Being premultiplied, transparent pixels read dark and fall
    // under the brightness test.
    const QImage small = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                             .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (small.width() != 32 || small.height() != 32) return std::nullopt;

    struct Bucket {
        double weight = 0, r = 0, g = 0, b = 0;
    };
    Bucket buckets[24];
    for (int y = 0; y < 32; ++y) {
        const uchar* row = small.constScanLine(y);
        for (int x = 0; x < 32; ++x) {
            const uchar* px = row + x * 4;
            const double r = px[0] / 255.0, g = px[1] / 255.0, b = px[2] / 255.0;
            const double mx = std::max({r, g, b});
            const double mn = std::min({r, g, b});
            // Dark pixels (value 0.25 or less) and greyish ones (saturation 0.25 or less) do not
            // vote.
            if (mx <= 0.25) continue;
            const double s = (mx - mn) / mx;
            if (s <= 0.25) continue;
            double h;
            // Hue is counted in sixths of the circle. Pure red gives 0 and bucket 0; pure blue
            // gives 4, which becomes 0.667 and bucket 16.
            if (mx == r)
                h = (g - b) / (mx - mn);
            else if (mx == g)
                h = (b - r) / (mx - mn) + 2;
            else
                h = (r - g) / (mx - mn) + 4;
            // Wraps negative hues: r 1, g 0, b 0.5 gives -0.5, then -0.083, then 0.917, which
            // falls in bucket 22.
            h = std::fmod(h / 6.0, 1.0);
            if (h < 0) h += 1;
            // Clamps a hue that rounds up to 1.0 into the last of the 24 buckets.
            const int bucket = std::min(int(h * 24), 23);
            // Weighting by value times saturation lets bright, vivid pixels count more than pale
            // or dim ones.
            const double weight = mx * s;
            buckets[bucket].weight += weight;
            buckets[bucket].r += r * weight;
            buckets[bucket].g += g * weight;
            buckets[bucket].b += b * weight;
        }
    }
    // The strict comparison lets the lower-numbered bucket win a tie.
    int chosen = 0;
    for (int i = 1; i < 24; ++i)
        if (buckets[i].weight > buckets[chosen].weight) chosen = i;
    const Bucket& best = buckets[chosen];
    // Every pixel was skipped, so there is no accent.
    if (!(best.weight > 0)) return std::nullopt;
    const QColor mean =
        QColor::fromRgbF(float(best.r / best.weight), float(best.g / best.weight), float(best.b / best.weight), 1.0f);
    float h = 0, s = 0, v = 0, a = 0;
    mean.getHsvF(&h, &s, &v, &a);
    // getHsvF reports hue -1 for a colour without hue. It is treated as red.
    if (h < 0) h = 0;
    // Raises the mean to at least 0.55 saturation and 0.85 value, keeping its hue.
    return QColor::fromHsvF(h, std::max(s, 0.55f), std::max(v, 0.85f), 1.0f);
}

std::optional<QString> nativeBuildIcon(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) return std::nullopt;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        // Build folders come in unsorted listing order, so with several of them the first match
        // depends on the file system.
        if (!entry.endsWith(QLatin1String("_build"))) continue;
        QStringList subs =
            QDir(dir.filePath(entry) + QStringLiteral("/extract"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        // Sorted so that among one build's sub-folders the lowest name with an icon wins.
        std::sort(subs.begin(), subs.end());
        for (const QString& sub : subs) {
            const QString icon = dir.filePath(entry) + QStringLiteral("/extract/") + sub + QStringLiteral("/icon.jpg");
            if (QFileInfo::exists(icon)) return icon;
        }
    }
    return std::nullopt;
}

namespace {

std::optional<QVariantMap> infoDictionary(const QString& bundlePath) {
    const auto plist = Plist::readFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (!plist || plist->typeId() != QMetaType::QVariantMap) return std::nullopt;
    return plist->toMap();
}

} // namespace

bool bundleDeclaresIcon(const QString& bundlePath) {
    const auto info = infoDictionary(bundlePath);
    if (!info) return false;
    return info->contains(QStringLiteral("CFBundleIconFile")) || info->contains(QStringLiteral("CFBundleIconName")) ||
           info->contains(QStringLiteral("CFBundleIcons"));
}

namespace {

// The files a bundle's icon may be read from, in the order they are tried: those named by its
// CFBundleIconFile that are files inside its Resources folder.
QStringList appIconCandidates(const QString& bundlePath) {
    const auto info = infoDictionary(bundlePath);
    if (!info) return {};
    const QVariant iconFile = info->value(QStringLiteral("CFBundleIconFile"));
    if (iconFile.typeId() != QMetaType::QString || iconFile.toString().isEmpty()) return {};
    const QString resources = bundlePath + QStringLiteral("/Contents/Resources");
    const QString name = iconFile.toString();
    // chopped(5) removes ".icns". For "AppIcon.icns" the names tried are "AppIcon.png", then
    // "AppIcon.icns"; a name ending in ".png" is tried as given first.
    const QString base = name.endsWith(QLatin1String(".icns"), Qt::CaseInsensitive) ? name.chopped(5) : name;
    QStringList names;
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) names << name;
    names << base + QStringLiteral(".png") << name;
    QStringList candidates;
    for (const QString& candidate : std::as_const(names)) {
        const QString path = resources + QLatin1Char('/') + candidate;
        // The name comes from the bundle: it may only point at a file inside its Resources folder.
        if (Files::isInside(path, resources) && QFileInfo(path).isFile()) candidates << path;
    }
    return candidates;
}

QString fileStamp(const QString& path) {
    const QFileInfo info(path);
    // A missing file still gets a stamp, distinct from any present file's, so its appearing
    // changes the stamp.
    if (!info.exists()) return path + QStringLiteral(" -");
    return QStringLiteral("%1 %2 %3").arg(path).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

std::optional<QImage> appIconImage(const QString& bundlePath) {
    std::optional<QImage> icon;
    // The first candidate that decodes wins. A maxSide of 0 keeps it at its own size.
    for (const QString& path : appIconCandidates(bundlePath)) {
        icon = decodeImageFile(path, 0);
        if (icon) break;
    }
    if (!icon) return std::nullopt;

    const QImage drawn = icon->scaled(768, 768, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const double w = drawn.width();
    // Width 768 gives an inset of 103.68 and a side of 560.64, so x0 is 103, x1 is 665 and the
    // crop is 562 square. The width sets both axes, and the intersection trims a taller or wider
    // drawing to its bounds.
    const double inset = w * 0.135;
    const double side = w - 2 * inset;
    // Cropping to a fractional rectangle takes the whole pixels it touches.
    const int x0 = int(std::floor(inset));
    const int x1 = int(std::ceil(inset + side));
    const QRect crop = QRect(x0, x0, x1 - x0, x1 - x0).intersected(drawn.rect());
    // An empty crop returns the drawing uncropped.
    if (crop.isEmpty()) return drawn;
    return drawn.copy(crop);
}

std::optional<QImage> installIconImage(const QString& installPath, int side) {
    // Bundles take their icon from Info.plist and Resources, not from desktop entries.
    if (installPath.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) return appIconImage(installPath);
    const std::optional<QString> file = applicationIconFile(installPath, side);
    if (!file) return std::nullopt;
    QFile icon(*file);
    if (!icon.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&icon);
    // A drawing has no pixels of its own: it is drawn at the size asked for.
    if (file->endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) reader.setScaledSize(QSize(side, side));
    return decodeFrom(reader, side);
}

QString installIconStamp(const QString& installPath, int side) {
    QStringList files;
    if (installPath.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) {
        // Info.plist is stamped too, so editing which icon the bundle names changes the stamp.
        files << installPath + QStringLiteral("/Contents/Info.plist") << appIconCandidates(installPath);
    } else if (const std::optional<QString> file = applicationIconFile(installPath, side)) {
        files << *file;
    }
    QStringList stamps;
    for (const QString& file : std::as_const(files)) stamps << fileStamp(file);
    return stamps.join(QLatin1Char('\n'));
}

QImage clearImage(const QSize& size) {
    // QSize::isEmpty is true when either side is zero or negative.
    if (size.isEmpty()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace quelm
