/*
 * Gives each artwork store one cache of blurred, more saturated covers and the function that makes
 * them. of() finds that cache as a named direct child of the store, or makes it with a 32 MB
 * budget and has it follow the store's covers. The cache then runs makeBlurred off the main thread
 * for each cover it is asked for.
 */
#include "media/CoverBlurs.h"

#include "media/ArtworkStore.h"
#include "ui/Blur.h"

#include <algorithm>

namespace quelm::CoverBlurs {

namespace {
constexpr int kLongerSide = 200;
constexpr double kSigma = 15; // a blur radius of 30 at the reference frame
constexpr double kSaturation = 1.2;
} // namespace

CoverPictures& of(ArtworkStore& artwork) {
    static const QString name = QStringLiteral("CoverBlurs");
    // The object name is the lookup key, so every later call returns the same cache instead of
    // making a second one.
    if (auto* existing = artwork.findChild<CoverPictures*>(name, Qt::FindDirectChildrenOnly)) return *existing;
    auto* blurs = new CoverPictures([](const QImage& cover, const QSize&, quint64) { return makeBlurred(cover); },
                                    {.megabytes = 32, .fewestKept = 1}, &artwork);
    blurs->setObjectName(name);
    blurs->followCovers(artwork);
    return *blurs;
}

QImage makeBlurred(const QImage& cover) {
    if (cover.isNull()) return {};
    QImage small = cover.width() > kLongerSide || cover.height() > kLongerSide
                       ? cover.scaled(kLongerSide, kLongerSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : cover;
    // The blur follows the picture's size so it looks the same at any size: a 1000 x 500 cover
    // becomes 200 x 100, giving scale 1 and sigma 15. A 100 x 50 cover stays as it is, giving
    // scale 0.5 and sigma 7.5.
    const double scale = double(std::max(small.width(), small.height())) / kLongerSide;
    QImage image = blurredImage(small, kSigma * scale);
    saturate(image, kSaturation);
    return image;
}

} // namespace quelm::CoverBlurs
