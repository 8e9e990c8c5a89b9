/*
 * Draws a full-window closing screen: black with a blue radial glow, the logo breathing in scale
 * and opacity, and a title beneath it. On the first show it starts an endless pulse animation,
 * which writes pulse_, and a repeating Scheduler timer, which replaces the title from
 * LaunchTexts::closingText(now()). paintEvent reads both fields, and the destructor cancels the
 * timer.
 */
#include "launch/views/QuitOverlay.h"

#include "launch/LaunchTexts.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QVariantAnimation>

namespace quelm {

QuitOverlay::QuitOverlay(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("QuitOverlay"));
    setAccessibleRole(this, QAccessible::Animation);
    // The title is set before the first paint, because the timer only starts on show.
    refresh();
}

QuitOverlay::~QuitOverlay() {
    if (refreshTimer_) Scheduler::shared().cancel(refreshTimer_);
}

void QuitOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing again does not start a second animation or timer.
    if (started_) return;
    started_ = true;
    startPulse();
    QPointer<QuitOverlay> self(this);
    refreshTimer_ = Scheduler::shared().every(kRefresh, [self] {
        if (self) self->refresh();
    });
}

void QuitOverlay::startPulse() {
    // With motion turned off, pulse_ stays 0 and the logo rests at full size and opacity.
    if (!Motion::enabled()) return;
    auto* pulse = new QVariantAnimation(this);
    pulse->setStartValue(0.0);
    pulse->setKeyValueAt(0.5, 1.0);
    pulse->setEndValue(0.0);
    // The key values run 0, then 1, then 0 over 2 × 0.55 × 1000 = 1100 ms, so each way takes 550
    // ms, and a loop count of -1 repeats this for as long as the animation lives.
    pulse->setDuration(int(2 * kPulse * 1000));
    pulse->setLoopCount(-1);
    // Ease in and out on each way.
    pulse->setEasingCurve(QEasingCurve::Linear);
    connect(pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The animation itself is linear, so each raw value is mapped here through easeInOut to
        // give the eased pulse_.
        pulse_ = Motion::easeInOut().valueForProgress(v.toDouble());
        update();
    });
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuitOverlay::refresh() {
    title_ = LaunchTexts::closingText(now());
    // Trimming keeps the padding spaces out of the accessible name.
    setAccessibleName(title_.trimmed());
    update();
}

void QuitOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), Qt::black);
    const QPointF centre(width() / 2.0, height() / 2.0);
    QRadialGradient glow(centre, 600);
    QColor blue = Palette::splashBlue();
    blue.setAlphaF(0.35f);
    glow.setColorAt(0, blue);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), glow);

    const QFont font = Fonts::rounded(30, QFont::Black);
    const double titleHeight = QFontMetricsF(font).height();
    // The logo (150), the gap (22) and the title are centred as one block. With a height of 800
    // and a title height of 40, top is 400 − 106 = 294, the logo centre sits at 369 and the title
    // at 466.
    const double top = centre.y() - (150 + 22 + titleHeight) / 2;
    p.save();
    p.translate(centre.x(), top + 75);
    // The transform is centred on the logo, so at full pulse it shrinks to 0.94 and fades to 0.75
    // opacity around its own centre.
    const double scale = 1 - 0.06 * pulse_;
    p.scale(scale, scale);
    p.setOpacity(1 - 0.25 * pulse_);
    const QRectF logo(-75, -75, 150, 150);
    QColor shadow = Palette::splashBlue();
    shadow.setAlphaF(0.9f);
    // A blurred splash-blue copy of the logo at 0.9 is drawn under it with the same transform and
    // opacity.
    paintBlurredShape(p, logo, shadow, 40, QStringLiteral("quitLogo"),
                      [](QPainter& q, const QRectF& r) { drawNamedImage(q, QStringLiteral("Logo"), r); });
    drawNamedImage(p, QStringLiteral("Logo"), logo);
    p.restore();

    p.setFont(font);
    p.setPen(Palette::nearWhite());
    // The dots and spaces keep the text's width; it is centred as a whole.
    p.drawText(QRectF(0, top + 150 + 22, width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, title_);
}

} // namespace quelm
