#pragma once

#include "launch/OverlayController.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace quelm {

class ControllerInput;

// The first thing the window shows: black with a blue glow, the logo growing in on a spring with the
// name "Quelm" rising beneath it, held 3.5 s after it appeared; then logo, name and glow fade (0.45 s),
// the black fades 0.5 s later (0.55 s) and `done` runs 1.1 s after the leaving began. A click, a key or
// a pad event ends it early; later requests do nothing, and the 3.5 s timer is not cancelled but finds
// the splash already leaving.
class LogoSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHold = 3.5;
    static constexpr double kFade = 0.45;
    static constexpr double kBackdropAfter = 0.5;
    static constexpr double kBackdropFade = 0.55;
    static constexpr double kDoneAfter = 1.1;
    static constexpr double kSpringResponse = 0.9;
    static constexpr double kSpringDamping = 0.78;

    LogoSplash(ControllerInput* controller, std::function<void()> done, QWidget* parent = nullptr);
    ~LogoSplash() override;

    // Shows the splash: focus, the spring in, the controller hook and the 3.5 s timer (once).
    void start();
    // Begins to leave (once).
    void finish();

    bool appeared() const { return appear_; }
    bool leaving() const { return zoom_; }
    bool backdropGone() const { return gone_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<ControllerInput> controller_;
    std::function<void()> done_;
    OverlayToken token_;
    bool started_ = false;
    bool appear_ = false;
    bool zoom_ = false;
    bool gone_ = false;
    // What is drawn now, following the three flags through their animations.
    double appearShown_ = 0; // 0 before, 1 appeared (the spring may pass 1)
    double zoomShown_ = 0; // 0 at rest, 1 faded
    double goneShown_ = 0; // 0 black, 1 clear
};

} // namespace quelm
