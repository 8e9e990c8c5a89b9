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
    // The layout around the grid asks its height for the width it gives (the grid never sets its own
    // height: a height set from inside a resize is one the layouts above have already passed by).
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

int AdaptiveGridView::columnsFor(int width) const {
    // Every cell is an item at least `minColumn` wide and the gap after it.
    return std::max(1, width / (minColumn_ + gap_));
}

int AdaptiveGridView::itemWidthAt(int width) const {
    const int cols = columnsFor(width);
    return std::max(1, (width - (cols - 1) * gap_) / cols);
}

QRect AdaptiveGridView::itemRect(const QRect& cell) const {
    const int cellWidth = gridSize().width();
    if (cellWidth <= 0) return cell.adjusted(0, 0, -gap_, -gap_);
    const int offset = horizontalOffset();
    const int column = (cell.x() + offset + cellWidth / 2) / cellWidth;
    // Column k runs from k/cols of the width and its gap to the next one's start less the gap: the
    // pixels that do not divide evenly widen some items by one.
    const int cols = columns();
    const int span = width() + gap_;
    const int left = column * span / cols;
    const int right = (column + 1) * span / cols - gap_;
    return {left - offset, cell.y(), std::max(1, right - left), cell.height() - gap_};
}

QModelIndex AdaptiveGridView::indexAt(const QPoint& point) const {
    const QModelIndex found = QListView::indexAt(point);
    const int cell = gridSize().width();
    if (found.isValid() || cell <= 0) return found;
    // The cells divide the width less its last pixels evenly; the last column's items are drawn to the
    // right edge (itemRect), so a point past the last cell belongs to the item of that row.
    const int cellsEnd = columns() * cell - horizontalOffset();
    if (point.x() >= cellsEnd && point.x() < viewport()->width()) return QListView::indexAt({cellsEnd - 1, point.y()});
    return found;
}

int AdaptiveGridView::heightForWidth(int width) const {
    const int cols = columnsFor(width);
    const int count = model() ? model()->rowCount() : 0;
    const int rows = (count + cols - 1) / cols;
    return rows * (itemHeightAt(width) + gap_);
}

QSize AdaptiveGridView::sizeHint() const {
    const int w = width() > 0 ? width() : 640;
    return {640, heightForWidth(w)};
}

QSize AdaptiveGridView::minimumSizeHint() const { return {minColumn_ + gap_, 0}; }

void AdaptiveGridView::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* before = this->model()) disconnect(before, nullptr, this, nullptr);
    QListView::setModel(model);
    if (!model) return;
    // More or fewer rows make the grid taller or lower.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &AdaptiveGridView::layoutGrid);
    connect(model, &QAbstractItemModel::modelReset, this, &AdaptiveGridView::layoutGrid);
    layoutGrid();
}

void AdaptiveGridView::setItemHeightForWidth(std::function<int(int itemWidth)> height) {
    heightForItemWidth_ = std::move(height);
    layoutGrid();
}

int AdaptiveGridView::itemHeightAt(int width) const {
    if (!heightForItemWidth_) return itemHeight_;
    return heightForItemWidth_(itemWidthAt(width));
}

void AdaptiveGridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    placeCells();
    // A layout that does not ask for the height at a width (none above it) is told the new one.
    if (height() != heightForWidth(width())) updateGeometry();
}

void AdaptiveGridView::layoutGrid() {
    placeCells();
    // The rows (or the items' height) changed: the layouts above ask again for the height.
    updateGeometry();
}

void AdaptiveGridView::placeCells() {
    // Each cell holds its item and the gap after it. The list wraps a row as soon as one more cell
    // would pass its width, so the cells fit the width exactly, the last column's gap included.
    const int cell = std::max(1, width() - 1) / columns(); // the list wraps when a row reaches its full width
    setGridSize(QSize(cell, itemHeightAt(width()) + gap_));
}

} // namespace quelm
