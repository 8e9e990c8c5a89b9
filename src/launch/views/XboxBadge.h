#pragma once

#include "library/AppState.h"
#include "ui/views/HoverButton.h"
#include "ui/views/Sheet.h"

#include <QAbstractButton>
#include <QPointer>

namespace quelm {

// The top bar's controller badge: the controller's picture faded to its round middle and, unless
// compact, "PLAYS BEST WITH" over "Xbox Controller" and an arrow, on a splash-blue capsule that
// brightens under the pointer. A click opens the controller maker's product page in the browser.
class XboxBadge : public HoverButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;

    explicit XboxBadge(bool compact, QWidget* parent = nullptr);
    bool compact() const { return compact_; }
    void setCompact(bool compact);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool compact_;
};

// The top bar's round question-mark button: opens the help guide in a sheet, on its first article. The
// sheet closes when the window asks its menus to close ("quelm.closeWindowMenus").
class WhyXboxButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 30;

    explicit WhyXboxButton(AppState* appState, QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    SheetPanel* sheet() const { return sheet_; }
    void toggle();
    void close();
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setOpen(bool open);

    QPointer<AppState> appState_;
    bool open_ = false;
    QPointer<SheetPanel> sheet_;
};

} // namespace quelm
