#include "ui/views/KeyboardFocus.h"

#include "ui/views/AccessibleRole.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollArea>
#include <QWidget>

namespace quelm {

namespace {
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
    if (!target && holdsNamedFocus(fallback)) target = fallback;
    if (!target) return false;
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace quelm
