#include "media/CoverBlurs.h"

#include "media/ArtworkStore.h"
#include "platform/Background.h"
#include "ui/Blur.h"

#include <algorithm>

namespace quelm {

namespace {
constexpr int kLongerSide = 200;
constexpr double kSigma = 15; // a blur radius of 30 at the reference frame
constexpr double kSaturation = 1.2;
} // namespace

CoverBlurs::CoverBlurs(ArtworkStore& artwork)
    : QObject(&artwork),
      artwork_(artwork) {
    setObjectName(QStringLiteral("CoverBlurs"));
    connect(&artwork, &ArtworkStore::coversChanged, this, &CoverBlurs::prune);
}

CoverBlurs& CoverBlurs::of(ArtworkStore& artwork) {
    if (auto* existing = artwork.findChild<CoverBlurs*>(QStringLiteral("CoverBlurs"), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new CoverBlurs(artwork);
}

QImage CoverBlurs::blurred(const QUuid& id, const QImage& cover) {
    auto it = entries_.find(id);
    if (it != entries_.end() && it->cacheKey == cover.cacheKey()) return it->image;
    entries_.insert(id, {cover.cacheKey(), QImage()});
    const qint64 key = cover.cacheKey();
    runInBackground(
        this, [cover] { return makeBlurred(cover); },
        [this, id, key](const QImage& image) {
            auto entry = entries_.find(id);
            if (entry == entries_.end() || entry->cacheKey != key) return;
            entry->image = image;
            Q_EMIT blurredReady(id);
        });
    return {};
}

QImage CoverBlurs::makeBlurred(const QImage& cover) {
    if (cover.isNull()) return {};
    QImage small = cover.width() > kLongerSide || cover.height() > kLongerSide
                       ? cover.scaled(kLongerSide, kLongerSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : cover;
    const double scale = double(std::max(small.width(), small.height())) / kLongerSide;
    QImage image = blurredImage(small, kSigma * scale);
    saturate(image, kSaturation);
    return image;
}

void CoverBlurs::prune() {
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
