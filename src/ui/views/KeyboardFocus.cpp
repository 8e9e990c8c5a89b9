/*
 * Finds and moves the keyboard focus for screens and overlays, orders controls for Tab by their
 * layouts, and installs application-wide rules for menu keys. firstNamedControl and
 * moveFocusWithin step through Qt's circular focus chain, stopping when they come back to the
 * start or after a guard of 10000 steps. controlsAsRead walks layouts and children, and its list
 * can be handed to chainTabOrder, which links the controls with setTabOrder. The holds-keys mark
 * is a dynamic property on the widget itself.
 */
#include "ui/views/KeyboardFocus.h"

#include "platform/Background.h"
#include "ui/views/AccessibleRole.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

namespace quelm {

namespace {
// The name comes from the accessibility interface, trimmed so that a name of only spaces counts as
// none; with no interface the name is empty.
QString readName(const QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}
} // namespace

bool holdsNamedFocus(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled() && !isAccessiblyCovered(widget) &&
           !readName(widget).isEmpty();
}

QWidget* firstNamedControl(QWidget* screen) {
    if (!screen || !screen->isVisible()) return nullptr;
    QWidget* w = screen;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        // The chain is circular, so returning to the screen means every widget in it was seen.
        if (!w || w == screen) break;
        // A scroll area inside is read as the screen it holds, not as a control of it.
        if (!screen->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() ||
            qobject_cast<const QScrollArea*>(w))
            continue;
        if (holdsNamedFocus(w)) return w;
    }
    return nullptr;
}

bool focusScreen(QWidget* screen, QWidget* fallback) {
    QWidget* target = firstNamedControl(screen);
    // The fallback is used only when the screen has no named control, and it too must pass
    // holdsNamedFocus.
    if (!target && holdsNamedFocus(fallback)) target = fallback;
    if (!target) return false;
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

namespace {
// The widgets a layout places, in its own order, nested layouts included.
void layoutWidgets(const QLayout* layout, QList<QWidget*>& out) {
    // An item is a widget (taken), a nested layout (walked in place) or neither, such as a spacer
    // (skipped).
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (QWidget* w = item->widget())
            out << w;
        else if (const QLayout* inner = item->layout())
            layoutWidgets(inner, out);
    }
}

void collectAsRead(QWidget* widget, QList<QWidget*>& out, int depth) {
    // Past depth 64 the walk stops.
    if (depth > 64) return;
    QList<QWidget*> children;
    if (const QLayout* layout = widget->layout()) layoutWidgets(layout, children);
    // Laid-out widgets whose parent is another (a layout may hold a widget of a child) stay with theirs.
    children.removeIf([widget](const QWidget* w) { return w->parentWidget() != widget || w->isWindow(); });
    // Children outside the layout follow, in the order children() lists them; windows of their own
    // and widgets already taken are skipped.
    for (QObject* object : widget->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (w && !w->isWindow() && !children.contains(w)) children << w;
    }
    for (QWidget* w : std::as_const(children)) {
        // A widget is listed before its descendants; one with a focus proxy is left out, but its
        // children are still walked.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) out << w;
        collectAsRead(w, out, depth + 1);
    }
}
} // namespace

QList<QWidget*> controlsAsRead(QWidget* screen) {
    QList<QWidget*> out;
    if (screen) collectAsRead(screen, out, 0);
    return out;
}

// Consecutive Tab stops are linked pairwise: for [a, b with NoFocus, c], only setTabOrder(a, c)
// runs. A control in another window is not linked to the one before it, but it starts the next
// link.
void chainTabOrder(const QList<QWidget*>& controls) {
    QWidget* before = nullptr;
    for (QWidget* w : controls) {
        if (!w || w->focusPolicy() == Qt::NoFocus) continue;
        if (before && before->window() == w->window()) QWidget::setTabOrder(before, w);
        before = w;
    }
}

void moveFocusWithin(QWidget* holder, bool next) {
    if (!holder) return;
    QWidget* start = QApplication::focusWidget();
    // The holder itself having the focus counts as inside.
    const bool inside = start && (start == holder || holder->isAncestorOf(start));
    // From outside, the walk starts at the holder itself: its first control forwards, its last back.
    if (!inside) start = holder;
    QWidget* w = start;
    QWidget* last = nullptr;
    for (int guard = 0; guard < 10000; ++guard) {
        // From outside, the walk always goes forwards, even for Shift+Tab; backwards, it then
        // keeps the last match of the round.
        w = next || !inside ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) break;
        if (w == holder || !holder->isAncestorOf(w) || !w->isVisibleTo(holder) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        // Inside, or forwards from outside, the first eligible control takes the focus at once.
        if (inside || next) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        last = w; // from outside backwards: the last one of the round
    }
    // With no eligible control, the focus stays where it is.
    if (last) last->setFocus(Qt::BacktabFocusReason);
}

QAction* firstMenuItem(const QMenu* menu) {
    if (!menu) return nullptr;
    // Hidden items, disabled items and separators are passed over.
    for (QAction* action : menu->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) return action;
    return nullptr;
}

namespace {

class MenuKeys : public QObject {
public:
    explicit MenuKeys(QObject* owner)
        : QObject(owner) {
        setObjectName(QStringLiteral("MenuKeys"));
        // Installed on the application, the filter sees the events of every object.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) menuShown(menu);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only Shift with nothing else, and only for the widget that holds the focus, so the
            // key is handled once even if it travels on to the widget's parents.
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier && watched->isWidgetType() &&
                watched == QApplication::focusWidget() && !qobject_cast<QMenu*>(watched)) {
                auto* widget = static_cast<QWidget*>(watched);
                const QPoint at = widget->rect().center();
                // A keyboard context-menu event at the widget's centre, the same kind the Menu key
                // sends; returning true swallows the key.
                QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), key->modifiers());
                QApplication::sendEvent(widget, &menuEvent);
                return true;
            }
        }
        // All other events pass on untouched.
        return false;
    }

private:
    static void menuShown(QMenu* menu) {
        // The property marks a menu already seen, so the triggered connection is made only once,
        // although Show comes each time the menu opens.
        if (!menu->property("quelmMenuKeys").toBool()) {
            menu->setProperty("quelmMenuKeys", true);
            // An item chosen other than by the menu's own click or key (a reader's Press triggers the
            // item alone): every menu still open closes.
            connect(menu, &QMenu::triggered, menu, [] {
                // Closes the active popup repeatedly, at most 16 times, until none is left.
                for (int guard = 0; guard < 16; ++guard) {
                    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    if (!open) break;
                    open->close();
                }
            });
        }
        // Once the menu has settled (a click's release, the key that opened it): its first item.
        QPointer<QMenu> guarded = menu;
        // Posted so it runs after the current event; the QPointer skips a menu deleted by then,
        // and an item already active is left as it is.
        postTo(menu, [guarded] {
            if (guarded && guarded->isVisible() && !guarded->activeAction())
                if (QAction* first = firstMenuItem(guarded)) guarded->setActiveAction(first);
        });
    }
};

} // namespace

void installMenuKeys(QObject* owner) {
    // One MenuKeys per owner, found by its object name among the owner's direct children; a
    // repeated call or a null owner does nothing.
    if (!owner || owner->findChild<QObject*>(QStringLiteral("MenuKeys"), Qt::FindDirectChildrenOnly)) return;
    new MenuKeys(owner);
}

void setHoldsKeys(QWidget* layer, bool holds) { layer->setProperty("quelmHoldsKeys", holds); }

// Null, or a widget whose property was never set, reads as false.
bool holdsKeys(const QWidget* layer) { return layer && layer->property("quelmHoldsKeys").toBool(); }

} // namespace quelm
