/*
 * Plays the opening splash as three flags, each driving a drawn value. start() sets appear_ and
 * springs appearShown_. finish() sets zoom_ and fades zoomShown_. A later timer sets gone_ and
 * fades goneShown_. paintEvent reads only the three values. start() runs once, from the first
 * show. finish() runs once, from the hold timer, a click, a key or any pad event. Every scheduled
 * callback checks a QPointer, so a destroyed splash ignores it.
 */
#include "launch/views/LogoSplash.h"

#include "input/ControllerInput.h"
#include "launch/views/OverlayCard.h"
#include "platform/Scheduler.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Shadows.h"
#include "ui/views/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRadialGradient>

namespace quelm {

LogoSplash::LogoSplash(ControllerInput* controller, std::function<void()> done, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      done_(std::move(done)) {
    setObjectName(QStringLiteral("LogoSplash"));
    setAccessibleRole(this, QAccessible::Animation);
    setAccessibleName(QStringLiteral("Quelm"));
    // Strong focus lets key presses reach keyPressEvent, which ends the splash.
    setFocusPolicy(Qt::StrongFocus);
}

LogoSplash::~LogoSplash() {
    releaseControllerFromOverlay(controller_, token_);
    // Shown once per run: its glow is not kept for the rest of it.
    forgetKeptShapes(QStringLiteral("splashLogo"));
}

void LogoSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    start();
}

void LogoSplash::start() {
    if (started_) return;
    started_ = true;
    QPointer<LogoSplash> self(this);
    // Any pad event at all ends the splash; the event's kind is ignored.
    token_ = captureControllerForOverlay(this, controller_, [self](PadEvent) {
        if (self) self->finish();
    });
    appear_ = true;
    // The duration is derived from the same response and damping as the curve, so the animation
    // lasts as long as the spring takes to settle.
    Motion::animate(this, Motion::springDuration(kSpringResponse, kSpringDamping),
                    Motion::spring(kSpringResponse, kSpringDamping), [this](double v) {
                        appearShown_ = v;
                        update();
                    });
    // This timer is never cancelled; if the splash is already leaving, finish() returns at once
    // because zoom_ is set.
    Scheduler::shared().after(kHold, [self] {
        if (self) self->finish();
    });
}

void LogoSplash::finish() {
    if (zoom_) return;
    // The controller is released as soon as leaving begins, not when done_ runs.
    releaseControllerFromOverlay(controller_, token_);
    zoom_ = true;
    Motion::animate(this, kFade, Motion::easeInOut(), [this](double v) {
        zoomShown_ = v;
        update();
    });
    QPointer<LogoSplash> self(this);
    // Delays count from finish(): the black starts fading at 0.5 s and takes 0.55 s, so it is
    // clear at 1.05 s, just before done_ at 1.1 s.
    Scheduler::shared().after(kBackdropAfter, [self] {
        if (!self) return;
        self->gone_ = true;
        Motion::animate(self, kBackdropFade, Motion::easeOut(), [self](double v) {
            if (!self) return;
            self->goneShown_ = v;
            self->update();
        });
    });
    Scheduler::shared().after(kDoneAfter, [self] {
        if (self && self->done_) self->done_();
    });
}

void LogoSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // 1. Backdrop.
    p.setOpacity(1 - goneShown_);
    p.fillRect(rect(), Qt::black);
    // 2. Glow.
    p.setOpacity(1 - zoomShown_);
    QRadialGradient glow(centre, 700);
    QColor blue = Palette::splashBlue();
    blue.setAlphaF(0.5f);
    glow.setColorAt(0, blue);
    blue.setAlphaF(0.1f);
    glow.setColorAt(0.5, blue);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), glow);
    // 3, 4. Logo and name: faded in by the spring, out by the leaving.
    const double shown = std::clamp(appearShown_, 0.0, 1.0) * (1 - zoomShown_);
    if (shown <= 0) return;
    p.setOpacity(shown);
    // The scale uses the unclamped value, so the overshoot shows as growth: appearShown_ at 1.05
    // gives scale 1.01.
    const double scale = 0.8 + 0.2 * appearShown_;
    const QRectF logo(-120, -120, 240, 240);
    QColor shadow = Palette::splashBlue();
    shadow.setAlphaF(0.9f);
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    // The glow is kept under "splashLogo", the key the destructor forgets.
    paintBlurredShape(p, logo, shadow, 50, QStringLiteral("splashLogo"),
                      [](QPainter& q, const QRectF& r) { drawNamedImage(q, QStringLiteral("Logo"), r); });
    drawNamedImage(p, QStringLiteral("Logo"), logo);
    p.restore();
    // The name rises as the spring settles, from 206 px below the centre at 0 to 190 px at 1.
    const double nameY = centre.y() + 190 + 16 * (1 - appearShown_);
    p.setFont(Fonts::rounded(64, QFont::Black));
    p.setPen(Palette::nearWhite());
    p.drawText(QRectF(0, nameY - 45, width(), 90), Qt::AlignCenter, QStringLiteral("Quelm"));
}

void LogoSplash::mousePressEvent(QMouseEvent* event) {
    event->accept();
    finish();
}

void LogoSplash::keyPressEvent(QKeyEvent* event) {
    event->accept();
    finish();
}

} // namespace quelm
