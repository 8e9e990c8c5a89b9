#pragma once

// The status capsule over the game and the panel that shows it.
//
// GuideHudView draws one GuideHUD: a column aligned to its trailing edge (6 apart), at the top right of
// its space for a status (busy) and at its centre otherwise, of
// - the capsule, 56 high, padded 22 left and right, 12 between items: the logo (28 x 28), a spinner
//   when busy, the View + Menu glyph (16) for the chord hint (after a key followed by "/" and the
//   Ctrl+Esc keys that do the same, as a hint's badges), the symbol (16, bold), the text (bold 17,
//   one line) and, with a start time, the seconds counter ("%d s", semibold rounded 15, equal-width
//   digits, Palette grey); near-black at 0.92 with a white 0.18 border;
// - with a detail, its box: medium 13, at most 3 lines and 560 wide, trailing, padded 16 and 8, on a
//   near-black rounded rectangle (radius 16) with a white 0.14 border;
// - with a start time and a forced-close time, the countdown "Closes by itself in %ld s, no need to
//   press ⌘Q" (semibold 13, padded 14 and 6) on a capsule, gone 2 s after the close was due.
// The counter and the countdown are redrawn every 0.5 s while the capsule shows.
//
// GuideHudWindow is the one panel of the capsule: frameless, above every other window (outside the
// window manager's care, so it stays above a game in full screen), taking neither clicks nor the
// focus. It follows the guide: placed by hudPanelFrame on the guide's screen and shown while the guide
// says so. Without a compositor the panel is cut to its shapes, and what it stops covering (a capsule
// that gets narrower, moves or goes) shows whatever the window under it draws there next: a game that
// does not draw again (a still picture, a paused emulator) would keep the old capsule's pixels, and the
// next capsule would seem drawn over the last. So the panel keeps what the screen showed under it and
// puts that back itself before it gives an area up, as long as the screen around its shapes shows that
// nothing else came under them since (at a launch the game's window comes in front of the launch screen
// under the capsule: its picture must not be painted over the game).

#include "guide/GuideOverlay.h"
#include "platform/Scheduler.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

namespace quelm {

class GuideHudView : public QWidget {
    Q_OBJECT
public:
    explicit GuideHudView(QWidget* parent = nullptr);
    ~GuideHudView() override;

    void setContent(const GuideHUD& hud);
    const GuideHUD& content() const { return hud_; }
    // Whether the chord hint shows the keys too (the keyboard was used last).
    void setShowsKeys(bool keys);
    bool showsKeys() const { return keys_; }

    // What the counter and the countdown read now; nothing when they are not drawn.
    std::optional<QString> counterText() const;
    std::optional<QString> countdownText() const;
    // The shapes drawn (capsule, detail box, countdown box) in the view's coordinates.
    QRegion shape() const;
    // Paints `picture` (whose top-left corner is at `origin` in the view) in `area` alone, now, instead
    // of the capsule: the panel giving an area back.
    void paintBack(const QRegion& area, const QImage& picture, const QPoint& origin);

    // The width of a capsule's main text (bold 17 points).
    static double textWidth(const QString& text);

Q_SIGNALS:
    // The counter or the countdown changed what it shows.
    void ticked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Layout;
    Layout layout() const;
    void startTicking();
    void stopTicking();

    GuideHUD hud_;
    bool keys_ = false;
    QRegion back_;
    QImage backPicture_;
    QPoint backOrigin_;
    Scheduler::TimerId tick_ = 0;
    QVariantAnimation spinner_;
};

class GuideHudWindow : public QWidget {
    Q_OBJECT
public:
    explicit GuideHudWindow(GuideOverlay& guide);
    GuideHudView* view() const { return view_; }
    // Follows the guide's capsule now (also run on each of its changes).
    void refresh();

    // What the screen showed under the panel's shapes (global coordinates), without a compositor.
    const QImage& kept() const { return under_; }

private:
    void applyMask();
    // Without a compositor: the panel is about to cover `next` (global) and no more than that.
    void coverOnly(const QRegion& next);
    void keepUnder(const QRegion& area);
    // Whether the screen under the shapes is still what was kept: the edge around them is unchanged.
    bool underIsCurrent() const;
    // `shapes` with a thin edge around them.
    static QRegion edged(const QRegion& shapes);

    GuideOverlay& guide_;
    GuideHudView* view_ = nullptr;
    QRect frame_; // global, where the panel was put last
    QRegion covered_; // global, where the panel's shapes are on screen
    QImage under_; // the screen under them, its top-left corner at underOrigin_
    QPoint underOrigin_;
    QRegion kept_; // global, where under_ holds what the screen showed
    bool stale_ = false; // the screen under the shapes moved on since it was kept
    QString announced_; // what a reader was last told the capsule says
};

} // namespace quelm
