/*
 * Implements the cover-picture cache as a vector of entries, each stamped with a rising use
 * counter. picture() answers from kept() or starts a background make through runInBackground. The
 * result comes back on the main thread and goes through keep(), which drops the least recently
 * used entries while the total is over budget. takeNextDropped hands out the pixels keep() would
 * drop next. followCovers ties the store's coversChanged signal to dropping entries whose cover is
 * gone or replaced.
 */
#include "media/CoverPictures.h"

#include "media/ArtworkStore.h"
#include "platform/Background.h"

#include <algorithm>

namespace quelm {

CoverPictures::CoverPictures(Maker maker, Budget budget, QObject* parent)
    : QObject(parent),
      maker_(std::move(maker)),
      budget_(budget) {}

CoverPictures::~CoverPictures() = default;

void CoverPictures::followCovers(ArtworkStore& artwork) {
    connect(&artwork, &ArtworkStore::coversChanged, this, [this, &artwork] { dropCoversNoLongerHeld(artwork); });
}

std::optional<QImage> CoverPictures::picture(const QUuid& game, const QImage& cover, const QSize& size,
                                             quint64 variant) {
    // A valid but empty size gives nothing. The default invalid size passes through to the maker.
    if (cover.isNull() || (size.isValid() && size.isEmpty())) return std::nullopt;
    const Key key{game, size, cover.cacheKey(), variant};
    if (std::optional<QImage> image = kept(key)) return image;
    // Only one making runs per game, whatever its size or variant. A second request for the same
    // game returns none until the first finishes and ready fires.
    if (making_.contains(game)) return std::nullopt;
    making_.insert(game);
    runInBackground(
        this, [maker = maker_, cover, size, variant] { return maker(cover, size, variant); },
        [this, key](const QImage& image) {
            // The game is cleared even for a null result, so a later request tries again. A null
            // image is not kept, but ready still fires.
            making_.remove(key.game);
            ++made_;
            if (!image.isNull()) keep(key, image);
            Q_EMIT ready(key.game);
        });
    return std::nullopt;
}

std::optional<QImage> CoverPictures::kept(const Key& key) {
    for (Kept& k : kept_)
        if (k.key == key) {
            k.used = ++useClock_;
            return k.image;
        }
    return std::nullopt;
}

namespace {
constexpr qint64 kMegabyte = 1024 * 1024;
qint64 bytesOf(const QSize& size) { return qint64(size.width()) * size.height() * 4; }
} // namespace

qint64 CoverPictures::budgetFor(qint64 bytes) const {
    // With 32 MB and fewestKept 1, a 1920 x 1080 picture (8,294,400 bytes) leaves the budget at
    // 33,554,432. A single picture larger than the megabyte budget raises the budget to its own
    // size, so it can still be kept.
    return std::max(budget_.megabytes * kMegabyte, budget_.fewestKept * bytes);
}

qint64 CoverPictures::keptBytes() const {
    qint64 total = 0;
    for (const Kept& k : kept_) total += k.bytes;
    return total;
}

int CoverPictures::keptMegabytes() const { return int((keptBytes() + kMegabyte - 1) / kMegabyte); }

void CoverPictures::keep(const Key& key, const QImage& image) {
    std::erase_if(kept_, [&key](const Kept& k) { return k.key == key; });
    const qint64 bytes = bytesOf(image.size());
    kept_.push_back(Kept{key, image, bytes, ++useClock_});
    qint64 total = keptBytes();
    const qint64 budget = budgetFor(bytes);
    // The picture just pushed has the highest use stamp, so it goes last. The size check always
    // leaves at least one entry.
    while (total > budget && kept_.size() > 1) {
        const auto oldest =
            std::min_element(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
        total -= oldest->bytes;
        kept_.erase(oldest);
    }
}

QImage CoverPictures::takeNextDropped(const QSize& size, const std::function<bool(const Key&)>& mayReuse) {
    // Null when keeping one more picture of that size would stay within the budget, so nothing
    // would be dropped.
    if (kept_.empty() || keptBytes() + bytesOf(size) <= budgetFor(bytesOf(size))) return {};
    const auto oldest =
        std::min_element(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    // isDetached means no other QImage shares these pixels, so painting into them cannot change a
    // picture someone still holds.
    if (oldest->image.size() != size || !oldest->image.isDetached() || !mayReuse(oldest->key)) return {};
    QImage spare = std::move(oldest->image);
    kept_.erase(oldest);
    return spare;
}

void CoverPictures::dropCoversNoLongerHeld(ArtworkStore& artwork) {
    const QHash<QUuid, QImage>& covers = artwork.covers();
    std::erase_if(kept_, [&covers](const Kept& k) {
        // Pictures made without a cover have a null game and are never dropped here.
        if (k.key.game.isNull()) return false;
        const auto cover = covers.constFind(k.key.game);
        // A different cacheKey means the store now holds a replaced cover for that game.
        return cover == covers.constEnd() || cover->cacheKey() != k.key.coverKey;
    });
}

} // namespace quelm
