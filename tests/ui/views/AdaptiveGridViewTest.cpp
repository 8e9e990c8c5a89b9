#include "ui/views/AdaptiveGridView.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// The items are drawn in columns that share the whole width, the last one to the right edge: every
// pixel drawn for an item answers for it, the last column's last pixels included.
TEST(AdaptiveGridViewTest, EveryDrawnPixelOfAnItemFindsIt) {
    QStandardItemModel model;
    for (int i = 0; i < 7; ++i) model.appendRow(new QStandardItem(QString::number(i)));
    for (const int width : {640, 643, 701, 1019}) {
        AdaptiveGridView grid(150, 20, 100);
        grid.setItemDelegate(new AdaptiveGridDelegate(&grid));
        grid.setModel(&model);
        grid.resize(width, grid.heightForWidth(width));
        grid.show();
        grid.doItemsLayout();
        const int columns = grid.columns();
        ASSERT_GT(columns, 1) << width;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            const QRect drawn = grid.itemRect(grid.visualRect(index));
            SCOPED_TRACE(testing::Message()
                         << "width " << width << ", item " << row << ", drawn " << drawn.x() << "+" << drawn.width());
            for (const QPoint point : {drawn.topLeft(), drawn.topRight(), drawn.center(), drawn.bottomRight()})
                EXPECT_EQ(grid.indexAt(point), index) << point.x() << "," << point.y();
            if (row % columns == columns - 1) EXPECT_EQ(drawn.right(), grid.viewport()->width() - 1);
        }
    }
}

} // namespace
