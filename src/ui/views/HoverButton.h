#pragma once

#include <QAbstractButton>

namespace quelm {

// A custom-drawn button that knows whether the pointer is over it: a pointing-hand cursor, no keyboard
// focus, and a repaint whenever the pointer enters or leaves so that paintEvent can draw its hover look.
class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HoverButton(QWidget* parent = nullptr);
    bool hover() const { return hover_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hover_ = false;
};

} // namespace quelm
