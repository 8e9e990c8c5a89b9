#include "bigpicture/BannerBlurs.h"

#include "bigpicture/CoverBackdrops.h"
#include "platform/Background.h"

namespace quelm {

namespace {
constexpr int kCacheMegabytes = 48;
constexpr int kWorkScale = 4;
} // namespace

BannerBlurs::BannerBlurs(QObject* parent)
    : QObject(parent),
      cache_(kCacheMegabytes) {}

BannerBlurs& BannerBlurs::shared() {
    static BannerBlurs* blurs = new BannerBlurs;
    return *blurs;
}

std::optional<QImage> BannerBlurs::blur(const QUuid& game, const QSize& size, const QImage& cover) {
    if (size.isEmpty() || cover.isNull()) return std::nullopt;
    const Key key{game, size, cover.cacheKey()};
    if (const QImage* image = cache_.object(key)) return *image;
    if (making_.contains(game)) return std::nullopt;
    making_.insert(game);
    runInBackground(
        this, [cover, size] { return CoverBackdrops::blurredCover(cover, size, kBlurRadius, kSaturation, kWorkScale); },
        [this, key](const QImage& image) {
            making_.remove(key.game);
            cache_.insert(key, new QImage(image), std::max(1, int(image.sizeInBytes() / (1024 * 1024))));
            Q_EMIT ready(key.game);
        });
    return std::nullopt;
}

} // namespace quelm
