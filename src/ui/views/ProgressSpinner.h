#pragma once

#include <QColor>
#include <QWidget>

class QAbstractButton;
class QPainter;
class QRectF;
class QVariantAnimation;

namespace quelm {

// The small indeterminate progress indicator: a faint ring with a turning arc (still while motion is
// off). It turns only while shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(double points, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setColor(const QColor& color);

    // Draws the indicator at `angle` degrees into `rect`: what the widget paints, for places that draw
    // it themselves.
    static void paint(QPainter& painter, const QRectF& rect, double angle, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double points_;
    double angle_ = 0;
    QColor color_;
    QVariantAnimation* turn_ = nullptr;
};

// Shows a turning indicator as a button's icon, before its text, while `on`; the icon is cleared when
// it goes off. The turning runs only while on and the button is shown.
class ButtonSpinner : public QObject {
    Q_OBJECT
public:
    ButtonSpinner(QAbstractButton* button, double points);
    void setOn(bool on);
    bool isOn() const { return on_; }

private:
    void draw();

    QAbstractButton* button_;
    double points_;
    bool on_ = false;
    double angle_ = 0;
    QVariantAnimation* turn_ = nullptr;
};

} // namespace quelm
