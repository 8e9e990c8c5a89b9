#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUuid>

namespace quelm {

class ArtworkStore;

// The blurred, more saturated copies of application-icon covers that the cover view lays the icon on:
// each made once per cover off the main thread (blur radius 30 at a 200-point frame, saturation x 1.2)
// and kept while the store holds that cover. One per artwork store, its child. Main thread.
class CoverBlurs : public QObject {
    Q_OBJECT
public:
    static CoverBlurs& of(ArtworkStore& artwork);

    // The blurred copy of `cover` (the store's cover of game `id`); a null image while it is being
    // made, the making starting with the first request.
    QImage blurred(const QUuid& id, const QImage& cover);

    // The work itself: `cover` blurred and saturated, at most 200 pixels on its longer side. Any thread.
    static QImage makeBlurred(const QImage& cover);

Q_SIGNALS:
    void blurredReady(const QUuid& id);

private:
    explicit CoverBlurs(ArtworkStore& artwork);
    void prune();

    ArtworkStore& artwork_;
    struct Entry {
        qint64 cacheKey = 0;
        QImage image; // null while being made
    };
    QHash<QUuid, Entry> entries_;
};

} // namespace quelm
