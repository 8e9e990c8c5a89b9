#pragma once

// Stand-in: the desktop window's top bar. The logo, the tab pills, Big Picture, settings and quit, so
// the window can be used; the width rules, search field, badges and chip come with the top bar work.
// Its empty area moves the window (the title bar is hidden).

#include "app/StartupSequence.h"
#include "library/AppState.h"

#include <QList>
#include <QWidget>

namespace quelm {

class Pill;

class TopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 68;
    explicit TopBar(const RootStores& stores, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1000, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refresh();
    RootStores stores_;
    QList<std::pair<AppTab, Pill*>> tabs_;
};

} // namespace quelm
