/*
 * Keeps one program-wide cache of blurred covers, made through CoverBackdrops at the requested
 * size and holding up to 48 megabytes and at least one picture.
 */
#include "bigpicture/BannerBlurs.h"

#include "bigpicture/CoverBackdrops.h"

namespace quelm::BannerBlurs {

namespace {
constexpr int kWorkScale = 4;
} // namespace

CoverPictures& shared() {
    // Made on the first call and never deleted, so the cache outlives every page.
    static CoverPictures* blurs = new CoverPictures(
        [](const QImage& cover, const QSize& size, quint64) {
            return CoverBackdrops::blurredCover(cover, size, kBlurRadius, kSaturation, kWorkScale);
        },
        {.megabytes = 48, .fewestKept = 1});
    return *blurs;
}

} // namespace quelm::BannerBlurs
