#pragma once

// The highlight behind the row or control that holds the controller's focus. Not focused, nothing is
// drawn. Focused, either a rounded rectangle (radius 14, continuous corners) filled white at 7 % and
// outlined inside its edge in opaque white 2 points wide, or a capsule outlined inside its edge in
// opaque white 2.5 points wide, unfilled, with a white glow (50 %, radius 8) that spreads outside the
// element. It adds no animation of its own.

#include <QRectF>

#include "ui/views/Underlay.h"

class QPainter;

namespace quelm {

namespace FocusRingMetrics {
inline constexpr double kRadius = 14;
inline constexpr double kFillOpacity = 0.07;
inline constexpr double kLineWidth = 2;
inline constexpr double kCapsuleLineWidth = 2.5;
inline constexpr double kGlowOpacity = 0.5;
inline constexpr double kGlowRadius = 8;
} // namespace FocusRingMetrics

// How far the ring draws outside the element's frame: the capsule's glow, nothing for the rectangle.
double focusRingOutset(bool capsule);
// The ring behind an element whose (padded) frame is `frame`; nothing when not focused.
void paintFocusRing(QPainter& painter, const QRectF& frame, bool focused, bool capsule);

// The ring as a widget: drawn behind `element` (in the element's parent, under it), following it.
// With an ease set, a change of focus fades the ring in or out with an ease-out curve over that time.
class FocusRing : public Underlay {
    Q_OBJECT
public:
    FocusRing(QWidget* element, bool capsule, bool focused = false);
    bool capsule() const { return capsule_; }
    bool focused() const { return focused_; }
    void setFocused(bool focused);
    void setEaseSeconds(double seconds) { easeSeconds_ = seconds; }
    // Draws the ring `points` outside the element's edge instead of on it, so that it shows around an
    // element of any fill (a white pill would hide a white ring on its edge).
    void setGap(double points);
    // How much of the ring shows now (0 to 1): below 1 only while it fades.
    double shown() const { return shown_; }

private:
    bool capsule_;
    bool focused_ = false;
    double easeSeconds_ = 0;
    double gap_ = 0;
    double shown_ = 0;
    int fade_ = 0; // bumped by every change, so an older fade stops
};

// Shows the focus ring around a control while it holds the keyboard focus, a focus given by the pointer
// left out (capsule: a pill, its ring 3 points outside its edge: kKeyboardFocusGap).
inline constexpr double kKeyboardFocusGap = 3;
void showKeyboardFocus(QWidget* control, bool capsule);

} // namespace quelm
