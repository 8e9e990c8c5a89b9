#pragma once

// Stand-ins: the top bar's settings button (opens the settings at General; no badge yet) and the Social
// tab's pill. Their finished forms come with the settings and social work.

#include "ui/views/HoverButton.h"

#include <functional>

namespace quelm {

class AppState;

class SettingsButton : public HoverButton {
    Q_OBJECT
public:
    explicit SettingsButton(AppState* appState, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class SocialPill : public HoverButton {
    Q_OBJECT
public:
    SocialPill(bool selected, std::function<void()> action, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
};

} // namespace quelm
