#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QUuid>

namespace quelm {

class ArtworkStore;

// Blurred backdrops made from covers: the Home carousel's slides (each game's cover blurred with
// radius 45 at the slide's size and saturated x 1.3) and the game page's (radius 80, colours kept).
// Each is made once per cover off the main thread and kept while the artwork store holds that cover.
// The cover is blurred whole; the views stretch it over their width, so the radius is measured
// against a reference width. Main thread.
class HeroBackdrops : public QObject {
    Q_OBJECT
public:
    // The width, in points, of the slide the blur radius is measured against.
    static constexpr double kReferenceWidth = 1000;
    static constexpr double kBlurRadius = 45;
    static constexpr double kSaturation = 1.3;
    static constexpr int kLongerSide = 320;

    struct Look {
        double referenceWidth = kReferenceWidth;
        double blurRadius = kBlurRadius;
        double saturation = kSaturation;
        int longerSide = kLongerSide;
    };
    // The game page's: radius 80 over a page about 1000 points wide, colours as they are.
    static Look gamePageLook();

    explicit HeroBackdrops(ArtworkStore& artwork, QObject* parent = nullptr);
    HeroBackdrops(ArtworkStore& artwork, Look look, QObject* parent = nullptr);
    // The game pages' set, kept beside the artwork store (pages come and go; their blurs stay).
    static HeroBackdrops& gamePages(ArtworkStore& artwork);

    // The backdrop of `cover` (the store's cover of game `id`); a null image while it is being made,
    // the making starting with the first request.
    QImage backdrop(const QUuid& id, const QImage& cover);
    // How many backdrops have been made (each cover once).
    int madeCount() const { return made_; }
    // The work itself, for any thread.
    static QImage make(const QImage& cover);
    static QImage make(const QImage& cover, const Look& look);

Q_SIGNALS:
    void ready(const QUuid& id);

private:
    void prune();

    ArtworkStore& artwork_;
    Look look_;
    struct Entry {
        qint64 cacheKey = 0;
        QImage image;
    };
    QHash<QUuid, Entry> entries_;
    int made_ = 0;
};

} // namespace quelm
