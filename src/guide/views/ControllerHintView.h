#pragma once

// The controller hint over a game and the panel that shows it.
//
// ControllerHintView: one row on a black capsule (0.88) with an amber outline (0.6, 1.5 wide), padded
// 18 left and right and 12 above and below, 14 between items: the controller symbol (20, bold, amber)
// on an amber disc (0.22, 44 across); "Controller not responding in %@?" (bold 16) above "Click here,
// or", the View + Menu glyph (11) and "for the steps" (medium 13, Palette grey); a flexible space; the
// round close button ("xmark", 12 bold, on white 0.1, 28 across). A click anywhere but on the close
// button runs `open`; the close button runs `dismiss`.
//
// ControllerHintWindow: the banner's panel, 620 x 92, 40 below the top of the game's screen, above
// every other window and never taking the focus; it fades in over 0.3 s when the guide shows the hint
// and out over 0.25 s when it hides it, and leaves the screen when the guide says the hint is gone.

#include "guide/GuideOverlay.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace quelm {

class ControllerHintView : public QWidget {
    Q_OBJECT
public:
    ControllerHintView(const QString& emulator, std::function<void()> open, std::function<void()> dismiss,
                       QWidget* parent = nullptr);
    void setEmulator(const QString& emulator);
    const QString& emulator() const { return emulator_; }
    // The capsule's outline in the view's coordinates.
    QRegion shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString title() const;

    QString emulator_;
    std::function<void()> open_;
    QAbstractButton* close_ = nullptr;
};

class ControllerHintWindow : public QWidget {
    Q_OBJECT
public:
    explicit ControllerHintWindow(GuideOverlay& guide);
    ControllerHintView* view() const { return view_; }
    // Follows the guide's hint now (also run on each of its changes).
    void refresh();

private:
    void fadeTo(double opacity, double seconds);

    GuideOverlay& guide_;
    ControllerHintView* view_ = nullptr;
    HintPhase shownPhase_ = HintPhase::hidden;
    QVariantAnimation fade_;
};

} // namespace quelm
