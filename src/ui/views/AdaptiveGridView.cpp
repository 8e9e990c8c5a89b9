#include "ui/views/AdaptiveGridView.h"

#include <algorithm>

namespace quelm {

AdaptiveGridView::AdaptiveGridView(int minColumn, int gap, int itemHeight, QWidget* parent)
    : QListView(parent),
      minColumn_(minColumn),
      gap_(gap),
      itemHeight_(itemHeight) {
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

int AdaptiveGridView::columnsFor(int width) const {
    // Every cell is an item at least `minColumn` wide and the gap after it.
    return std::max(1, width / (minColumn_ + gap_));
}

int AdaptiveGridView::heightForWidth(int width) const {
    const int cols = columnsFor(width);
    const int count = model() ? model()->rowCount() : 0;
    const int rows = (count + cols - 1) / cols;
    return rows * (itemHeightAt(width) + gap_);
}

void AdaptiveGridView::setItemHeightForWidth(std::function<int(int itemWidth)> height) {
    heightForItemWidth_ = std::move(height);
    layoutGrid();
}

int AdaptiveGridView::itemHeightAt(int width) const {
    if (!heightForItemWidth_) return itemHeight_;
    const int cell = std::max(1, width - 1) / columnsFor(width);
    return heightForItemWidth_(std::max(1, cell - gap_));
}

void AdaptiveGridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    layoutGrid();
}

void AdaptiveGridView::layoutGrid() {
    // Each cell holds its item and the gap after it. The list wraps a row as soon as one more cell
    // would pass its width, so the cells fit the width exactly, the last column's gap included.
    const int cell = std::max(1, width() - 1) / columns(); // the list wraps when a row reaches its full width
    setGridSize(QSize(cell, itemHeightAt(width()) + gap_));
    const int height = heightForWidth(width());
    if (this->height() != height || minimumHeight() != height) setFixedHeight(height);
}

} // namespace quelm
