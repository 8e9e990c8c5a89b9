/*
 * Keeps a decoration widget under another widget as its sibling. The constructor parents it to the
 * element's parent and filters the element's events. Each move, resize, show, hide, restack or
 * reparent then runs follow(), which copies the element's grown frame, restacks the underlay under
 * it and repaints. paintEvent shrinks the rectangle back to the element's frame for the paint
 * callback.
 */
#include "ui/views/Underlay.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

namespace quelm {

Underlay::Underlay(QWidget* element, double outset, Paint paint)
    : QWidget(element->parentWidget()),
      element_(element),
      outset_(outset),
      paint_(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    element->installEventFilter(this);
    // When the element is destroyed, the underlay hides and is deleted later through the event
    // loop rather than at once.
    connect(element, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    follow();
}

void Underlay::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    follow();
}

bool Underlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == element_) {
        switch (event->type()) {
        case QEvent::ParentChange:
            setParent(element_->parentWidget());
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange: follow(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Underlay::follow() {
    // Geometry is only comparable in a shared parent, so the underlay hides while the element is
    // gone or not its sibling.
    if (!element_ || !parentWidget() || element_->parentWidget() != parentWidget()) {
        hide();
        return;
    }
    // The outset is rounded up: 2.5 grows each side by 3, and paintEvent takes the same 3 off to
    // recover the element's frame.
    const int margin = qCeil(outset_);
    setGeometry(element_->geometry().adjusted(-margin, -margin, margin, margin));
    setVisible(on_ && element_->isVisibleTo(parentWidget()));
    stackUnder(element_);
    update();
}

void Underlay::paintEvent(QPaintEvent*) {
    if (!element_) return;
    QPainter painter(this);
    const int margin = qCeil(outset_);
    paint_(painter, QRectF(rect().adjusted(margin, margin, -margin, -margin)));
}

} // namespace quelm
