/*
 * Paints the focus ring and keeps a widget form of it in step with focus. paintFocusRing draws
 * either shape through cached painters; the capsule first draws a blurred copy of its stroke, and
 * focusRingOutset reserves that blur's reach. FocusRing is an Underlay whose paint callback
 * applies shown_ as opacity and widens the frame by gap_. setFocused fades shown_, and
 * showKeyboardFocus connects a control's focus events to a new ring through FocusFollower.
 */
#include "ui/views/FocusRing.h"

#include "ui/views/Theme.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace quelm {

namespace {
QPen ringPen(double width) {
    QPen pen(QColor(Qt::white), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

void strokeCapsuleRing(QPainter& painter, const QRectF& frame) {
    // A stroke is centred on its path, so insetting by half the width keeps it inside the frame:
    // at 2.5 points the inset is 1.25.
    const double inset = FocusRingMetrics::kCapsuleLineWidth / 2;
    const QRectF inner = frame.adjusted(inset, inset, -inset, -inset);
    // A radius of half the shorter side turns the ends into full semicircles: a 40×20 inner rect
    // gets radius 10.
    const double r = std::min(inner.width(), inner.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(inner, r, r);
    painter.strokePath(path, ringPen(FocusRingMetrics::kCapsuleLineWidth));
}
} // namespace

double focusRingOutset(bool capsule) { return capsule ? blurReach(FocusRingMetrics::kGlowRadius) : 0.0; }

void paintFocusRing(QPainter& painter, const QRectF& frame, bool focused, bool capsule) {
    // An unfocused ring or an empty frame draws nothing.
    if (!focused || frame.isEmpty()) return;
    if (capsule) {
        // The glow is painted first, so the sharp ring lies on top of it.
        paintBlurredShape(painter, frame, QColor::fromRgbF(1, 1, 1, float(FocusRingMetrics::kGlowOpacity)),
                          FocusRingMetrics::kGlowRadius, QStringLiteral("focusRing.capsule"), strokeCapsuleRing);
        paintCachedShape(painter, frame, QStringLiteral("focusRing.capsule"), strokeCapsuleRing);
    } else {
        paintCachedShape(painter, frame, QStringLiteral("focusRing.rect"), [](QPainter& p, const QRectF& r) {
            p.fillPath(continuousRoundedRect(r, FocusRingMetrics::kRadius),
                       QColor::fromRgbF(1, 1, 1, float(FocusRingMetrics::kFillOpacity)));
            strokeContinuousRoundedRectInside(p, r, FocusRingMetrics::kRadius, ringPen(FocusRingMetrics::kLineWidth));
        });
    }
}

FocusRing::FocusRing(QWidget* element, bool capsule, bool focused)
    : Underlay(element, focusRingOutset(capsule),
               [this, capsule](QPainter& painter, const QRectF& frame) {
                   // The fade is applied as opacity, and focused is passed as true because shown_,
                   // not focus, decides how much of the ring shows.
                   painter.setOpacity(shown_);
                   paintFocusRing(painter, frame.adjusted(-gap_, -gap_, gap_, gap_), true, capsule);
               }),
      capsule_(capsule),
      focused_(focused),
      shown_(focused ? 1 : 0) {
    // The ring is switched on at creation only when it starts focused.
    setOn(focused);
}

void FocusRing::setGap(double points) {
    gap_ = points;
    update();
}

void FocusRing::setFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    // Each change takes a fresh number; an earlier animation's callbacks see a mismatch and stop,
    // so a fade-out cannot finish and switch off a ring that was focused again.
    const int fade = ++fade_;
    // The fade starts from the current shown_, so an interrupted fade continues from where it was,
    // for example from 0.4 up to 1.
    const double from = shown_, to = focused ? 1 : 0;
    // The ring is switched on before a fade-in so its frames are visible, and it is switched off
    // only when a fade-out reaches t = 1.
    if (focused) setOn(true);
    Motion::animate(this, easeSeconds_, Motion::easeOut(), [this, fade, from, to](double t) {
        if (fade != fade_) return;
        shown_ = from + (to - from) * t;
        update();
        if (t >= 1 && to == 0) setOn(false);
    });
}

namespace {

class FocusFollower : public QObject {
public:
    // Parented to the control, so the filter is deleted together with the control.
    FocusFollower(QWidget* control, FocusRing* ring)
        : QObject(control),
          ring_(ring) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // The ring sits beside the control in its parent, which may have deleted it first: the control's
        // own end then takes the focus away with nothing left to fade.
        if (!ring_) return false;
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus given by any reason except the mouse shows the ring, so a click does not show
            // it.
            ring_->setFocused(reason != Qt::MouseFocusReason);
        } else if (event->type() == QEvent::FocusOut) {
            ring_->setFocused(false);
        }
        // Returning false lets the control handle its focus events as usual.
        return false;
    }

private:
    QPointer<FocusRing> ring_;
};

} // namespace

void showKeyboardFocus(QWidget* control, bool capsule) {
    // A control that takes no focus is given StrongFocus, otherwise it could never show the ring.
    if (control->focusPolicy() == Qt::NoFocus) control->setFocusPolicy(Qt::StrongFocus);
    auto* ring = new FocusRing(control, capsule, false);
    if (capsule) ring->setGap(kKeyboardFocusGap); // within the glow's reach around it
    control->installEventFilter(new FocusFollower(control, ring));
}

} // namespace quelm
