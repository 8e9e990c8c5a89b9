#pragma once

// Small pieces the help screens share: the round close glyph, the light blue of numbers and icons,
// and a plain text button.

#include "ui/views/HoverButton.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;
class QPushButton;
class QWidget;

namespace quelm {

// sRGB (0.7, 0.82, 1.0): the numbers of the guide's points and the checklist's open icons.
QColor guideLightBlue();

// The close glyph: "xmark" at `points`, bold, centred in a circle of white at 8 % filling `rect`.
void paintCloseGlyph(QPainter& painter, const QRectF& rect, double points);

// A plain round button drawn as the close glyph, `side` points square; its tooltip and accessible name
// are `name`.
class CloseGlyphButton : public HoverButton {
    Q_OBJECT
public:
    CloseGlyphButton(int side, double points, const QString& name, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int side_;
    double points_;
};

// A symbol on a square tile filled with a gradient from `from` (top leading) to `to` (bottom trailing),
// its corners continuous; the symbol white, bold or semibold, with an optional soft shadow under it.
class GradientTile : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double side;
        double radius;
        double symbolPoints;
        bool symbolShadow = false; // black at 25 %, radius 10, 6 points down
    };
    GradientTile(const QString& symbol, const QColor& from, const QColor& to, Look look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor from_;
    QColor to_;
    Look look_;
};

// A borderless text button in `color` (with a symbol before the text when named); its accessible name
// is its text.
QPushButton* makePlainButton(const QString& text, const QString& symbol, const QColor& color, QWidget* parent);

} // namespace quelm
