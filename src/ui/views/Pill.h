#pragma once

#include "ui/views/HoverButton.h"

#include <QAccessible>
#include <QColor>
#include <QProxyStyle>
#include <functional>
#include <optional>

class QPushButton;

namespace quelm {

// The pill-shaped push-button style: the filled white look for the main action of a group (primary) or
// the translucent secondary look. 15-point bold label on one line, 22 points of margin each side, 44
// points high; pressed it shrinks to 0.96 (ease-out 0.12 s); disabled it is drawn at 45 % opacity.
// Applied to any QPushButton, which keeps its own label and action.
class PillButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr int kMargin = 22;
    static constexpr double kPressedScale = 0.96;
    static constexpr double kPressDuration = 0.12;
    static constexpr double kDisabledOpacity = 0.45;

    explicit PillButtonStyle(bool primary);
    bool primary() const { return primary_; }

    // Gives `button` the pill look (primary or secondary) and its press animation.
    static void apply(QPushButton* button, bool primary);
    // The scale the button is drawn at now (1.0 at rest).
    static double scaleOf(const QWidget* button);
    // Draws the button's label (and symbol) in `colour` instead of the look's own.
    static void setForeground(QPushButton* button, const QColor& colour);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    bool primary_;
};

// Makes a push button shrink while it is held: its scale (PillButtonStyle::scaleOf) eases to
// `pressedScale` on press and back to 1 on release (ease-out, 0.12 s); `changed` runs at each step. Once
// per button; a disabled button does not move.
void installPressScale(QPushButton* button, double pressedScale, std::function<void()> changed = {});
// Puts a capsule button style on a push button: flat, a pointing hand, `height` high, shrinking to
// `pressedScale` while held.
void applyCapsuleStyle(QPushButton* button, QStyle* style, int height, double pressedScale,
                       std::function<void()> changed = {});

// What the style draws for one button: its label, pressed state, look and enabled state.
struct PillButtonBody {
    static constexpr double kSymbolSize = 15; // the label's size
    static constexpr double kSymbolSpacing = 6;

    QString label;
    QString symbol; // a symbol drawn before the label, when named
    std::optional<QColor> foreground; // else the look's own label colour
    bool pressed = false;
    bool primary = false;
    bool isEnabled = true;
    double scale = 1.0;

    void paint(QPainter& painter, const QRectF& rect) const;
    static QSize sizeFor(const QString& label, const QString& symbol = {});
};

// A selectable pill for tabs and filters: text (shown unchanged), 14 points, bold when selected and
// medium otherwise; white when selected, else a faint fill that brightens under the pointer.
class Pill : public HoverButton {
    Q_OBJECT
public:
    Pill(const QString& text, bool selected, int height, std::function<void()> action, QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // Makes it one choice of a group for assistive tools (a tab, a radio button of a segmented choice):
    // its selection is reported as checked from then on.
    void setAccessibleChoice(QAccessible::Role role);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    bool choice_ = false;
    int height_;
};

} // namespace quelm
