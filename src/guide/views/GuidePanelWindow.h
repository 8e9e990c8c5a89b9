#pragma once

#include "guide/GuideOverlay.h"

#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QStandardItemModel>
#include <QWidget>

namespace quelm {

// The guide's menu as a list: one row per item with its title, subtitle and enabled state, the selection
// following the guide's. Up, Down, Return, Space and Escape go to the guide as pad events; a click runs
// the row, hovering selects it. (The full menu page with its cover and statistics replaces it.)
class GuideMenuList final : public QListView {
    Q_OBJECT
public:
    explicit GuideMenuList(GuideOverlay& guide, QWidget* parent = nullptr);
    // Rebuilds the rows from the guide (titles, subtitles, enabled state, selection).
    void refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    GuideOverlay& guide_;
    QStandardItemModel model_;
};

// The guide panel: a frameless window above every other one that covers the game's screen, made once
// and reused. Without a compositor a translucent window would show black, so it then paints a dimmed
// capture of the screen taken as it opened.
class GuidePanelWindow final : public QWidget, public GuidePanel {
    Q_OBJECT
public:
    explicit GuidePanelWindow(GuideOverlay& guide);

    void open(const QRectF& screen, bool takeFocus) override;
    void orderFront() override;
    void orderOut() override;
    bool isVisible() const override;
    bool isOnActiveSpace() const override;

    GuideMenuList* menu() const { return menu_; }
    // Whether the backdrop is the capture of the screen (no compositor).
    bool paintsCapture() const { return !capture_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refreshStatus();
    void focusThroughWindowSystem();

    GuideOverlay& guide_;
    GuideMenuList* menu_ = nullptr;
    QWidget* sidePanel_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* hints_ = nullptr;
    QPixmap capture_;
    bool wantsFocus_ = false;
};

// The factory the app object hands the guide.
GuidePanelFactory guidePanelFactory();

} // namespace quelm
