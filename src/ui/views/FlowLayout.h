#pragma once

#include <QLayout>
#include <QList>

namespace quelm {

// Lays its items out left to right at their preferred sizes, wrapping onto a new line when the next
// one does not fit; items in a line are `spacing` apart, and lines `lineSpacing` apart (`spacing` when
// not given). The items of a line stand on its vertical middle.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8, int lineSpacing = -1);
    ~FlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int gap_;
    int lineGap_;
};

} // namespace quelm
