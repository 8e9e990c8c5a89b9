#pragma once

#include "launch/OverlayController.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPainter;

namespace quelm {

class ControllerInput;
class Underlay;

// Gives the controller and the keyboard focus to an overlay: the overlay takes the focus (without a
// ring) and `handler` becomes the controller's overlay handler. Answers the token to give it back with.
OverlayToken captureControllerForOverlay(QWidget* overlay, ControllerInput* controller,
                                         std::function<void(PadEvent)> handler);
// Takes the controller back from an overlay: only while the overlay's own handler is still installed.
void releaseControllerFromOverlay(ControllerInput* controller, OverlayToken& token);
// The overlay's hints show the keys beside the pad's buttons while a key came after the last pad button,
// from now on (call it before the hints are laid out, so they take their size with the keys at once).
void showKeysInHintsAfterKeyboard(QWidget* overlay, ControllerInput* controller);

// The background of the launch choice's and the controller notice's card: two rounded rectangles of
// radius 28 with continuous corners, Palette.nearBlack at 0.97 under a gradient from `accent` at
// `glow` to clear, top-leading to bottom-trailing.
void paintOverlayCardBackground(QPainter& painter, const QRectF& rect, const QColor& accent, double glow);

// The card itself: that background, a border in the accent at 0.4 inside its edge, and a black shadow
// (0.5, radius 40) under it. Give it a layout.
class OverlayCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 28;
    OverlayCard(const QColor& accent, double glow, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor accent_;
    double glow_;
};

// A full-window overlay over a black backdrop at 0.62 whose clicks outside its card run `onBackdrop`.
class DimmedOverlay : public QWidget {
    Q_OBJECT
public:
    explicit DimmedOverlay(QWidget* parent = nullptr);
    void setBackdropAction(std::function<void()> action) { onBackdrop_ = std::move(action); }
    // Puts the card in the middle at its own size; a window too small for it scrolls it.
    void setCard(QWidget* card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> onBackdrop_;
};

} // namespace quelm
