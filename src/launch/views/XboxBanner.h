#pragma once

#include "launch/OverlayController.h"
#include "platform/Date.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace quelm {

class ControllerInput;

// The start-up card that says the program plays best with an Xbox Series controller: the controller's
// picture fading into the card, the connection status (following the controller's name), the Menu
// button's road to Big Picture, "Got it" and "See the controller". It slides down from 320 points
// higher on a spring (0.6 s, 0.82), its bottom bar empties in 10 s, and then it leaves by itself
// (ease-in 0.35 s, then `close`). "Got it", Escape or pad A or B close it earlier; every other pad event
// is used up while it shows, and it holds the keys (Tab goes round its buttons). The 10 s timer is never cancelled and finds a banner that already left.
class XboxBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double kShown = 10.0;
    static constexpr double kLeave = 0.35;
    static constexpr double kSpringResponse = 0.6;
    static constexpr double kSpringDamping = 0.82;
    static constexpr double kSlide = 320;
    static constexpr int kMaxWidth = 1100;
    static constexpr int kHeight = 270;
    static constexpr int kTop = 70;
    static constexpr int kSideMargin = 40;

    XboxBanner(ControllerInput* controller, std::function<void()> close, QWidget* parent = nullptr);
    ~XboxBanner() override;

    // Puts the card in its place within the window's area `area` (at most 1100 wide, 70 below the top, 270
    // high or as much higher as its texts need at that width).
    void place(const QRect& area);
    void start();
    void dismiss();

    bool shown() const { return shown_; }
    // The part of the 10 s still to run, from 1 down to 0.
    double left() const;
    QString statusText() const;
    // The Big Picture tip's lines in a tip `width` wide, the Menu button's glyph shown as "≡" beside the
    // word that follows it.
    static QStringList tipLines(int width);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Frame;
    void applySlide();
    void refreshStatus();

    QPointer<ControllerInput> controller_;
    std::function<void()> close_;
    OverlayToken token_;
    bool started_ = false;
    bool shown_ = false;
    std::optional<Date> startedAt_;
    double slideShown_ = 0; // 0 up and clear, 1 in place
    QRect rest_;
    QLabel* status_ = nullptr;
    Frame* frame_ = nullptr;
};

} // namespace quelm
