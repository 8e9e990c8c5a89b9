/*
 * Switches one box layout between side by side and one under the other. chooseDirection compares
 * the widget's width with the visible items' minimum widths plus spacing, and runs on every resize
 * and every layout request.
 */
#include "ui/views/WrappingRow.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace quelm {

WrappingRow::WrappingRow(int spacing, QWidget* parent)
    : QWidget(parent) {
    box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(spacing);
    // The Ignored horizontal policy lets the row become narrower than its side-by-side width,
    // which is the only way it ever stacks.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

int WrappingRow::sideBySideWidth() const {
    int width = 0;
    int items = 0;
    for (int i = 0; i < box_->count(); ++i) {
        QLayoutItem* item = box_->itemAt(i);
        // Hidden items and spacers are skipped: three 100-point items with spacing 8 need 316.
        if (item->isEmpty() || item->spacerItem()) continue;
        width += item->minimumSize().width();
        ++items;
    }
    return width + std::max(0, items - 1) * box_->spacing();
}

void WrappingRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseDirection();
}

bool WrappingRow::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) chooseDirection();
    return QWidget::event(event);
}

void WrappingRow::chooseDirection() {
    const auto direction = width() >= sideBySideWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction != box_->direction()) box_->setDirection(direction);
}

} // namespace quelm
