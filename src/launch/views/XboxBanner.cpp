#include "launch/views/XboxBanner.h"

#include "l10n/Localization.h"
#include "platform/Scheduler.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

namespace quelm {

XboxBanner::XboxBanner(std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      close_(std::move(close)) {
    setObjectName(QStringLiteral("XboxBanner"));
    setCursor(Qt::PointingHandCursor);
}

void XboxBanner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (scheduled_) return;
    scheduled_ = true;
    if (Motion::enabled()) {
        auto* bar = new QVariantAnimation(this);
        bar->setStartValue(0.0);
        bar->setEndValue(1.0);
        bar->setDuration(int(kShown * 1000));
        connect(bar, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            update();
        });
        bar->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QPointer<XboxBanner> self(this);
    Scheduler::shared().after(kShown, [self] {
        if (self) self->dismiss();
    });
}

void XboxBanner::dismiss() {
    if (hiding_) return;
    hiding_ = true;
    if (Motion::enabled()) {
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(int(kHide * 1000));
        animation->setEasingCurve(Motion::easeIn());
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            hide_ = v.toDouble();
            update();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        hide_ = 1;
    }
    QPointer<XboxBanner> self(this);
    Scheduler::shared().after(kHide, [self] {
        if (self && self->close_) self->close_();
    });
}

void XboxBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(1.0 - hide_);
    p.translate(0, -hide_ * 30);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(card, 20, 20);
    p.fillPath(path, QColor::fromRgbF(0.08f, 0.09f, 0.13f, 0.97f));
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    p.drawPath(path);
    drawNamedImage(p, QStringLiteral("XboxController"),
                   QRectF(card.left() + 18, card.top() + 14, 96, card.height() - 34));
    p.setFont(Fonts::system(11, QFont::Bold));
    p.setPen(Palette::grey());
    p.drawText(QRectF(card.left() + 130, card.top() + 18, card.width() - 150, 18), Qt::AlignLeft | Qt::AlignVCenter,
               localized(QStringLiteral("PLAYS BEST WITH")));
    p.setFont(Fonts::rounded(20, QFont::Black));
    p.setPen(Palette::nearWhite());
    p.drawText(QRectF(card.left() + 130, card.top() + 36, card.width() - 150, 28), Qt::AlignLeft | Qt::AlignVCenter,
               localized(QStringLiteral("Xbox Controller")));
    const QRectF track(card.left() + 20, card.bottom() - 12, card.width() - 40, 4);
    fillCapsule(p, track, QColor::fromRgbF(1, 1, 1, 0.1f));
    if (progress_ > 0)
        fillCapsule(p, QRectF(track.left(), track.top(), track.width() * progress_, track.height()), Palette::green());
}

void XboxBanner::mousePressEvent(QMouseEvent*) { dismiss(); }

} // namespace quelm
