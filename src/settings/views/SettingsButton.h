#pragma once

// The top bar's settings button (the gear with its unread-notices badge) and the Social tab's gold pill.

#include "ui/views/HoverButton.h"

#include <QPointer>
#include <functional>

class QVariantAnimation;

namespace quelm {

class AppState;

// The gear: opens the settings at the notices while one is unread (and then wears a yellow warning
// badge), else at General. Under the pointer it turns by 45 degrees and its circle brightens (0.25 s,
// ease-out). The badge is read each time the button is drawn; it is drawn again whenever AppState
// changes the open section.
class SettingsButton : public HoverButton {
    Q_OBJECT
public:
    static constexpr int kCircle = 34;
    explicit SettingsButton(AppState* appState, QWidget* parent = nullptr);
    QSize sizeHint() const override { return size(); }
    // The circle inside the widget (the badge reaches 4 points right of it and 3 above).
    QRectF circleRect() const;
    // Whether the badge shows (the notices' unread state now).
    bool badgeShown() const;
    // 0 at rest, 1 turned under the pointer.
    double hoverProgress() const { return hoverProgress_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void animateHover(bool on);
    QPointer<QVariantAnimation> animation_;
    double hoverProgress_ = 0;
};

// The Social tab's button in the top bar: two people, "Social" and a heart, gold. Selected, dark text
// on a gold gradient; otherwise gold text on a faint gold capsule (brighter under the pointer), its
// heart glowing. The capsule glows gold, more while hovered or selected. Tooltip: "Coming with the
// final release".
class SocialPill : public HoverButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;
    SocialPill(bool selected, std::function<void()> action, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // The capsule's glow now: 0.45 while hovered or selected, else 0.15.
    double glowOpacity() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool selected_;
    class Underlay* glow_;
};

} // namespace quelm
