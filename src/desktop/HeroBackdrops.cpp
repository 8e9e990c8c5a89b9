#include "desktop/HeroBackdrops.h"

#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "ui/Blur.h"

#include <algorithm>

namespace quelm {

HeroBackdrops::HeroBackdrops(ArtworkStore& artwork, QObject* parent)
    : QObject(parent),
      artwork_(artwork) {
    connect(&artwork, &ArtworkStore::coversChanged, this, &HeroBackdrops::prune);
}

QImage HeroBackdrops::backdrop(const QUuid& id, const QImage& cover) {
    if (cover.isNull()) return {};
    auto it = entries_.find(id);
    if (it != entries_.end() && it->cacheKey == cover.cacheKey()) return it->image;
    const qint64 key = cover.cacheKey();
    entries_.insert(id, {key, QImage()});
    runInBackground(
        this, [cover] { return make(cover); },
        [this, id, key](const QImage& image) {
            auto entry = entries_.find(id);
            if (entry == entries_.end() || entry->cacheKey != key) return;
            entry->image = image;
            ++made_;
            Q_EMIT ready(id);
        });
    return {};
}

QImage HeroBackdrops::make(const QImage& cover) {
    if (cover.isNull()) return {};
    QImage small = cover.width() > kLongerSide || cover.height() > kLongerSide
                       ? cover.scaled(kLongerSide, kLongerSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : cover;
    // The cover is stretched over the slide's width, so the blur is measured against that width.
    const double pixelsPerPoint = double(small.width()) / kReferenceWidth;
    QImage image = blurredImage(small, kBlurRadius / 2 * pixelsPerPoint);
    saturate(image, kSaturation);
    return image;
}

void HeroBackdrops::prune() {
    const QHash<QUuid, QImage>& covers = artwork_.covers();
    for (auto it = entries_.begin(); it != entries_.end();) {
        const auto cover = covers.constFind(it.key());
        if (cover == covers.constEnd() || cover->cacheKey() != it->cacheKey)
            it = entries_.erase(it);
        else
            ++it;
    }
}

} // namespace quelm
