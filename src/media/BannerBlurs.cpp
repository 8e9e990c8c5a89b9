/*
 * Gives each artwork store one set of banner blurs, found by its object name or made on the first
 * request, whose pictures are covers blurred on a copy four times smaller than the banner.
 */
#include "media/BannerBlurs.h"

#include "media/ArtworkStore.h"
#include "media/CoverBackdrops.h"

namespace quelm::BannerBlurs {

namespace {
constexpr int kWorkScale = 4;
} // namespace

CoverPictures& of(ArtworkStore& artwork) {
    static const QString name = QStringLiteral("BannerBlurs");
    // Only direct children are searched, so each store keeps a single set, which it owns as the
    // parent.
    if (auto* made = artwork.findChild<CoverPictures*>(name, Qt::FindDirectChildrenOnly)) return *made;
    auto* blurs = new CoverPictures(
        [](const QImage& cover, const QSize& size, quint64) {
            return CoverBackdrops::blurredCover(cover, size, kBlurRadius, kSaturation, kWorkScale);
        },
        {.megabytes = 48, .fewestKept = 1}, &artwork);
    blurs->setObjectName(name);
    return *blurs;
}

} // namespace quelm::BannerBlurs
