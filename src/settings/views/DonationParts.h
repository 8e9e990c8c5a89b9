#pragma once

// Pieces the donation views share: the donate button, the quiet text buttons, the maker's avatar, the
// gold heart icon, the cards' rounded background, their text columns and their fade.

#include "ui/views/HoverButton.h"

#include <QBrush>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QPainter;
class QPushButton;
class QVBoxLayout;

namespace quelm {

// The maker's initials on the avatars (not translated).
inline constexpr char kMakerInitials[] = "OL";

// "Support Quelm" with a heart, in the small gold style at its natural size: opens the donation page,
// then runs `then` (the view's own change).
QPushButton* makeDonateButton(std::function<void()> then, QWidget* parent);
// A borderless text button: 12 points, semibold, grey, brighter under the pointer; at its natural size.
QPushButton* makeQuietButton(const QString& text, std::function<void()> action, QWidget* parent);

// A column for a card's texts: no margins, `spacing` points between its items.
QVBoxLayout* textColumn(int spacing);

// Gives a column's extra height to equal space above and below its items, never between them.
void centreVertically(QVBoxLayout* column);

// Fades `widget` in (or out, then hides it) over `seconds`; shows or hides it at once without motion.
void fadeWidget(QWidget* widget, bool in, double seconds);

// A rounded card's background: `fill` inside a continuous-corner rectangle, with a border of `border`
// drawn inside its edge.
void paintCardShape(QPainter& painter, const QRectF& rect, double radius, const QBrush& fill, const QColor& border,
                    double borderWidth);
// A gradient from `from` at the top-leading corner of `rect` to `to` at the bottom-trailing corner.
QBrush diagonalGradient(const QRectF& rect, const QColor& from, const QColor& to);

// The maker's avatar: the initials (heavy, rounded, `points`) centred on a circle of `side` filled with
// a gradient from blue to purple; with `badge`, a gold heart on a near-black disc over its
// bottom-trailing corner.
class MakerAvatar : public QWidget {
public:
    MakerAvatar(double side, double points, QColor ink, bool badge, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double side_;
    double points_;
    QColor ink_;
    bool badge_;
};

// A heart (bold, black at 85 %) on a gold circle of `side`, casting a gold glow drawn under it.
class GoldHeartIcon : public QWidget {
public:
    GoldHeartIcon(double side, double points, double glowOpacity, double glowRadius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double points_;
};

// Plain text that wraps onto as many lines as it needs (never cut), with `lineSpacing` points of extra
// space between its lines; its height follows its width exactly.
class WrappedText : public QWidget {
public:
    WrappedText(const QString& text, const QFont& font, const QColor& color, double lineSpacing = 0,
                QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    void setText(const QString& text);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double layOut(int width, QPainter* painter) const;

    QString text_;
    QColor color_;
    double lineSpacing_;
};

// A round button showing one symbol on a faint white disc; named like its tooltip.
class CircleSymbolButton : public HoverButton {
    Q_OBJECT
public:
    CircleSymbolButton(const QString& symbol, double points, int side, const QString& name, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double points_;
};

} // namespace quelm
