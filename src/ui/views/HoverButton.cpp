/*
 * Tracks whether the pointer is over the button: entering or leaving sets hover_ and schedules a
 * repaint before the base class sees the event.
 */
#include "ui/views/HoverButton.h"

#include <QEnterEvent>

namespace quelm {

HoverButton::HoverButton(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void HoverButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quelm
