#pragma once

// Two small plain views of the game pages: a capsule label with an optional symbol (Tag) and a
// statistics tile (StatTile). Both show their texts unchanged: callers pass translated texts.

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace quelm {

// What a tag shows.
struct TagContent {
    QString text;
    QColor fill;
    QColor fg;
    std::optional<QString> icon;
};

// 12-point bold text with 0.5 points of tracking, the symbol 5 points before it, 12 points of margin
// left and right and 5 above and below, on a capsule of `fill`; text and symbol in `fg`.
QSizeF tagSize(const TagContent& tag);
void paintTag(QPainter& painter, const QRectF& rect, const TagContent& tag);

class Tag : public QWidget {
    Q_OBJECT
public:
    Tag(const QString& text, const QColor& fill, const QColor& fg, std::optional<QString> icon = std::nullopt,
        QWidget* parent = nullptr);
    const TagContent& content() const { return content_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TagContent content_;
};

// A tile with a symbol, a large value and a caption: 16 points of margin, a rounded card (radius 18)
// of white at 6 % with a 1-point white 10 % border; the value (20-point heavy rounded, one line) shrinks
// to 60 % of its size to fit and is then cut.
class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(const QString& label, const QString& value, const QString& icon, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QString value() const { return value_; }
    // The point size the value is drawn at within `width` (20 down to 12).
    static double valuePoints(const QString& value, double width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString value_;
    QString icon_;
};

} // namespace quelm
