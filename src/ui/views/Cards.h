#pragma once

// The card background of cards, rows and tiles, and the two tiles drawn on it: a coloured disc with a
// symbol (IconBubble) and a labelled value beside one (InfoTile). Each is a paint function with a size
// function and a small widget for layouts.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace quelm {

// The card background filling `rect`: a rounded rectangle of radius 22 with continuous corners, filled
// with a gradient from `color` at opacity 0.26 in the top-leading corner to 0.07 in the bottom-trailing
// one, outlined inside its edge in `color` at 0.35, 1 point wide.
namespace CardMetrics {
inline constexpr double kRadius = 22;
inline constexpr double kTopOpacity = 0.26;
inline constexpr double kBottomOpacity = 0.07;
inline constexpr double kBorderOpacity = 0.35;
inline constexpr double kBorderWidth = 1;
} // namespace CardMetrics
void paintCardBackground(QPainter& painter, const QRectF& rect, const QColor& color);

// A widget that draws the card background behind whatever it holds (give it a layout).
class CardBackground : public QWidget {
    Q_OBJECT
public:
    explicit CardBackground(const QColor& color, QWidget* parent = nullptr);
    const QColor& color() const { return color_; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// The icon bubble: the symbol `icon` at 19 points, black at opacity 0.8, centred on a 46-point disc of
// `color`, the whole casting a shadow of `color` at 0.6, radius 10 (reaching past the disc).
namespace IconBubbleMetrics {
inline constexpr double kSide = 46;
inline constexpr double kSymbolPoints = 19;
inline constexpr double kShadowOpacity = 0.6;
inline constexpr double kShadowRadius = 10;
} // namespace IconBubbleMetrics
QSizeF iconBubbleSize();
// The bubble with its disc in `rect` (46 x 46); its shadow reaches blurReach(10) past it.
void paintIconBubble(QPainter& painter, const QRectF& rect, const QString& icon, const QColor& color);

class IconBubble : public QWidget {
    Q_OBJECT
public:
    // The widget leaves room around the disc for its shadow; the disc is centred.
    IconBubble(const QString& icon, const QColor& color, QWidget* parent = nullptr);
    const QString& icon() const { return icon_; }
    const QColor& color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QColor color_;
};

// The info tile: the icon bubble, 14 points, then `label` (callout, Palette.grey) above `value`
// (title-3, bold, one line, shrinking to 0.6 of its size before it is cut), padded 18 points on every
// side, on cardBackground(`color`), as wide as it is given with its content at the leading edge.
struct InfoTileContent {
    QString icon;
    QString label;
    QString value;
    QColor color;
};
namespace InfoTileMetrics {
inline constexpr double kPadding = 18;
inline constexpr double kSpacing = 14;
inline constexpr double kLineSpacing = 3;
inline constexpr double kMinimumValueScale = 0.6;
} // namespace InfoTileMetrics
// The tile's ideal size (its value at full size); it is drawn at any width, its height fixed.
QSizeF infoTileSize(const InfoTileContent& tile);
void paintInfoTile(QPainter& painter, const QRectF& rect, const InfoTileContent& tile);
// The point size the value is drawn at in a tile `width` wide: 15 when it fits, less down to 9, then cut.
double infoTileValuePoints(const InfoTileContent& tile, double width);

class InfoTile : public QWidget {
    Q_OBJECT
public:
    explicit InfoTile(const InfoTileContent& content, QWidget* parent = nullptr);
    const InfoTileContent& content() const { return content_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InfoTileContent content_;
};

} // namespace quelm
