/*
 * Gives an item view an accessible tree with one child per row. setAccessibleItems attaches an
 * ItemViewState child object that holds the ItemViewAccess callbacks and a row-keyed cache of
 * registered ItemInterface ids. makeItemViewInterface makes an ItemViewInterface only for views
 * that carry such a state. ItemViewInterface lists the rows and then the open popups, and answers
 * each row with that row's widget or a cached ItemInterface. The cache is dropped when the model
 * resets, lays out again, or inserts, removes or moves rows, so a cached id never points at a
 * shifted row for those changes. ItemInterface reads name, state and actions from its index and
 * the callbacks.
 */
#include "ui/views/AccessibleItemView.h"

#include "ui/views/AccessibleControl.h"
#include "ui/views/AccessibleRole.h"

#include <QAbstractItemView>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

namespace quelm {

namespace {

// The state is found by this name among the view's direct children.
const char* const kStateName = "quelmAccessibleItems";

// What setAccessibleItems gave a view, and the interfaces of its items made so far (by row), dropped
// whenever the rows change.
class ItemViewState : public QObject {
public:
    // As a child of the view it is destroyed with it, and its destructor deletes the interfaces it
    // registered.
    ItemViewState(QAbstractItemView* view, ItemViewAccess access)
        : QObject(view),
          view(view),
          access(std::move(access)) {
        setObjectName(QString::fromLatin1(kStateName));
    }
    ~ItemViewState() override { forget(); }

    // Called with the same model it does nothing. A new model drops the cache and the old model's
    // connections before connecting the new one.
    void watch(QAbstractItemModel* newModel) {
        if (model == newModel) return;
        forget();
        if (model) disconnect(model, nullptr, this, nullptr);
        model = newModel;
        if (!model) return;
        connect(model, &QAbstractItemModel::modelReset, this, [this] { forget(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { forget(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { forget(); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { forget(); });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { forget(); });
    }
    void forget() {
        // The map is emptied before any deletion, so it never holds ids of deleted interfaces.
        const auto ids = std::exchange(items, {});
        for (QAccessible::Id id : ids) QAccessible::deleteAccessibleInterface(id);
    }

    QAbstractItemView* view;
    ItemViewAccess access;
    QPointer<QAbstractItemModel> model;
    QHash<int, QAccessible::Id> items;
};

ItemViewState* stateOf(const QWidget* view) {
    return view ? view->findChild<ItemViewState*>(QString::fromLatin1(kStateName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// The widget in a row's place, if any.
QWidget* rowWidgetOf(const QAbstractItemView* view, const QModelIndex& index) {
    // An index widget takes precedence over the rowWidget callback.
    if (QWidget* shown = view->indexWidget(index)) return shown;
    const ItemViewState* state = stateOf(view);
    return state && state->access.rowWidget ? state->access.rowWidget(index) : nullptr;
}

int columnOf(const QAbstractItemView* view) {
    // A view without that property uses column 0.
    const QVariant column = view->property("modelColumn"); // QListView's
    return column.isValid() ? column.toInt() : 0;
}

QModelIndex indexAt(const QAbstractItemView* view, int row) {
    if (!view->model()) return {};
    // Rows are counted under the view's root index, not the model's top level.
    return view->model()->index(row, columnOf(view), view->rootIndex());
}

class ItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // A guarded view pointer and a persistent index let the interface notice when the view is
    // destroyed or the row's index becomes invalid.
    ItemInterface(QAbstractItemView* view, const QModelIndex& index)
        : view_(view),
          index_(index) {}

    int row() const { return index_.row(); }

    // Deleting the view's state (a later setAccessibleItems) also makes every item of the old
    // state invalid.
    bool isValid() const override { return view_ && index_.isValid() && stateOf(view_); }
    // With no object, items are recognised by accessibleItemRow, not by widget.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
        case QAccessible::Name: {
            // The accessible text role wins; the display text is the fallback.
            QString name = index_.data(Qt::AccessibleTextRole).toString();
            if (name.isEmpty()) name = index_.data(Qt::DisplayRole).toString();
            return plainAccessibleText(name);
        }
        case QAccessible::Description:
            return plainAccessibleText(index_.data(Qt::AccessibleDescriptionRole).toString());
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        // visualRect is in viewport coordinates; it is mapped to screen coordinates, and a null
        // rect means the item is not laid out.
        const QRect r = view_->visualRect(index_);
        if (r.isNull()) return {};
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    // A row that can be neither chosen nor opened (an empty list's "No games yet") only says something:
    // it reads as text, with no state or action of an item.
    bool isNote() const { return isValid() && index_.flags() == Qt::NoItemFlags; }

    QAccessible::Role role() const override {
        if (isNote()) return QAccessible::StaticText;
        const ItemViewState* state = stateOf(view_);
        // Without a state the item falls back to a plain list item.
        return state ? state->access.itemRole : QAccessible::ListItem;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.offscreen = offscreen();
        if (isNote()) {
            s.readOnly = true;
            return s;
        }
        // Later steps override earlier ones: a callback's isSelected replaces what the selection
        // model said.
        const Qt::ItemFlags flags = index_.flags();
        if (!(flags & Qt::ItemIsEnabled)) s.disabled = true;
        if (flags & Qt::ItemIsSelectable) {
            s.selectable = true;
            s.focusable = true;
            if (view_->selectionMode() == QAbstractItemView::MultiSelection) s.multiSelectable = true;
            if (view_->selectionMode() == QAbstractItemView::ExtendedSelection) s.extSelectable = true;
        }
        if (QItemSelectionModel* selection = view_->selectionModel()) {
            if (selection->isSelected(index_)) s.selected = true;
            // The current item is the focused one only while its view has the keys.
            if (selection->currentIndex() == index_ && view_->hasFocus()) s.focused = true;
        }
        // The focus that reportsAccessibleFocus reports wins even while the view lacks the keys.
        if (reportsAccessibleFocus(this)) {
            s.focusable = true;
            s.focused = true;
        }
        if (const ItemViewState* state = stateOf(view_)) {
            if (state->access.isSelected) {
                s.selectable = true;
                s.selected = state->access.isSelected(index_);
            }
            if (state->access.isChecked) {
                s.checkable = true;
                s.checked = state->access.isChecked(index_);
            }
            if (state->access.expanded) {
                if (const std::optional<bool> open = state->access.expanded(index_)) {
                    s.expandable = true;
                    s.expanded = *open;
                    s.collapsed = !*open;
                }
            }
        }
        return s;
    }

    bool offscreen() const {
        // Example: a visible view whose item is scrolled above the viewport gives a rect that
        // misses the viewport, so the item is offscreen.
        const QRect shown = view_->visualRect(index_);
        return !view_->isVisible() || shown.isNull() || !view_->viewport()->rect().intersects(shown) ||
               isAccessiblyCovered(view_);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered; every other interface type gives null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        QStringList names;
        const ItemViewState* state = stateOf(view_);
        if (!isValid() || !state || !(index_.flags() & Qt::ItemIsEnabled)) return names;
        // Press only with an open callback; ShowMenu when the menu exists and hasMenu is absent or
        // says yes; Toggle when the item is selectable and the view allows selection.
        if (state->access.open) names << pressAction();
        if (state->access.showMenu && (!state->access.hasMenu || state->access.hasMenu(index_)))
            names << showMenuAction();
        if ((index_.flags() & Qt::ItemIsSelectable) && view_->selectionMode() != QAbstractItemView::NoSelection)
            names << toggleAction();
        return names;
    }

    void doAction(const QString& action) override {
        // Checking actionNames first means a disabled item, a missing callback or a missing state
        // ignores the request.
        if (!actionNames().contains(action)) return;
        const ItemViewState* state = stateOf(view_);
        QPersistentModelIndex index = index_;
        if (action == pressAction()) {
            // The callback and a persistent index are copied in: a row that moved before the
            // posted call still gets it, and a removed row is skipped.
            runAccessibleAction(view_, [open = state->access.open, index] {
                if (index.isValid()) open(index);
            });
        } else if (action == showMenuAction()) {
            runAccessibleAction(view_, [menu = state->access.showMenu, index] {
                if (index.isValid()) menu(index);
            });
        } else if (action == toggleAction()) {
            toggle();
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Selects the item, or takes it out of a selection that may hold several (a single choice keeps it).
    void toggle() {
        QItemSelectionModel* selection = view_->selectionModel();
        if (!selection) return;
        // Example: under single selection an already selected item stays selected and is made
        // current again; under multi selection it is deselected.
        const bool single = view_->selectionMode() == QAbstractItemView::SingleSelection;
        if (selection->isSelected(index_) && !single) {
            selection->select(index_, QItemSelectionModel::Deselect);
        } else {
            selection->setCurrentIndex(index_,
                                       single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
        }
    }

    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex index_;
};

// Counts rows and popups only, not the view's child widgets such as its viewport.
class ItemViewInterface : public AccessibleControl {
public:
    explicit ItemViewInterface(QAbstractItemView* view)
        : AccessibleControl(view) {}

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
    ItemViewState* viewState() const { return stateOf(view()); }

    QAccessible::Role role() const override {
        // An explicit role property wins over the viewRole in the callbacks.
        if (widget()->property("quelmAccessibleRole").isValid()) return AccessibleControl::role();
        const ItemViewState* state = viewState();
        return state ? state->access.viewRole : QAccessible::List;
    }

    // The rows shown as children: every row up to the last item.
    int rows() const {
        const ItemViewState* state = viewState();
        QAbstractItemModel* model = view()->model();
        if (!state || !model) return 0;
        int rows = model->rowCount(view()->rootIndex());
        // Only trailing rows are trimmed: 10 rows whose last two have no widget and fail isItem
        // give 8, while a non-item row in the middle stays.
        if (state->access.isItem)
            while (rows > 0 && !rowWidgetOf(view(), indexAt(view(), rows - 1)) &&
                   !state->access.isItem(indexAt(view(), rows - 1)))
                --rows;
        return rows;
    }

    QAccessibleInterface* item(int row) const {
        ItemViewState* state = viewState();
        if (!state) return nullptr;
        // Checked on every lookup, so a model set since the last call drops old cached items
        // before any is reused.
        state->watch(view()->model());
        const QModelIndex index = indexAt(view(), row);
        if (!index.isValid()) return nullptr;
        if (QWidget* shown = rowWidgetOf(view(), index)) {
            // A row widget is reported under the view, so its parent() leads back here.
            setAccessibleParent(shown, view());
            return QAccessible::queryAccessibleInterface(shown);
        }
        // A cached interface is reused while QAccessible still knows its id. Otherwise a new one
        // is registered, and it replaces the cached id.
        if (const QAccessible::Id id = state->items.value(row))
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(id)) return known;
        auto* made = new ItemInterface(view(), index);
        state->items.insert(row, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int childCount() const override { return rows() + int(popups().size()); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0) return nullptr;
        const int rowCount = rows();
        if (index < rowCount) return item(index);
        const QList<QWidget*> open = popups();
        // Popups are numbered after the rows: with 8 rows, index 8 is popup 0.
        return index - rowCount < open.size() ? QAccessible::queryAccessibleInterface(open[index - rowCount]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        // An item of another view has a different parent and gives -1.
        if (const int row = accessibleItemRow(child); row >= 0) return child->parent() == this ? row : -1;
        if (auto* shown = qobject_cast<QWidget*>(child->object())) {
            const int rowCount = rows();
            // Row widgets are found by a linear search over the rows.
            for (int row = 0; row < rowCount; ++row)
                if (rowWidgetOf(view(), indexAt(view(), row)) == shown) return row;
            const qsizetype at = popups().indexOf(shown);
            if (at >= 0) return rowCount + int(at);
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // The screen point is mapped into the viewport; rows that rows() trimmed give no child.
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(local);
        return index.isValid() && index.row() < rows() ? item(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        // The current index is reported whether or not the view has focus.
        const QModelIndex current = view()->currentIndex();
        return current.isValid() && current.row() < rows() ? item(current.row()) : nullptr;
    }
};

} // namespace

void setAccessibleItems(QAbstractItemView* view, ItemViewAccess access) {
    // Deleting the old state also deletes the items it registered.
    if (ItemViewState* old = stateOf(view)) delete old;
    auto* state = new ItemViewState(view, std::move(access));
    state->watch(view->model());
    installAccessibleInterfaces();
    // An interface Qt made before the state existed is deleted, so the next query goes through
    // makeItemViewInterface.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(view);
    if (current && !dynamic_cast<ItemViewInterface*>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

int accessibleItemRow(const QAccessibleInterface* item) {
    // Only this file's items match; row widgets and any other interface give -1.
    const auto* own = dynamic_cast<const ItemInterface*>(item);
    return own ? own->row() : -1;
}

QAccessibleInterface* makeItemViewInterface(QWidget* widget) {
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    // Views never given a state get null, and other factories handle them.
    if (!view || !stateOf(view)) return nullptr;
    return new ItemViewInterface(view);
}

} // namespace quelm
