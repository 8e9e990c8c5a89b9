#include "desktop/HeroBackdrops.h"

#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "ui/Blur.h"

#include <algorithm>

namespace quelm {

HeroBackdrops::HeroBackdrops(ArtworkStore& artwork, QObject* parent)
    : HeroBackdrops(artwork, Look{}, parent) {}

HeroBackdrops::HeroBackdrops(ArtworkStore& artwork, Look look, QObject* parent)
    : QObject(parent),
      artwork_(artwork),
      look_(look) {
    connect(&artwork, &ArtworkStore::coversChanged, this, &HeroBackdrops::prune);
}

HeroBackdrops& HeroBackdrops::gamePages(ArtworkStore& artwork) {
    static const QString name = QStringLiteral("GamePageBackdrops");
    if (auto* made = artwork.findChild<HeroBackdrops*>(name, Qt::FindDirectChildrenOnly)) return *made;
    auto* backdrops = new HeroBackdrops(artwork, gamePageLook(), &artwork);
    backdrops->setObjectName(name);
    return *backdrops;
}

QImage HeroBackdrops::backdrop(const QUuid& id, const QImage& cover) {
    if (cover.isNull()) return {};
    auto it = entries_.find(id);
    if (it != entries_.end() && it->cacheKey == cover.cacheKey()) return it->image;
    const qint64 key = cover.cacheKey();
    entries_.insert(id, {key, QImage()});
    runInBackground(
        this, [cover, look = look_] { return make(cover, look); },
        [this, id, key](const QImage& image) {
            auto entry = entries_.find(id);
            if (entry == entries_.end() || entry->cacheKey != key) return;
            entry->image = image;
            ++made_;
            Q_EMIT ready(id);
        });
    return {};
}

HeroBackdrops::Look HeroBackdrops::gamePageLook() { return {kReferenceWidth, 80, 1.0, kLongerSide}; }

QImage HeroBackdrops::make(const QImage& cover) { return make(cover, Look{}); }

QImage HeroBackdrops::make(const QImage& cover, const Look& look) {
    if (cover.isNull()) return {};
    const int side = look.longerSide;
    QImage small = cover.width() > side || cover.height() > side
                       ? cover.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : cover;
    // The cover is stretched over the slide's width, so the blur is measured against that width.
    const double pixelsPerPoint = double(small.width()) / look.referenceWidth;
    QImage image = blurredImage(small, look.blurRadius / 2 * pixelsPerPoint);
    if (look.saturation != 1.0) saturate(image, look.saturation);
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
