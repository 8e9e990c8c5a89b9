#pragma once

// The blurred covers behind the game banners: the cover filling the banner, blurred with a radius of
// 45 points and saturated 1.3 times, made off the main thread once per game, cover and size and kept.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QUuid>
#include <optional>

namespace quelm {

class BannerBlurs : public QObject {
    Q_OBJECT
public:
    static constexpr double kBlurRadius = 45;
    static constexpr double kSaturation = 1.3;

    explicit BannerBlurs(QObject* parent = nullptr);
    // The one set of the program (pages come and go; the blurs stay).
    static BannerBlurs& shared();
    // The blur of `cover` at `size` when it is made; otherwise none, and its making is started.
    std::optional<QImage> blur(const QUuid& game, const QSize& size, const QImage& cover);

Q_SIGNALS:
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
