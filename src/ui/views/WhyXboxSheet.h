#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace quelm {

class ButtonBadge;

// The controller's Menu button (≡) drawn at a side of `size` points: a dark symbol at 0.45 x size,
// heavy, on a white disc (opacity 0.9) filling the square.
class MenuGlyph : public QWidget {
    Q_OBJECT
public:
    explicit MenuGlyph(double size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The glyph in the square `rect`.
    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

// The round badge of a face button: its colour from buttonColor (the system grey for any other
// letter), black text on "Y" and white on the others.
ButtonBadge* faceButtonBadge(const QString& letter, QWidget* parent = nullptr);
QColor faceButtonFill(const QString& letter);
QColor faceButtonText(const QString& letter);

// The "Why an Xbox controller?" panel: the controller picture with the title and its line, one row per
// thing the controller does, a note on other controllers and a link to the controller's page. 560
// points wide, as tall as its content, without a background of its own.
class WhyXboxSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    explicit WhyXboxSheet(QWidget* parent = nullptr);
};

} // namespace quelm
