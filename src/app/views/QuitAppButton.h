#pragma once

#include "ui/views/HoverButton.h"

namespace quelm {

class AppQuit;

// The red power button of the top bar: quits through the quit path, like the menu's "Quit Quelm".
// A 34-point circle of the palette's red, 75 % opaque, 90 % while the pointer is over it.
class QuitAppButton : public HoverButton {
    Q_OBJECT
public:
    static constexpr int kSide = 34;
    static constexpr double kRestOpacity = 0.75;
    static constexpr double kHoverOpacity = 0.90;

    // Clicked, it quits through `quit` (nothing without one).
    explicit QuitAppButton(AppQuit* quit, QWidget* parent = nullptr);
    // The circle's opacity now.
    double circleOpacity() const { return hover() ? kHoverOpacity : kRestOpacity; }
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quelm
