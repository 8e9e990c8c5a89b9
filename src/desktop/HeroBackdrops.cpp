/*
 * Builds blurred backdrops from covers. make shrinks a cover so neither side exceeds the look's
 * longer side, blurs it, and saturates it unless the factor is 1. create wraps make in a
 * CoverPictures set that follows the artwork store's covers. gamePages keeps one such set as a
 * named direct child of the store and returns it on later calls.
 */
#include "desktop/HeroBackdrops.h"

#include "media/ArtworkStore.h"
#include "ui/Blur.h"

namespace quelm::HeroBackdrops {

Look gamePageLook() { return {kReferenceWidth, 80, 1.0, kLongerSide}; }

CoverPictures* create(ArtworkStore& artwork, Look look, QObject* parent) {
    auto* backdrops =
        new CoverPictures([look](const QImage& cover, const QSize&, quint64) { return make(cover, look); },
                          {.megabytes = 32, .fewestKept = 1}, parent);
    backdrops->followCovers(artwork);
    return backdrops;
}

CoverPictures& gamePages(ArtworkStore& artwork) {
    static const QString name = QStringLiteral("GamePageBackdrops");
    // Finding the child by name keeps a single game-page set per artwork store, however many pages
    // ask for it.
    if (auto* made = artwork.findChild<CoverPictures*>(name, Qt::FindDirectChildrenOnly)) return *made;
    CoverPictures* backdrops = create(artwork, gamePageLook(), &artwork);
    backdrops->setObjectName(name);
    return *backdrops;
}

QImage make(const QImage& cover, const Look& look) {
    if (cover.isNull()) return {};
    const int side = look.longerSide;
    QImage small = cover.width() > side || cover.height() > side
                       ? cover.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : cover;
    // The cover is stretched over the slide's width, so the blur is measured against that width.
    const double pixelsPerPoint = double(small.width()) / look.referenceWidth;
    // The radius is halved, then converted from reference-width points to the shrunk image's
    // pixels. For a 320-pixel-wide image and the game page's radius 80: 80 / 2 × 320 / 1000 = 12.8
    // pixels.
    QImage image = blurredImage(small, look.blurRadius / 2 * pixelsPerPoint);
    if (look.saturation != 1.0) saturate(image, look.saturation);
    return image;
}

} // namespace quelm::HeroBackdrops
