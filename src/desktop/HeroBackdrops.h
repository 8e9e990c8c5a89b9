#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QUuid>

namespace quelm {

class ArtworkStore;

// The blurred backdrops of the Home carousel's slides: each game's cover blurred (radius 45 at the
// slide's size) and saturated (x 1.3), made once per cover off the main thread and kept while the
// artwork store holds that cover. Main thread.
class HeroBackdrops : public QObject {
    Q_OBJECT
public:
    // The width, in points, of the slide the blur radius is measured against.
    static constexpr double kReferenceWidth = 1000;
    static constexpr double kBlurRadius = 45;
    static constexpr double kSaturation = 1.3;
    static constexpr int kLongerSide = 320;

    explicit HeroBackdrops(ArtworkStore& artwork, QObject* parent = nullptr);

    // The backdrop of `cover` (the store's cover of game `id`); a null image while it is being made,
    // the making starting with the first request.
    QImage backdrop(const QUuid& id, const QImage& cover);
    // How many backdrops have been made (each cover once).
    int madeCount() const { return made_; }
    // The work itself, for any thread.
    static QImage make(const QImage& cover);

Q_SIGNALS:
    void ready(const QUuid& id);

private:
    void prune();

    ArtworkStore& artwork_;
    struct Entry {
        qint64 cacheKey = 0;
        QImage image;
    };
    QHash<QUuid, Entry> entries_;
    int made_ = 0;
};

} // namespace quelm
