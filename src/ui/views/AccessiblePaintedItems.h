#pragma once

#include <QAccessible>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quelm {

// How the items a widget paints itself (the cells of a picker, the cells of a segmented choice) show
// themselves to assistive tools: each is a child of the widget's interface, after its child widgets,
// with a name, a place, a Press that does what a click does, and its checked or selected state.
struct PaintedItemsAccess {
    QAccessible::Role itemRole = QAccessible::ListItem;
    // How many items the widget paints now.
    std::function<int()> count;
    std::function<QString(int)> name;
    // Where an item is, in the widget's coordinates; an empty rectangle when it is not shown now.
    std::function<QRectF(int)> rect;
    // What a click on the item does; an item without is not pressable.
    std::function<void(int)> press;
    // Whether an item is checked (a radio button of a choice, a switch); nullopt: not checkable.
    std::function<std::optional<bool>(int)> checked;
    // Whether an item is the current one (the highlighted cell).
    std::function<bool(int)> selected;
};

// Gives `widget` those items (again to replace them).
void setAccessiblePaintedItems(QWidget* widget, PaintedItemsAccess access);

// The interface of the painted item at `index` of `widget`; null when it has none there.
QAccessibleInterface* accessiblePaintedItem(QWidget* widget, int index);

} // namespace quelm
