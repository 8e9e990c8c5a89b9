#pragma once

#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

namespace quelm {

// A list view laid out as a grid of adaptive columns: as many columns as fit the width with each at
// least `minColumn` wide (no upper bound), `gap` between columns and between rows, every item
// `itemHeight` high. Its height follows its width (heightForWidth): as tall as its rows with the gap
// under each, so the layout around it gives it exactly that and the page around it scrolls, not the
// grid. It paints its items through its delegate in the cell minus the gap after it, and draws no
// background.
class AdaptiveGridView : public QListView {
    Q_OBJECT
public:
    AdaptiveGridView(int minColumn, int gap, int itemHeight, QWidget* parent = nullptr);

    int columns() const { return columnsFor(width()); }
    int columnsFor(int width) const;
    // The rectangle of an item inside its cell. The columns share the whole width with the gaps between
    // them (none after the last), so the last column ends at the grid's right edge, flush with what
    // is above the grid; each item still lies within its cell, the gap below it left out.
    QRect itemRect(const QRect& cell) const;
    // The width of the items at a grid width (some may be one pixel wider).
    int itemWidthAt(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel* model) override;
    // Lays the grid out again (after the model's rows changed).
    void layoutGrid();
    // Items whose height follows their width (a picture of fixed proportions over a caption): the
    // height for an item width, in place of the fixed one.
    void setItemHeightForWidth(std::function<int(int itemWidth)> height);
    // The item height at a grid width.
    int itemHeightAt(int width) const;
    // The item under a point of the viewport, the last column's few pixels past its cell included.
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCells();
    int minColumn_;
    int gap_;
    int itemHeight_;
    std::function<int(int)> heightForItemWidth_;
};

// A delegate for the grid: each item fills its cell, and paints in `AdaptiveGridView::itemRect`.
class AdaptiveGridDelegate : public QStyledItemDelegate {
public:
    explicit AdaptiveGridDelegate(AdaptiveGridView* grid)
        : QStyledItemDelegate(grid),
          grid_(grid) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return grid_->gridSize(); }

protected:
    AdaptiveGridView* grid() const { return grid_; }

private:
    AdaptiveGridView* grid_;
};

} // namespace quelm
