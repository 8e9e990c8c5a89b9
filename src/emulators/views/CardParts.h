#pragma once

// Small drawn pieces of the game page's set-up cards: a disc holding a symbol or a number, a box of
// colour with rounded continuous corners that holds a layout, a capsule chip, the controller picture
// faded out by a radial mask, a number filled with a vertical gradient, and a grid of tiles whose
// columns follow the width.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLayout;
class QPainter;

namespace quelm {

// A disc of `diameter` filled with `fill`, holding either a symbol or a text in `fg` at `points`.
class Disc : public QWidget {
    Q_OBJECT
public:
    enum class Content { symbol, text };
    Disc(Content content, const QString& value, double points, QFont::Weight weight, int diameter, const QColor& fill,
         const QColor& fg, QWidget* parent = nullptr);
    const QString& value() const { return value_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content content_;
    QString value_;
    double points_;
    QFont::Weight weight_;
    QColor fill_;
    QColor fg_;
};

// A box drawn behind its layout: a rounded rectangle (continuous corners) filled with `fill`, and
// outlined inside its edge when a stroke colour is given.
class FilledBox : public QWidget {
    Q_OBJECT
public:
    FilledBox(const QColor& fill, double radius, std::optional<QColor> stroke = std::nullopt,
              QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    double radius_;
    std::optional<QColor> stroke_;
};

// A capsule label: a symbol and a text in `color` (13-point bold, one line, never cut), 12 points of
// padding each side, 28 points high, on the capsule filled with `color` at opacity 0.18.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(const QString& symbol, const QString& text, const QColor& color, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString text_;
    QColor color_;
};

// The "XboxController" picture scaled to fit the widget, masked by a radial gradient from the centre
// (opaque, opaque, clear between `maskStart` and `maskEnd` points) so that its edges fade out, casting a
// shadow of `accent`.
struct ControllerPictureLook {
    double maskStart = 60;
    double maskEnd = 210;
    double shadowOpacity = 0.7;
    double shadowRadius = 26;
};
class ControllerPicture : public QWidget {
    Q_OBJECT
public:
    ControllerPicture(const QColor& accent, const ControllerPictureLook& look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
    ControllerPictureLook look_;
};

// A glow behind a picture: an ellipse of `size` centred on `centre`, filled with `color` and blurred with
// `radius` (drawn by the parent, so that it spreads past the picture's frame).
void paintEllipseGlow(QPainter& painter, const QPointF& centre, const QSizeF& size, const QColor& color, double radius);

// A one-line number filled with a vertical gradient from `color` to `color` at opacity 0.55.
class GradientNumber : public QWidget {
    Q_OBJECT
public:
    GradientNumber(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
};

// Tiles in adaptive columns: as many columns of at least `minimumColumn` points as the width holds (at
// least one), `spacing` between columns and rows, the tiles of a row as high as its highest (and at
// least `minimumHeight`), aligned to the top.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    TileGrid(int minimumColumn, int spacing, int minimumHeight, QWidget* parent = nullptr);
    void addTile(QWidget* tile);
    int columns(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tiles' frames for a width; answers the total height.
    int place(int width, bool apply) const;

    int minimumColumn_;
    int spacing_;
    int minimumHeight_;
    QList<QWidget*> tiles_;
};

// A row of a numbered list: the disc of the 1-based number (filled with `accent`, the number heavy and
// rounded, black at opacity 0.85) beside the text, wrapping, aligned on the first line.
QWidget* makeNumberedRow(int position, const QString& text, const QColor& accent, int discDiameter, double numberPoints,
                         const QFont& textFont, int spacing, QWidget* parent);

// A plain text label that wraps onto as many lines as its width needs, its height following its width.
QLabel* makeWrappingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

// A symbol label of `points` in `color`.
QLabel* makeSymbol(const QString& symbol, double points, const QColor& color, QWidget* parent);

} // namespace quelm
