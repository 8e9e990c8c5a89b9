/*
 * Positions items in wrapping rows. arrange() both measures and places: heightForWidth calls it
 * with apply false to get the height alone, and setGeometry calls it with apply true. The layout
 * owns the items in items_ and deletes any left at destruction.
 */
#include "ui/views/FlowLayout.h"

#include <algorithm>

namespace quelm {

// A negative lineSpacing makes the line gap equal to the item gap.
FlowLayout::FlowLayout(QWidget* parent, int spacing, int lineSpacing)
    : QLayout(parent),
      gap_(spacing),
      lineGap_(lineSpacing < 0 ? spacing : lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt(0) returns null once the list is empty, which ends the loop after each item is deleted.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// The widest and the tallest single item, since wrapping can put each item on a line of its own.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
}

// Returns the height the lines need. Each item is placed at the top of its line first, and
// finishLine then moves it down to the line's middle once the line's height is known.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int line = 0;
    QList<std::pair<QLayoutItem*, QSize>> placed; // the items of the line being filled
    auto finishLine = [&] {
        if (apply)
            for (const auto& [item, size] : placed)
                item->setGeometry(QRect(QPoint(item->geometry().x(), y + (line - size.height()) / 2), size));
        placed.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // The x > rect.x() test keeps at least one item on every line, even one wider than the
        // rect. With rect x 0 and width 100, an item 50 wide at x 60 reaches 110 and wraps.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            finishLine();
            x = rect.x();
            y += line + lineGap_;
            line = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), hint));
            placed.append({item, hint});
        }
        x += hint.width() + gap_;
        line = std::max(line, hint.height());
    }
    finishLine();
    // The top of the last line plus its height, counted from the rect's top; with no visible items
    // this is 0.
    return y + line - rect.y();
}

} // namespace quelm
