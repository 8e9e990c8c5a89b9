/*
 * Keeps each widget's accessibility settings as dynamic properties plus an AccessibleLinks child,
 * and installs a factory so Qt's queries produce AccessibleControl for widgets that carry settings
 * or are plain Qt containers, labels and buttons. Every setter stores its value and then calls
 * adopt, which installs the factory and evicts a cached interface of Qt's own, so the next query
 * goes through the factory whatever order the setters ran in. State setters announce a change only
 * when a value was already set. The accessible focus is a pair of static ids. Painted items get
 * one PaintedItemInterface per index, registered once and cached by id in the links.
 */
#include "ui/views/AccessibleRole.h"

#include "platform/Background.h"
#include "ui/views/AccessibleControl.h"
#include "ui/views/AccessibleLinks.h"
#include "ui/views/AccessiblePaintedItems.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QWidget>

namespace quelm {

// Only a direct child with the fixed object name counts, so a child widget's links are never taken
// for this widget's; null until ensureLinks ran for it.
AccessibleLinks* linksOf(const QWidget* widget) {
    return widget->findChild<AccessibleLinks*>(QString::fromLatin1(kLinksName), Qt::FindDirectChildrenOnly);
}

// Walks from the most derived class upward and returns the first name without a namespace: for a
// class quelm::X derived from QFrame it gives "QFrame"; empty when every class in the chain is
// namespaced.
QByteArray qtClassOf(const QObject* object) {
    for (const QMetaObject* mo = object->metaObject(); mo; mo = mo->superClass()) {
        const QByteArray name(mo->className());
        if (!name.contains("::")) return name;
    }
    return {};
}

namespace {

// The links are parented to the widget, so they are deleted with it; a second call returns the
// same object, never a duplicate.
AccessibleLinks& ensureLinks(QWidget* widget) {
    if (AccessibleLinks* links = linksOf(widget)) return *links;
    return *new AccessibleLinks(widget);
}

bool hasOwnSettings(const QWidget* widget) {
    // The settings are dynamic properties: looked for in the widget's own list of them, once, rather than
    // asked for by name (each such question searches every class's declared properties first, and each
    // new widget is asked here).
    const QList<QByteArray> names = widget->dynamicPropertyNames();
    for (const char* name :
         {kRoleProperty, kCheckedProperty, kSelectedProperty, kExpandedProperty, kValueProperty, kCoveringProperty})
        if (names.contains(QByteArrayView(name))) return true;
    // A widget with links but no properties (only a press or a popup set) also counts as set up.
    return linksOf(widget);
}

// Whether this program's interface stands for the widget: those set up here, and the kinds whose Qt
// interface it does the same as (plain widgets and frames, labels, push buttons) so that they too stop
// showing under a sheet.
bool ownInterfaceFor(const QWidget* widget) {
    if (hasOwnSettings(widget)) return true;
    const QByteArray qt = qtClassOf(widget);
    return qt == "QWidget" || qt == "QFrame" || qt == "QLabel" || qt == "QPushButton" || qt == "QAbstractButton";
}

// Qt may call the factory once for each class name up the chain, so answering only for the most
// derived name decides each widget exactly once.
QAccessibleInterface* ownFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    // Decide once, on the most derived class: a null answer lets Qt look further up.
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Item views take the interface makeItemViewInterface gives before any other choice.
    if (QAccessibleInterface* view = makeItemViewInterface(widget)) return view;
    if (!ownInterfaceFor(widget)) return nullptr;
    return new AccessibleControl(widget);
}

void adopt(QWidget* widget) { adoptAccessibleInterface(widget); }

void announceState(QWidget* widget, QAccessible::State changed) {
    // No event is built while no assistive tool listens.
    if (!QAccessible::isActive()) return;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

// Both geometries are in the shared parent's coordinates, and the layer must contain the whole
// sibling: a sheet over half of a sibling covers nothing.
bool coversSibling(const QWidget* layer, const QWidget* below) {
    if (!layer->isVisible() || !layer->property(kCoveringProperty).toBool()) return false;
    return layer->geometry().contains(below->geometry());
}

} // namespace

void adoptAccessibleInterface(QWidget* widget) {
    installAccessibleInterfaces();
    // Querying creates an interface through the factory if none is cached; one of Qt's own, cached
    // earlier, is deleted so the next query builds the program's.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    if (current && !dynamic_cast<AccessibleControl*>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

void installAccessibleInterfaces() {
    // A function-local static is initialised once, so the factory is installed once however many
    // setters run.
    static const bool installed = [] {
        QAccessible::installFactory(ownFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    widget->setProperty(kRoleProperty, int(role));
    adopt(widget);
}

void setAccessiblePress(QWidget* widget, std::function<void()> press) {
    ensureLinks(widget).press = std::move(press);
    adopt(widget);
}

void setAccessibleMenu(QWidget* widget, std::function<void()> showMenu) {
    ensureLinks(widget).showMenu = std::move(showMenu);
    adopt(widget);
}

void setAccessibleChecked(QWidget* widget, bool checked) {
    const QVariant before = widget->property(kCheckedProperty);
    widget->setProperty(kCheckedProperty, checked);
    adopt(widget);
    // An earlier value must exist: the first call (unset to true) announces nothing, while true to
    // false announces a checked-state change.
    if (before.isValid() && before.toBool() != checked) {
        QAccessible::State changed;
        changed.checked = true;
        announceState(widget, changed);
    }
}

void setAccessibleSelected(QWidget* widget, bool selected) {
    const QVariant before = widget->property(kSelectedProperty);
    widget->setProperty(kSelectedProperty, selected);
    adopt(widget);
    if (before.isValid() && before.toBool() != selected) {
        QAccessible::State changed;
        changed.selected = true;
        announceState(widget, changed);
    }
}

void setAccessibleExpanded(QWidget* widget, bool expanded) {
    const QVariant before = widget->property(kExpandedProperty);
    widget->setProperty(kExpandedProperty, expanded);
    adopt(widget);
    if (before.isValid() && before.toBool() != expanded) {
        QAccessible::State changed;
        changed.expanded = true;
        announceState(widget, changed);
    }
}

void setAccessibleValue(QWidget* widget, const QString& value) {
    const QString before = widget->property(kValueProperty).toString();
    widget->setProperty(kValueProperty, value);
    adopt(widget);
    // An unset value reads as empty, so the first non-empty value ("" to "English") already
    // announces, as a name change because the value is part of the name.
    if (before != value) announceAccessibleChange(widget, QAccessible::NameChanged);
}

QString accessibleValueOf(const QWidget* widget) { return widget->property(kValueProperty).toString(); }

// Coverage is read at query time by isAccessiblyCovered, so nothing is announced here.
void setAccessibleCovering(QWidget* layer, bool covering) {
    layer->setProperty(kCoveringProperty, covering);
    adopt(layer);
}

bool isAccessiblyCovered(const QWidget* widget) {
    // Climbs from the widget to its window; at each level only siblings later in the parent's
    // child list, which are stacked above, can cover.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent) break;
        const QObjectList& siblings = parent->children();
        // Later siblings are stacked above.
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings[i]);
            if (above && !above->isWindow() && coversSibling(above, w)) return true;
        }
    }
    return false;
}

void setAccessiblePopup(QWidget* owner, QWidget* popup) {
    AccessibleLinks& links = ensureLinks(owner);
    // Popups already destroyed show as null QPointers and are dropped first; the contains test
    // keeps a popup from being listed twice.
    links.popups.removeAll(nullptr);
    if (!links.popups.contains(popup)) links.popups << popup;
    setAccessibleParent(popup, owner);
    adopt(owner);
}

void setAccessibleLabelledBy(QWidget* widget, QWidget* label) {
    AccessibleLinks& links = ensureLinks(widget);
    links.labels.removeAll(nullptr);
    // A null label is ignored rather than stored.
    if (label && !links.labels.contains(label)) links.labels << label;
    adopt(widget);
}

void setAccessibleParent(QWidget* widget, QWidget* parent) {
    AccessibleLinks& links = ensureLinks(widget);
    // The same parent again returns before adopt, leaving the interface untouched.
    if (links.parent == parent) return;
    links.parent = parent;
    adopt(widget);
}

QString plainAccessibleText(const QString& text) {
    QString plain = text;
    // An ampersand also sends the text through the HTML parser so entities are decoded: "Tom &amp;
    // Jerry" becomes "Tom & Jerry".
    if (Qt::mightBeRichText(plain) || plain.contains(QLatin1Char('&')))
        plain = QTextDocumentFragment::fromHtml(plain).toPlainText();
    plain.replace(QChar::LineSeparator, QLatin1Char(' '));
    plain.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    plain.replace(QChar::Nbsp, QLatin1Char(' '));
    // A run of newlines with the whitespace around it becomes one space: "Line one \n\n  two"
    // reads "Line one two".
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*\\n+\\s*"));
    plain.replace(lineBreaks, QStringLiteral(" "));
    return plain.trimmed();
}

namespace {
QAccessible::Id& accessibleFocusId() {
    // Zero means no item holds the accessible focus.
    static QAccessible::Id id = 0;
    return id;
}
// The item last told as focused: a screen behind another (Big Picture behind a question) may take the
// accessible focus without telling it, and the question's item, taken back, is then not told again.
QAccessible::Id& toldFocusId() {
    static QAccessible::Id id = 0;
    return id;
}
} // namespace

namespace {
// Whether the screen an item belongs to has the keys now: its widget (or one around it, or one inside
// it) is the focus widget of the active window. A screen on its way out, or one behind a game, says
// nothing.
bool ownerHasTheKeys(const QAccessibleInterface* item) {
    QWidget* owner = nullptr;
    for (const QAccessibleInterface* at = item; at && !owner; at = at->parent())
        if (at->object() && at->object()->isWidgetType()) owner = static_cast<QWidget*>(at->object());
    // An item with no widget in its chain of parents is taken to have the keys.
    if (!owner) return true;
    QWidget* focus = QApplication::focusWidget(); // none while no window of the program is active
    return focus && owner->isVisible() && (focus == owner || focus->isAncestorOf(owner) || owner->isAncestorOf(focus));
}
} // namespace

void setAccessibleFocus(QAccessibleInterface* item) {
    const QAccessible::Id id = item && item->isValid() ? QAccessible::uniqueId(item) : 0;
    // If an item was stored but not told (its screen lacked the keys), a later call with the same
    // item returns here and is still not told.
    if (id == accessibleFocusId()) return;
    accessibleFocusId() = id;
    // Clearing forgets what was told, so the next item, even the one told before, is announced
    // again.
    if (!id) toldFocusId() = 0;
    if (!id || id == toldFocusId() || !QAccessible::isActive() || !ownerHasTheKeys(item)) return;
    toldFocusId() = id;
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

bool hasAccessibleFocus(const QAccessibleInterface* item) {
    const QAccessible::Id id = accessibleFocusId();
    // An id whose interface was deleted yields null and so matches no item.
    return id && item && QAccessible::accessibleInterface(id) == item;
}

bool reportsAccessibleFocus(const QAccessibleInterface* item) {
    return hasAccessibleFocus(item) && ownerHasTheKeys(item);
}

void followAccessibleFocusAfter(QWidget* view, std::function<void()> follow) {
    // Whatever was told before is told again once; an item told in the meantime (a selection the screen
    // set as it took the keys) is not told a second time.
    setAccessibleFocus(nullptr);
    // The focus is cleared now; the follow runs later only if the view still has the focus and a
    // follow was given.
    postTo(view, [view, follow = std::move(follow)] {
        if (view->hasFocus() && follow) follow();
    });
}

void announceAccessibleChange(QWidget* widget, QAccessible::Event event) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent change(widget, event);
    QAccessible::updateAccessibility(&change);
}

void setAccessibleNotice(QWidget* widget) { setAccessibleRole(widget, QAccessible::Notification); }

void announceNotice(QWidget* widget) {
    // A hidden widget announces nothing, since readers present a notification as it shows.
    if (!QAccessible::isActive() || !widget->isVisible()) return;
    // Readers present a notification when it starts showing: each new text is told as such.
    QAccessibleEvent shown(widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// ---- Painted items ----

namespace {

// One item a widget paints, as assistive tools see it (see AccessiblePaintedItems.h).
class PaintedItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds only a guarded widget pointer and an index, and reads the widget's current callbacks
    // at every query, so replacing the items takes effect without new interfaces.
    PaintedItemInterface(QWidget* widget, int index)
        : widget_(widget),
          index_(index) {}
    const PaintedItemsAccess* access() const {
        const AccessibleLinks* links = widget_ ? linksOf(widget_) : nullptr;
        return links && links->items ? &*links->items : nullptr;
    }
    bool isValid() const override {
        const PaintedItemsAccess* a = access();
        // An item becomes invalid when the count drops to its index or below, though its id stays
        // registered in itemIds.
        return a && a->count && index_ < a->count();
    }
    // No QObject stands for a painted item, so ownerHasTheKeys starts from its parent, the widget.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        const PaintedItemsAccess* a = access();
        if (!a || kind != QAccessible::Name || !a->name || !isValid()) return {};
        return plainAccessibleText(a->name(index_));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const PaintedItemsAccess* a = access();
        if (!a || !a->rect || !isValid()) return {};
        // The item's rectangle is in the widget's coordinates and is mapped to the screen; an
        // empty one, an item not shown, gives an empty rectangle.
        const QRect local = a->rect(index_).toAlignedRect();
        if (local.isEmpty()) return {};
        return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        const PaintedItemsAccess* a = access();
        return a ? a->itemRole : QAccessible::ListItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const PaintedItemsAccess* a = access();
        if (!a || !isValid()) {
            s.invalid = true;
            return s;
        }
        if (a->checked)
            if (const std::optional<bool> checked = a->checked(index_)) {
                s.checkable = true;
                s.checked = *checked;
            }
        if (a->selected) {
            s.selectable = true;
            s.selected = a->selected(index_);
        }
        if (reportsAccessibleFocus(this)) {
            s.focusable = true;
            s.focused = true;
        }
        // Offscreen when the widget is hidden, the item has no rectangle or an empty one, or a
        // covering layer lies over the widget.
        if (!widget_->isVisible() || !a->rect || a->rect(index_).isEmpty() || isAccessiblyCovered(widget_))
            s.offscreen = true;
        if (!widget_->isVisible()) s.invisible = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override {
        const PaintedItemsAccess* a = access();
        return a && a->press && isValid() && widget_->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& action) override {
        if (!actionNames().contains(action)) return;
        // The lambda checks the links again because the widget may be gone (its pointer null) or
        // the count smaller by the time the press runs.
        runAccessibleAction(widget_, [widget = widget_, index = index_] {
            const AccessibleLinks* links = widget ? linksOf(widget) : nullptr;
            if (links && links->items && links->items->press && links->items->count && index < links->items->count())
                links->items->press(index);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> widget_;
    int index_;
};

} // namespace

int paintedItemCount(const QWidget* widget) {
    const AccessibleLinks* links = linksOf(widget);
    // A missing count callback gives 0, and a negative count is clamped to 0.
    return links && links->items && links->items->count ? std::max(0, links->items->count()) : 0;
}

void setAccessiblePaintedItems(QWidget* widget, PaintedItemsAccess access) {
    // Replaces the whole access; interfaces already registered for indices stay and read the new
    // callbacks.
    ensureLinks(widget).items = std::move(access);
    adopt(widget);
}

QAccessibleInterface* accessiblePaintedItem(QWidget* widget, int index) {
    if (!widget || index < 0 || index >= paintedItemCount(widget)) return nullptr;
    AccessibleLinks* links = linksOf(widget);
    while (links->itemIds.size() <= index) links->itemIds.append(0);
    if (const QAccessible::Id id = links->itemIds[index])
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(id)) return known;
    auto* made = new PaintedItemInterface(widget, index);
    // Registered interfaces are deleted by the links' destructor through these ids.
    links->itemIds[index] = QAccessible::registerAccessibleInterface(made);
    return made;
}

} // namespace quelm
