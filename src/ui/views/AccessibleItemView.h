#pragma once

#include <QAccessible>
#include <QModelIndex>
#include <functional>
#include <optional>

class QAbstractItemView;
class QWidget;

namespace quelm {

// How a list or grid of painted items shows itself to assistive tools: one child per row (its name from
// Qt::AccessibleTextRole, else Qt::DisplayRole, its description from Qt::AccessibleDescriptionRole),
// numbered by row as Qt's focus and selection events number them. A row whose place holds a widget (a
// header) is that widget. Each item's Press does what a click or Return does; its Toggle selects it as
// before; "ShowMenu" opens its menu where it has one. Rows that are not items (a bottom inset) at the
// end are left out.
struct ItemViewAccess {
    // What a click on an item does: open the game, the console, the section.
    std::function<void(const QModelIndex&)> open;
    // The item's menu (a right click, the Menu key); none without.
    std::function<void(const QModelIndex&)> showMenu;
    // Which items have that menu; all without.
    std::function<bool(const QModelIndex&)> hasMenu;
    // Whether an item that opens and closes a group (a section header) is expanded now; nullopt for an
    // item that does not.
    std::function<std::optional<bool>(const QModelIndex&)> expanded;
    // Whether a row is an item; all rows are without.
    std::function<bool(const QModelIndex&)> isItem;
    // The widget that stands in a row's place (a header laid over the row); the row's index widget
    // without.
    std::function<QWidget*(const QModelIndex&)> rowWidget;
    // Whether an item is checked (a chosen entry); none are without.
    std::function<bool(const QModelIndex&)> isChecked;
    // Whether an item is the current one of a view without a selection of its own (the page shown, the
    // filter in use); the view's selection decides without.
    std::function<bool(const QModelIndex&)> isSelected;
    QAccessible::Role itemRole = QAccessible::ListItem;
    QAccessible::Role viewRole = QAccessible::List;
};

// Gives `view` (with its model set) that interface. Call again after a new model.
void setAccessibleItems(QAbstractItemView* view, ItemViewAccess access);

// The row of an item interface of such a view; -1 for any other interface.
int accessibleItemRow(const QAccessibleInterface* item);

} // namespace quelm
