#pragma once

#include "ui/views/FocusRing.h"
#include "ui/views/HoverButton.h"

#include <QFrame>
#include <QString>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace quelm {

// One row of the Games tab's popovers: a symbol, a title (shown unchanged) with an optional second line,
// and a check mark at the right end when `checked`. Clicking anywhere on it, or Return and Space while
// it has the keyboard focus, runs its action; the pointer over it and the keyboard focus light it.
class PopoverRow : public HoverButton {
    Q_OBJECT
public:
    PopoverRow(const QString& icon, const QString& title, const std::optional<QString>& detail, bool checked,
               std::function<void()> action, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const std::optional<QString>& detail() const { return detail_; }
    bool checked() const { return checked_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString icon_;
    QString title_;
    std::optional<QString> detail_;
    bool checked_;
};

// A popover: a window that pops up below its anchor, closes when clicked outside or on Escape, and holds
// a column of rows `spacing` apart inside 10 points of inset, `width` wide. `onClosed` runs once it
// closes, whatever closed it.
class Popover : public QFrame {
    Q_OBJECT
public:
    Popover(QWidget* anchor, int width, int spacing, std::function<void()> onClosed);
    void addRow(QWidget* row);
    // Shows it below the anchor and gives its first row the keyboard focus.
    void popUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* anchor_;
    QVBoxLayout* column_;
    std::function<void()> onClosed_;
};

} // namespace quelm
