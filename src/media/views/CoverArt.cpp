#include "media/views/CoverArt.h"

#include "media/ArtworkStore.h"

#include <QPainter>
#include <QPainterPath>

namespace quelm {

CoverArt::CoverArt(ArtworkStore& artwork, const GameEntry& game, double corner, QWidget* parent)
    : QWidget(parent),
      artwork_(artwork),
      game_(game),
      corner_(corner) {
    setAccessibleName(game.title);
    connect(&artwork_, &ArtworkStore::coversChanged, this, qOverload<>(&QWidget::update));
}

void CoverArt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    artwork_.loadCover(game_);
}

void CoverArt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), corner_, corner_);
    painter.setClipPath(clip);
    const QImage cover = artwork_.covers().value(game_.id);
    if (cover.isNull()) {
        painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.05f));
        return;
    }
    const QSizeF filled = QSizeF(cover.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
    painter.drawImage(target, cover);
}

} // namespace quelm
