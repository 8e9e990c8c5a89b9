#pragma once

#include "guide/GuideOverlay.h"
#include "guide/views/EasedValue.h"
#include "guide/views/GuideMenuView.h"

#include <QPixmap>
#include <QWidget>

namespace quelm {

// The guide panel: a frameless window above every other one that covers the game's screen, made once
// and reused: black at 0.5 over the whole screen (a click on it resumes the game) and, at the leading
// edge, the side panel (GuideMenuView), casting its shadow and sliding in from the edge as it opens.
// Without a compositor a translucent window would show black, so it then paints a dimmed capture of the
// screen taken as it opened; that capture also stands in for the paused game's window in screenshots,
// and it is what the panel leaves on the screen as it goes: a game that does not draw again by itself
// (a still picture) would otherwise go on showing the panel.
class GuidePanelWindow final : public QWidget, public GuidePanel {
    Q_OBJECT
public:
    explicit GuidePanelWindow(GuideOverlay& guide);

    void open(const QRectF& screen, bool takeFocus) override;
    void orderFront() override;
    void letGo() override;
    void orderOut() override;
    bool isVisible() const override;
    bool isOnActiveSpace() const override;
    QImage screenAtOpening(QRectF* area) const override;

    GuideMenuView* menu() const { return menu_; }
    // Whether the backdrop is the capture of the screen (no compositor).
    bool paintsCapture() const { return !capture_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSidePanel(double shown);
    // Without a compositor: paints the capture alone from now until the panel opens again.
    void giveBack();

    GuideOverlay& guide_;
    GuideMenuView* menu_ = nullptr;
    QPixmap capture_;
    QRectF captureArea_;
    bool wantsFocus_ = false;
    bool givingBack_ = false; // painting the capture alone: the panel is going
    class KeptInFront* inFront_ = nullptr;
    double shown_ = 1;
    EasedValue slide_; // the side panel sliding in, on the scheduler's clock
};

// The factory the app object hands the guide.
GuidePanelFactory guidePanelFactory();

} // namespace quelm
