/*
 * Answers assistive tools for the program's widgets. Role, name, value and states come from the
 * widget's type, from dynamic properties (role, value, expanded, checked, selected, covering) and
 * from the AccessibleLinks record that linksOf finds. Children come in a fixed order: Qt's own
 * child interfaces, then painted items, then open popups. childCount, child and indexOfChild each
 * rebuild that order, so they must change together. Press, Toggle and ShowMenu go through
 * runAccessibleAction, which posts the action to the event loop and then moves focus into any
 * popup it opened.
 */
#include "ui/views/AccessibleControl.h"

#include "platform/Background.h"
#include "ui/views/AccessibleLinks.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/KeyboardFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace quelm {

namespace {

// After a removal the loop still steps forward, so the character that took the '&''s place is
// kept: "a&&b" loses the '&' at index 1, the second '&' moves to 1, the loop goes on at 2, and the
// result is "a&b".
QString strippedMnemonic(QString text) {
    // "&Open" reads "Open", "&&" reads "&".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) text.remove(i, 1);
    }
    return text;
}

// The order of the tests decides: a fold's button, then a push button with a menu, then a
// checkable button (a check box).
QAccessible::Role defaultRole(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // A fold's button is a button whatever it keeps its open state in.
        if (widget->property(kExpandedProperty).isValid()) return QAccessible::Button;
        if (const auto* push = qobject_cast<const QPushButton*>(widget); push && push->menu())
            return QAccessible::ButtonMenu;
        return button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }
    // A label counts as a graphic only when it has no text and does have a pixmap.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().isEmpty() && !label->pixmap().isNull() ? QAccessible::Graphic : QAccessible::StaticText;
    if (widget->isWindow()) return QAccessible::Window;
    if (qtClassOf(widget) == "QFrame") return QAccessible::Border;
    return QAccessible::Client;
}

// A menu counts even when its window type is not Qt::Popup.
bool isPopupWindow(const QWidget* widget) {
    return widget->isWindow() && (widget->windowType() == Qt::Popup || qobject_cast<const QMenu*>(widget));
}

} // namespace

namespace {
// A popup that an action opened takes the focus a reader follows: a menu its first item, a popover its
// first named control, else itself.
void focusOpenedPopup(const QPointer<QWidget>& before) {
    QWidget* popup = QApplication::activePopupWidget();
    // No popup, or the one that was open before the action, means the action opened nothing.
    if (!popup || popup == before) return;
    if (auto* menu = qobject_cast<QMenu*>(popup)) {
        // A menu that already has an active item keeps it.
        if (QAction* first = firstMenuItem(menu); first && !menu->activeAction()) menu->setActiveAction(first);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    // Focus already inside the popup is left where it is.
    if (focus && (focus == popup || popup->isAncestorOf(focus))) return;
    // The popup takes focus itself only when focusScreen does not place it.
    if (!focusScreen(popup)) popup->setFocus(Qt::PopupFocusReason);
}
} // namespace

void runAccessibleAction(QWidget* context, std::function<void()> action) {
    postTo(context, [action = std::move(action)] {
        // Looked at once the action has run, or from inside the loop of a menu it runs.
        QPointer<QWidget> before = QApplication::activePopupWidget();
        // Posted before the action runs: if the action runs a menu's own loop, this check runs
        // inside that loop while the menu is open. Posted after, it would wait until the menu
        // closed.
        postTo(qApp, [before] { focusOpenedPopup(before); });
        action();
    });
}

// The base is given only the starting role; role() reads the property again on every call.
AccessibleControl::AccessibleControl(QWidget* widget)
    : QAccessibleWidget(widget, defaultRole(widget)) {}

QAccessible::Role AccessibleControl::role() const {
    const QVariant role = widget()->property(kRoleProperty);
    // The role property holds a QAccessible::Role as an int and overrides the role worked out from
    // the widget's type.
    if (role.isValid()) return QAccessible::Role(role.toInt());
    return defaultRole(widget());
}

QString AccessibleControl::text(QAccessible::Text t) const {
    const QWidget* w = widget();
    switch (t) {
    case QAccessible::Name: {
        QString name = w->accessibleName();
        // Fallbacks in order: the accessible name, a button's text, a label's text, a window's
        // title.
        if (name.isEmpty()) {
            if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                name = strippedMnemonic(button->text());
            else if (const auto* label = qobject_cast<const QLabel*>(w))
                name = strippedMnemonic(label->text());
            else if (w->isWindow())
                name = w->windowTitle();
        }
        name = plainAccessibleText(name);
        const QString value = plainAccessibleText(w->property(kValueProperty).toString());
        // The value is added unless the name already ends with it: name "Volume" with value "50%"
        // reads "Volume, 50%", and a value alone becomes the name.
        if (!value.isEmpty() && !name.endsWith(value))
            name = name.isEmpty() ? value : name + QStringLiteral(", ") + value;
        return name;
    }
    case QAccessible::Description: {
        QString description = w->accessibleDescription();
        if (description.isEmpty()) description = w->toolTip();
        description = plainAccessibleText(description);
        // A tooltip that says the name again adds nothing.
        return description == text(QAccessible::Name) ? QString() : description;
    }
    case QAccessible::Value: return plainAccessibleText(w->property(kValueProperty).toString());
    default: return QAccessibleWidget::text(t);
    }
}

QAccessible::State AccessibleControl::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    const QWidget* w = widget();
    const QVariant expanded = w->property(kExpandedProperty);
    if (expanded.isValid()) {
        s.expandable = true;
        s.expanded = expanded.toBool();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // A fold's button reports expanded instead of checked.
        if (button->isCheckable() && !expanded.isValid()) {
            s.checkable = true;
            s.checked = button->isChecked();
        }
        if (button->isDown()) s.pressed = true;
        if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            if (push->isDefault()) s.defaultButton = true;
            if (push->menu()) s.hasPopup = true;
        }
    }
    // The checked property replaces what the button's own check state said.
    if (const QVariant checked = w->property(kCheckedProperty); checked.isValid()) {
        s.checkable = true;
        s.checked = checked.toBool();
    }
    if (const QVariant selected = w->property(kSelectedProperty); selected.isValid()) {
        s.selectable = true;
        s.selected = selected.toBool();
    }
    // A tab is current when it is checked.
    if (role() == QAccessible::PageTab && s.checked) {
        s.selectable = true;
        s.selected = true;
    }
    // Linked popups make the widget expanded while any one of them is visible.
    if (const AccessibleLinks* links = linksOf(w); links && !links->popups.isEmpty()) {
        s.hasPopup = true;
        for (const auto& popup : links->popups)
            if (popup && popup->isVisible()) s.expanded = true;
    }
    // A menu button is expanded while the menu it opened (a window of its own among its children) is.
    if (role() == QAccessible::ButtonMenu) {
        s.hasPopup = true;
        // popups() also counts linked popups, not only child popup windows.
        if (!popups().isEmpty()) s.expanded = true;
    }
    if (reportsAccessibleFocus(this)) {
        s.focusable = true;
        s.focused = true;
    }
    // A covering layer that is not a window of its own is reported as modal.
    if (w->property(kCoveringProperty).toBool() && !w->isWindow()) s.modal = true;
    if (isAccessiblyCovered(w)) s.offscreen = true;
    return s;
}

// Linked popups come first. Child popup windows follow, skipping any already listed and any whose
// links name another widget as parent.
QList<QWidget*> AccessibleControl::popups() const {
    QList<QWidget*> out;
    const QWidget* w = widget();
    if (const AccessibleLinks* links = linksOf(w))
        for (const auto& popup : links->popups)
            if (popup && popup->isVisible()) out << popup;
    for (QObject* child : w->children()) {
        auto* popup = qobject_cast<QWidget*>(child);
        if (popup && isPopupWindow(popup) && popup->isVisible() && !out.contains(popup)) {
            const AccessibleLinks* links = linksOf(popup);
            if (!links || !links->parent || links->parent == w) out << popup;
        }
    }
    return out;
}

int AccessibleControl::childCount() const {
    // Example: 2 Qt children, 3 painted items and 1 open popup give 6.
    return QAccessibleWidget::childCount() + paintedItemCount(widget()) + int(popups().size());
}

QAccessibleInterface* AccessibleControl::child(int index) const {
    if (index < 0) return nullptr;
    const int own = QAccessibleWidget::childCount();
    if (index < own) return QAccessibleWidget::child(index);
    const int painted = paintedItemCount(widget());
    if (index - own < painted) return accessiblePaintedItem(widget(), index - own);
    const QList<QWidget*> open = popups();
    // Continuing that example, index 5 is past 2 + 3, so it is popup 0.
    if (index - own - painted < open.size()) return QAccessible::queryAccessibleInterface(open[index - own - painted]);
    return nullptr;
}

int AccessibleControl::indexOfChild(const QAccessibleInterface* child) const {
    const int own = QAccessibleWidget::indexOfChild(child);
    if (own >= 0) return own;
    if (!child) return -1;
    const int painted = paintedItemCount(widget());
    for (int i = 0; i < painted; ++i)
        if (accessiblePaintedItem(widget(), i) == child) return QAccessibleWidget::childCount() + i;
    // Popups are found by their widget; an interface with no object gives -1.
    const qsizetype at = popups().indexOf(qobject_cast<QWidget*>(child->object()));
    return at < 0 ? -1 : QAccessibleWidget::childCount() + painted + int(at);
}

QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
AccessibleControl::relations(QAccessible::Relation match) const {
    auto out = QAccessibleWidget::relations(match);
    // Labels from the links are added only when Label relations are asked for; labels already
    // destroyed are skipped.
    if (match & QAccessible::Label)
        if (const AccessibleLinks* links = linksOf(widget()))
            for (const auto& label : links->labels)
                if (label)
                    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label.data()))
                        out.emplace_back(iface, QAccessible::Label);
    return out;
}

QAccessibleInterface* AccessibleControl::parent() const {
    // A parent set in the links takes the place of the widget tree's parent.
    if (const AccessibleLinks* links = linksOf(widget()); links && links->parent)
        return QAccessible::queryAccessibleInterface(links->parent.data());
    return QAccessibleWidget::parent();
}

bool AccessibleControl::pressable() const {
    const QWidget* w = widget();
    if (const AccessibleLinks* links = linksOf(w); links && links->press) return true;
    return qobject_cast<const QAbstractButton*>(w) != nullptr;
}

QStringList AccessibleControl::actionNames() const {
    QStringList names;
    // A disabled widget offers no press, toggle or menu, though the base actions are still
    // appended.
    if (widget()->isEnabled() && pressable()) {
        names << pressAction();
        // A switch or a check box also toggles; a tab, a radio button or a menu item is pressed.
        if (state().checkable && (role() == QAccessible::CheckBox || role() == QAccessible::Button))
            names << toggleAction();
    }
    // A ShowMenu from the links takes precedence over a push button's own menu.
    if (const AccessibleLinks* links = linksOf(widget()); widget()->isEnabled() && links && links->showMenu)
        names << showMenuAction();
    else if (const auto* push = qobject_cast<const QPushButton*>(widget()); push && push->menu() && push->isEnabled())
        names << showMenuAction();
    return names + QAccessibleWidget::actionNames();
}

void AccessibleControl::doAction(const QString& action) {
    QWidget* w = widget();
    // A disabled widget ignores every action, the base class's too.
    if (!w->isEnabled()) return;
    // Toggle runs the same press; for a checkable button, click() flips its state.
    if ((action == pressAction() || action == toggleAction()) && pressable()) {
        if (const AccessibleLinks* links = linksOf(w); links && links->press) {
            runAccessibleAction(w, links->press);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            runAccessibleAction(w, [button] { button->click(); });
        }
        return;
    }
    if (action == showMenuAction()) {
        if (const AccessibleLinks* links = linksOf(w); links && links->showMenu) {
            runAccessibleAction(w, links->showMenu);
        } else if (auto* push = qobject_cast<QPushButton*>(w); push && push->menu()) {
            runAccessibleAction(w, [push] { push->showMenu(); });
        }
        return;
    }
    QAccessibleWidget::doAction(action);
}

QStringList AccessibleControl::keyBindingsForAction(const QString& action) const {
    return QAccessibleWidget::keyBindingsForAction(action);
}

} // namespace quelm
