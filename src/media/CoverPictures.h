#pragma once

#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

namespace quelm {

class ArtworkStore;

// The one cache of pictures made from games' covers — the blurred copies and backdrops the views lay
// under or behind a cover. Each picture is made off the main thread once and kept for the next time.
// A picture is known by its game, the cover it was made from, its size and a variant (an accent
// colour, say). The least recently used go first once the kept ones pass a budget in megabytes, never
// fewer than `fewestKept` whatever their size; when an artwork store is followed, a game's pictures go
// as soon as the store no longer holds the cover they were made from. Main thread.
class CoverPictures : public QObject {
    Q_OBJECT
public:
    // Makes the picture of `cover` at `size` (an invalid size when the look has a size of its own) in
    // `variant`. Runs on any thread.
    using Maker = std::function<QImage(const QImage& cover, const QSize& size, quint64 variant)>;
    struct Budget {
        int megabytes = 48;
        int fewestKept = 1;
    };
    struct Key {
        QUuid game; // null for pictures made without a cover
        QSize size;
        qint64 coverKey = 0; // the cover's QImage::cacheKey()
        quint64 variant = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };

    CoverPictures(Maker maker, Budget budget, QObject* parent = nullptr);
    ~CoverPictures() override;

    // Drops a game's pictures once `artwork` no longer holds the cover they were made from.
    void followCovers(ArtworkStore& artwork);

    // The picture of `cover` at `size` when it is made; otherwise none, and its making is started (one
    // per game at a time). None for a null cover.
    std::optional<QImage> picture(const QUuid& game, const QImage& cover, const QSize& size = {}, quint64 variant = 0);

    // Pictures the caller makes itself, on the main thread, kept under the same budget.
    std::optional<QImage> kept(const Key& key);
    void keep(const Key& key, const QImage& image);
    // The pixels of the picture that keeping one more of `size` would drop, when it is of that size,
    // `mayReuse` accepts its key and nothing else holds them: a new picture can be painted into them
    // instead of into fresh memory. A null image otherwise.
    QImage takeNextDropped(const QSize& size, const std::function<bool(const Key&)>& mayReuse);

    int keptCount() const { return int(kept_.size()); }
    int keptMegabytes() const;
    // How many pictures were made in the background.
    int madeCount() const { return made_; }

Q_SIGNALS:
    // A picture of `game` was made and is now kept.
    void ready(const QUuid& game);

private:
    struct Kept {
        Key key;
        QImage image;
        qint64 bytes = 0;
        quint64 used = 0;
    };
    qint64 keptBytes() const;
    qint64 budgetFor(qint64 bytes) const;
    void dropCoversNoLongerHeld(ArtworkStore& artwork);

    Maker maker_;
    Budget budget_;
    std::vector<Kept> kept_;
    quint64 useClock_ = 0;
    QSet<QUuid> making_;
    int made_ = 0;
};

} // namespace quelm
