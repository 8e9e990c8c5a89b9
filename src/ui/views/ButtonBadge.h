#pragma once

// Controller button badges and hints: the round label of a pad button ("A", "LB", "◀") and one entry of
// a hints bar (badges, then what the button does). Each is a small widget for layouts and a paint
// function with a size function, so painted lists draw hundreds without a widget each.

#include "ui/views/KeptPainting.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace quelm {

// The badge's measures: label in the rounded system font at 12 points, heavy; 8 points of padding left
// and right; at least 26 x 26 points; a capsule.
namespace BadgeMetrics {
inline constexpr double kFontPoints = 12;
inline constexpr double kPadding = 8;
inline constexpr double kMinimumSide = 26;
QFont font();
} // namespace BadgeMetrics

// The size of a badge with label `text`: its label plus padding, never under 26 x 26.
QSizeF buttonBadgeSize(const QString& text);
// A badge filling `rect`: a capsule of `fill` with `text` centred in `fg`.
void paintButtonBadge(QPainter& painter, const QRectF& rect, const QString& text, const QColor& fill, const QColor& fg);

// The hint's measures: badges 4 points apart with a 12-point bold Palette.grey "/" before every badge
// but the first, then 8 points to the text.
namespace HintMetrics {
inline constexpr double kBadgeSpacing = 4;
inline constexpr double kTextSpacing = 8;
inline constexpr double kSeparatorPoints = 12;
QFont separatorFont();
} // namespace HintMetrics

// The ideal size of a hint (the only size it is ever drawn at) with its text in `textFont`.
QSizeF hintSize(const QString& button, const QString& text, const QFont& textFont);
// A hint at `topLeft`, its ideal size high, its text in `textFont` and `textColor` (the surrounding
// view's). Returns the width drawn.
double paintHint(QPainter& painter, const QPointF& topLeft, const QString& button, const QString& text,
                 const QFont& textFont, const QColor& textColor);

// The badge as a widget: fixed at its size. Its accessible name is its label.
class ButtonBadge : public QWidget {
    Q_OBJECT
public:
    ButtonBadge(const QString& text, const QColor& fill, const QColor& fg, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    const QColor& fill() const { return fill_; }
    const QColor& fg() const { return fg_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor fill_;
    QColor fg_;
};

// Whether the hints inside `widget` show the keyboard's keys beside the pad's buttons ("A / ⏎"): the
// choice of the nearest enclosing screen that made one (Big Picture, a launch sheet), off when none did.
// A screen driven by keys and pad alike shows the keys while the keyboard was used last.
bool hintsShowKeys(const QWidget* widget);
// Makes the choice for `screen` and what it holds: its Hint widgets take their new size and the screen
// is painted again, so the hints it paints itself follow too.
void setHintsShowKeys(QWidget* screen, bool on);

// The hint as a widget: its text takes the widget's font and text colour (inherited from the
// surrounding view); fixed at its ideal size, so a layout never squeezes, wraps or cuts it. It shows
// the keys beside its buttons where `hintsShowKeys` says so. Its accessible name reads "LB / RB: Switch
// section".
class Hint : public QWidget {
    Q_OBJECT
public:
    Hint(const QString& button, const QString& text, QWidget* parent = nullptr);

    const QString& button() const { return button_; }
    const QString& text() const { return text_; }
    // The badges it shows now: its button, with the keys while its screen shows them.
    QString shownButton() const;
    // Takes its size and accessible name anew after its screen's choice of keys changed.
    void keysChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString button_;
    QString text_;
    KeptPainting kept_;
};

// The accessible reading of a hint: its badges joined with " / ", a colon, then the text.
QString hintAccessibleName(const QString& button, const QString& text);

} // namespace quelm
