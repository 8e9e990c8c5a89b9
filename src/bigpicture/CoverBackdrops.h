#pragma once

// The blurred covers behind Big Picture: a game's cover filling the screen (aspect kept, overflow cut),
// blurred with a radius of 80 points and saturated 1.3 times, made off the main thread once per game and
// screen size and kept for the next time. Until a backdrop is ready the screen shows no cover layer.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QUuid>
#include <optional>

namespace quelm {

class CoverBackdrops : public QObject {
    Q_OBJECT
public:
    static constexpr double kBlurRadius = 80;
    static constexpr double kSaturation = 1.3;

    explicit CoverBackdrops(QObject* parent = nullptr);
    ~CoverBackdrops() override;

    // The one set of backdrops of the program (Big Picture screens come and go; their backdrops stay).
    static CoverBackdrops& shared();

    // The backdrop of the game at `size` when it is ready; otherwise none, and, when `cover` is given,
    // its making is started in the background (once per game and size at a time).
    std::optional<QImage> backdrop(const QUuid& game, const QSize& size, const QImage& cover);
    // Only the cache, starting nothing.
    std::optional<QImage> cached(const QUuid& game, const QSize& size) const;
    // Forgets the backdrops of a game (its cover changed).
    void forget(const QUuid& game);

    // The work itself: any thread.
    static QImage make(const QImage& cover, const QSize& size);

Q_SIGNALS:
    // A backdrop was made and is now in the cache.
    void ready(const QUuid& game);

private:
    struct Key {
        QUuid game;
        QSize size;
        qint64 coverKey;
        friend bool operator==(const Key&, const Key&) = default;
    };
    friend size_t qHash(const Key& key, size_t seed) {
        return qHashMulti(seed, key.game, key.size.width(), key.size.height(), key.coverKey);
    }
    QCache<Key, QImage> cache_;
    QSet<QUuid> making_;
};

} // namespace quelm
