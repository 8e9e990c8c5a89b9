#pragma once

// The backdrops behind Big Picture, each the four layers at one screen size in one image: near-black;
// the game's cover filling the screen (aspect kept, overflow cut), blurred with a radius of 80 points,
// saturated 1.3 times, at half opacity; the accent's glow from the top-trailing corner; and the shade
// from top to bottom. A cover's backdrop is made off the main thread once per game, size and accent and
// kept for the next time; until it is ready the screen shows the backdrop without a cover, which is
// made on the main thread once per size and accent (a fill and one pass over the glow's corner).

#include "media/CoverPictures.h"
#include "media/Images.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QUuid>
#include <optional>

namespace quelm {

class CoverBackdrops : public QObject {
    Q_OBJECT
public:
    static constexpr double kBlurRadius = 80;
    static constexpr double kSaturation = 1.3;

    // The app object keeps one set for the run (Big Picture screens come and go; their backdrops stay).
    explicit CoverBackdrops(QObject* parent = nullptr);
    ~CoverBackdrops() override;

    // The backdrop of the game's cover at `size` with `accent` when it is ready; otherwise none, and its
    // making is started in the background (once per game at a time).
    std::optional<QImage> backdrop(const QUuid& game, const QSize& size, const QImage& cover, const QColor& accent);
    // The backdrop without a cover (kept per size and accent), made now when it is not kept.
    QImage plain(const QSize& size, const QColor& accent);
    // The backdrops kept now and their size in megabytes.
    int keptCount() const { return pictures_.keptCount(); }
    int keptMegabytes() const { return pictures_.keptMegabytes(); }

    // The work itself, on any thread: the layers at `size`, the cover's only when `cover` is not null.
    static QImage make(const QImage& cover, const QSize& size, const QColor& accent);
    // The cover filling `size` (aspect kept, overflow cut), blurred with `radius` points and saturated
    // `saturation` times, worked out on a copy `workScale` times smaller. Any thread.
    static QImage blurredCover(const QImage& cover, const QSize& size, double radius, double saturation, int workScale);

private:
    // The same before it is scaled up to `size` (`workScale` times smaller).
    static QImage blurredSmall(const QImage& cover, const QSize& size, double radius, double saturation, int workScale);
    // The layers painted into `out` (clear, of the backdrop's size).
    static void paintLayers(QImage& out, const QImage& cover, const QColor& accent);

Q_SIGNALS:
    // A backdrop was made and is now in the cache.
    void ready(const QUuid& game);

private:
    // The covers' backdrops and the plain ones, in the one cache of cover pictures (variant: the accent).
    CoverPictures pictures_;
};

} // namespace quelm
