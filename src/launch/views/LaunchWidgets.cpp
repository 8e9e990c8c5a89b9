/*
 * Builds two small widgets for the launch screens: a cover of a fixed size with an optional soft
 * shadow painted behind it, and a left-aligned row of controller hints. Each call returns a new
 * widget owned by `parent`.
 */
#include "launch/views/LaunchWidgets.h"

#include "media/ArtworkStore.h"
#include "media/views/CoverArt.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace quelm {

QWidget* makeShadowedCover(ArtworkStore* artwork, const GameEntry& game, double corner, const QSize& size,
                           const QColor& shadow, double radius, double down, QWidget* parent) {
    QWidget* cover = nullptr;
    // Without an artwork store, a blank widget of the same size takes the cover's place and
    // carries the title as its accessible name.
    if (artwork) {
        cover = new CoverArt(*artwork, game, corner, parent);
    } else {
        cover = new QWidget(parent);
        cover->setAccessibleName(game.title.toString());
    }
    cover->setFixedSize(size);
    // A radius of zero or less means no shadow at all: the bare cover is returned.
    if (radius <= 0) return cover;
    // The underlay reaches blurReach(radius) + down beyond the cover, so the blur and its downward
    // shift are not cut off. For example, LaunchingView passes radius 40 and down 16, so the reach
    // is blurReach(40) + 16.
    new Underlay(cover, blurReach(radius) + down, [shadow, radius, down, corner](QPainter& p, const QRectF& element) {
        // The key string holds every value the shape depends on (width, height, corner, radius),
        // so covers differing in any of them get different keys.
        paintBlurredShape(p, element.translated(0, down), shadow, radius,
                          QStringLiteral("coverShadow-%1x%2-%3-%4")
                              .arg(element.width())
                              .arg(element.height())
                              .arg(corner)
                              .arg(radius),
                          [corner](QPainter& q, const QRectF& r) {
                              QPainterPath path;
                              path.addRoundedRect(r, corner, corner);
                              q.fillPath(path, Qt::black);
                          });
    });
    return cover;
}

QWidget* makeHintRow(const QList<HintItem>& hints, double spacing, const QFont& font, const QColor& color,
                     QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(spacing));
    QPalette pal = row->palette();
    pal.setColor(QPalette::WindowText, color);
    row->setPalette(pal);
    row->setFont(font);
    // Hints are laid out in list order, and the trailing stretch keeps them packed to the left.
    for (const HintItem& hint : hints) layout->addWidget(new Hint(hint.button, hint.text, row));
    layout->addStretch(1);
    return row;
}

} // namespace quelm
