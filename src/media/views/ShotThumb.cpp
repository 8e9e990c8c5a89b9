/*
 * Shows one screenshot loaded through ThumbnailCache, capped at maxPixel. A load starts each time
 * the widget is shown, or when the url changes while it is visible. While no answer has come, a
 * spinner turns; a failed load shows a warning symbol instead. Each load gets a request number,
 * and only the answer to the latest request is applied. The scaled pixmap is kept and rebuilt only
 * when the drawn size in device pixels changes.
 */
#include "media/views/ShotThumb.h"

#include "l10n/Localization.h"
#include "media/Thumbnails.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace quelm {

namespace {
constexpr int kSpinnerSpokes = 8;
constexpr int kSpinnerPeriodMs = 1000;
} // namespace

ShotThumb::ShotThumb(const QUrl& url, int maxPixel, bool fit, ThumbnailCache& cache, QWidget* parent)
    : QWidget(parent),
      cache_(cache),
      url_(url),
      maxPixel_(maxPixel),
      fit_(fit) {
    // The accessible name is the file name without its extensions.
    setAccessibleName(QFileInfo(url.toLocalFile()).completeBaseName());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ShotThumb::setUrl(const QUrl& url) {
    if (url == url_) return;
    url_ = url;
    setAccessibleName(QFileInfo(url.toLocalFile()).completeBaseName());
    // A hidden widget only records the url; showEvent loads it later.
    if (isVisible()) load();
}

void ShotThumb::setCornerRadius(double radius) {
    corner_ = radius;
    update();
}

void ShotThumb::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    load();
    // Loading may already have answered from the cache, so the spinner is checked after the load
    // starts.
    updateSpinner();
}

void ShotThumb::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateSpinner();
}

void ShotThumb::load() {
    // Each call gets a new number, so an earlier answer that arrives late is ignored.
    const quint64 request = ++request_;
    cache_.load(url_.toLocalFile(), maxPixel_, this, [this, request](std::optional<QImage> image) {
        // Only the answer for the current url counts; a failure shows as such, still.
        if (request != request_) return;
        // Both a missing result and a null image count as unreadable. Either clears the old image,
        // so the old picture never stays on screen.
        unreadable_ = !image || image->isNull();
        image_ = unreadable_ ? QImage() : std::move(*image);
        // An empty pixmap forces paintEvent to rescale from the new image.
        scaled_ = QPixmap();
        setAccessibleDescription(unreadable_ ? unreadableText() : QString());
        updateSpinner();
        update();
    });
}

QString ShotThumb::unreadableText() { return localized(QStringLiteral("This picture can't be shown.")); }

void ShotThumb::paintUnreadable(QPainter& painter, const QRectF& frame) {
    // The warning symbol is 1.5 spinner sizes, shrunk to fit a smaller frame.
    const double size = std::min({kSpinnerSize * 1.5, frame.width(), frame.height()});
    drawSymbol(painter, QStringLiteral("exclamationmark.triangle.fill"),
               QRectF(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size), size, Palette::grey());
}

void ShotThumb::updateSpinner() {
    // The spinner runs only while waiting on a visible widget, and only when Motion::enabled() is
    // true; otherwise the spokes are drawn still at the last phase.
    const bool spinning = image_.isNull() && !unreadable_ && isVisible() && Motion::enabled();
    if (spinning && !spinner_) {
        spinner_ = new QVariantAnimation(this);
        spinner_->setStartValue(0.0);
        spinner_->setEndValue(1.0);
        spinner_->setDuration(kSpinnerPeriodMs);
        // -1 loops forever; the phase goes from 0 to 1 once per second.
        spinner_->setLoopCount(-1);
        connect(spinner_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            spinnerPhase_ = v.toDouble();
            update();
        });
        spinner_->start();
    } else if (!spinning && spinner_) {
        spinner_->stop();
        // deleteLater, because this can be reached from a slot the animation itself triggered.
        spinner_->deleteLater();
        spinner_ = nullptr;
    }
}

void ShotThumb::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath clip;
    clip.addRoundedRect(bounds, corner_, corner_);
    painter.setClipPath(clip);
    painter.fillRect(bounds, QColor::fromRgbF(1, 1, 1, 0.05f));

    if (!image_.isNull()) {
        const QSizeF drawn =
            QSizeF(image_.size()).scaled(bounds.size(), fit_ ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        const QRectF target(bounds.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        const qreal ratio = devicePixelRatioF();
        // The target size is in device pixels and at least 1×1, so a zero-sized widget never asks
        // for an empty scale.
        const QSize pixels = (drawn * ratio).toSize().expandedTo(QSize(1, 1));
        if (scaled_.size() != pixels) {
            scaled_ = QPixmap::fromImage(image_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            // Setting the ratio makes the pixmap draw at its logical size on high-density screens.
            scaled_.setDevicePixelRatio(ratio);
        }
        painter.drawPixmap(target.topLeft(), scaled_);
        return;
    }

    if (unreadable_) {
        paintUnreadable(painter, bounds);
        return;
    }

    // The small spinner: spokes fading around a circle, turning with the phase.
    const QPointF centre = bounds.center();
    const double outer = kSpinnerSize / 2, inner = outer * 0.45;
    // The brightest spoke. For phase 0.3 with 8 spokes, floor(2.4) = 2.
    const int lead = int(std::floor(spinnerPhase_ * kSpinnerSpokes)) % kSpinnerSpokes;
    for (int i = 0; i < kSpinnerSpokes; ++i) {
        // The spokes start at the top (−π/2) and go clockwise in screen coordinates.
        const double angle = 2 * M_PI * i / kSpinnerSpokes - M_PI / 2;
        const int age = (lead - i + kSpinnerSpokes) % kSpinnerSpokes;
        // Alpha falls 0.09 per step behind the leading spoke: 0.85 for age 0 down to 0.22 for age
        // 7.
        QPen pen(QColor::fromRgbF(1, 1, 1, float(0.85 - 0.09 * age)), 2, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(centre + QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                         centre + QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
    }
}

} // namespace quelm
