#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace quelm {

// A decoration drawn behind a widget that may reach outside the widget's frame (a shadow, a glow, a
// focus ring): a sibling stacked just under the widget in its parent, following its geometry grown by
// `outset` on every side, transparent for the mouse. It follows the widget into a new parent, hides
// with it, and goes away with it.
class Underlay : public QWidget {
    Q_OBJECT
public:
    // Paints the decoration of an element whose frame is `elementRect` (in the underlay's coordinates).
    using Paint = std::function<void(QPainter& painter, const QRectF& elementRect)>;

    Underlay(QWidget* element, double outset, Paint paint);

    QWidget* element() const { return element_; }
    // Whether the decoration is drawn (hidden while off or while the element is hidden).
    bool isOn() const { return on_; }
    void setOn(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> element_;
    double outset_;
    Paint paint_;
    bool on_ = true;
};

} // namespace quelm
