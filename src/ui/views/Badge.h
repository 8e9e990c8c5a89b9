#pragma once

// The small coloured capsule label of the Switch game card, the console pages and the controllers card:
// its text, shown unchanged, in the bold caption font and its colour, 10 points of padding left and
// right and 4 above and below, on a capsule filled with the colour at 0.18 and outlined inside with a
// 1-point line of the colour at 0.6. A widget for layouts, and a paint function with a size function
// for painted lists.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace quelm {

namespace TagBadgeMetrics {
inline constexpr double kHorizontalPadding = 10;
inline constexpr double kVerticalPadding = 4;
inline constexpr double kFillOpacity = 0.18;
inline constexpr double kStrokeOpacity = 0.6;
QFont font();
} // namespace TagBadgeMetrics

QSizeF badgeSize(const QString& text);
void paintBadge(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color);

class Badge : public QWidget {
    Q_OBJECT
public:
    Badge(const QString& text, const QColor& color, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    const QColor& color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

} // namespace quelm
