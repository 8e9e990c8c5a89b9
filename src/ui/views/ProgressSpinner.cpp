/*
 * Draws a ring with a turning arc, either as a widget of its own or as a button's icon. Both share
 * the same static painting and a looping 0 to 360 degree animation whose steps set the angle and
 * repaint; with motion off the arc stays at angle 0. The widget runs its animation between show
 * and hide, and ButtonSpinner between setOn(true) and setOn(false).
 */
#include "ui/views/ProgressSpinner.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>

#include <cmath>

namespace quelm {

namespace {

QVariantAnimation* makeTurn(QObject* parent) {
    auto* turn = new QVariantAnimation(parent);
    turn->setStartValue(0.0);
    turn->setEndValue(360.0);
    turn->setDuration(900);
    // One turn every 900 ms, repeated without end until stopped.
    turn->setLoopCount(-1);
    return turn;
}

} // namespace

ProgressSpinner::ProgressSpinner(double points, QWidget* parent)
    : QWidget(parent),
      points_(points),
      color_(Palette::grey()) {
    setAccessibleRole(this, QAccessible::Animation);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ProgressSpinner::sizeHint() const {
    const int side = int(std::ceil(points_));
    return {side, side};
}

void ProgressSpinner::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ProgressSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A new animation starts from 0, so after being hidden the arc comes back at the top.
    if (!Motion::enabled() || turn_) return;
    turn_ = makeTurn(this);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        angle_ = v.toDouble();
        update();
    });
    turn_->start();
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (turn_) {
        turn_->stop();
        turn_->deleteLater();
        turn_ = nullptr;
    }
}

void ProgressSpinner::paint(QPainter& painter, const QRectF& rect, double angle, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = qMin(rect.width(), rect.height());
    // The line is an eighth of the side, at least 1.5: a 16-point side gives 2; the ring is inset
    // by it so the stroke stays inside the square.
    const double line = qMax(1.5, side / 8);
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const QRectF r = square.adjusted(line, line, -line, -line);
    QColor track = color;
    track.setAlphaF(0.25f * color.alphaF());
    painter.setPen(QPen(track, line));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(r);
    QPen arc(color, line);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt angles are sixteenths of a degree counter-clockwise from 3 o'clock; starting at 90 −
    // angle puts angle 0 at 12 o'clock, and the negative span draws 100 degrees clockwise.
    painter.drawArc(r, int((90 - angle) * 16), -100 * 16);
    painter.restore();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), angle_, color_);
}

// ---- ButtonSpinner

ButtonSpinner::ButtonSpinner(QAbstractButton* button, double points)
    : QObject(button),
      button_(button),
      points_(points) {}

void ButtonSpinner::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    if (!on) {
        if (turn_) {
            turn_->stop();
            turn_->deleteLater();
            turn_ = nullptr;
        }
        // Clearing the icon removes the spinner from the button.
        button_->setIcon(QIcon());
        return;
    }
    const int side = int(std::ceil(points_));
    button_->setIconSize(QSize(side, side));
    angle_ = 0;
    // The first frame is drawn at once and stays as the still image when motion is off.
    draw();
    if (!Motion::enabled()) return;
    turn_ = makeTurn(this);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        angle_ = v.toDouble();
        // A hidden button's icon is not redrawn, though the animation keeps running.
        if (button_->isVisible()) draw();
    });
    turn_->start();
}

void ButtonSpinner::draw() {
    const double dpr = button_->devicePixelRatioF();
    const int side = int(std::ceil(points_));
    // Sized in device pixels so the icon stays sharp on high-density screens.
    QPixmap pixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    ProgressSpinner::paint(painter, QRectF(0, 0, side, side), angle_, button_->palette().color(QPalette::ButtonText));
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled); // the button is disabled while it works
    button_->setIcon(icon);
}

} // namespace quelm
