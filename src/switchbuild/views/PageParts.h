#pragma once

// The small pieces the Switch build page is made of: its rounded cards, plain-text labels (outside texts
// are never read as rich text), one-line labels shortened with an ellipsis, a symbol beside a text,
// the small progress indicator and the button looks of the page.

#include "ui/views/LocalizedLabel.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/RoundedCard.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QPushButton;
class QVariantAnimation;

namespace quelm {

// The colour of secondary texts and symbols on the page.
QColor secondaryTextColor();
// The monospaced system font at a named style's size, or at a size in points.
QFont monospacedFont(TextStyle style);
QFont monospacedFont(double points);
// A named style in the rounded or plain design at a weight.
QFont styleFont(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt);

// A label that shows its text as plain text, in a font and colour, wrapping or not.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap, QWidget* parent = nullptr);
// Lets the user select and copy a label's text with the mouse and the keyboard.
void makeSelectable(QLabel* label);
// Gives a label (or any widget) a text colour.
void setTextColor(QWidget* widget, const QColor& color);
// A line that says why a script the user asked for does not run in a terminal (red, wrapping,
// selectable, as it may name the script's file), hidden until `showProblem` gives it a text.
QLabel* problemLine(QWidget* parent);
// Shows `problem` on the line, or hides the line when there is none.
void showProblem(QLabel* line, const std::optional<QString>& problem);

// A symbol drawn at `points` in `color`, `width` points wide.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, double points, const QColor& color, double width = 0, QWidget* parent = nullptr);
    void setSymbol(const QString& name, const QColor& color);
    const QString& symbol() const { return name_; }
    const QColor& color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    double points_;
    QColor color_;
    double width_;
};

// A symbol beside a text (both in `color`), the text wrapping when `wrap` is set.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& color, bool wrap,
                QWidget* parent = nullptr);
    QLabel* text() const { return text_; }
    SymbolView* symbol() const { return symbol_; }

private:
    SymbolView* symbol_;
    QLabel* text_;
};

// The button looks of the page, drawn in the palette: a filled button in a tint (the prominent
// style), the plain bordered one, a borderless text button, and the red destructive one.
void styleProminentButton(QPushButton* button, const QColor& tint);
void styleBorderedButton(QPushButton* button);
void styleBorderlessButton(QPushButton* button);
void styleDestructiveButton(QPushButton* button);
// A labelled icon on a button (setLabel), its symbol drawn in the button's own label colour.
void setButtonLabel(QPushButton* button, const LocalizedLabel& label, const QColor& symbolColor);

} // namespace quelm
