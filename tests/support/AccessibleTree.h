#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace quelm::test {

// Walks what assistive tools see of a window, in process, through QAccessible.

// Every interface under `root` (itself first), depth first; `into` decides whether the walk goes below
// an interface (all are entered without it).
QList<QAccessibleInterface*> accessibleTree(QAccessibleInterface* root,
                                            const std::function<bool(QAccessibleInterface*)>& into = {});
// The interfaces under `root` that an assistive tool reads now: showing ones, below showing ones.
QList<QAccessibleInterface*> showingAccessibles(QAccessibleInterface* root);
QList<QAccessibleInterface*> showingAccessibles(QObject* root);

// Whether an interface is "showing" (neither invisible nor offscreen).
bool isShowing(QAccessibleInterface* iface);

// The first showing interface under `root` with this role whose name is `name` (or begins with it
// followed by ", " when `prefix`); null when there is none.
QAccessibleInterface* findAccessible(QObject* root, QAccessible::Role role, const QString& name, bool prefix = false);
QAccessibleInterface* findAccessible(QAccessibleInterface* root, QAccessible::Role role, const QString& name,
                                     bool prefix = false);

// Runs an action of the interface and lets the event loop run it (actions run once it is back).
void doAccessibleAction(QAccessibleInterface* iface, const QString& action);

// "PageTab \"Games\"": how a problem names an interface.
QString describeAccessible(QAccessibleInterface* iface);

// What a screen reader user would stumble on among the showing interfaces under `root`, one line per
// problem: a control without a name; a name or description that holds markup, a symbol name
// ("exclamationmark.triangle.fill") or text decoded with the wrong encoding; a button, tab, check box,
// radio button, link or menu item without Press (Toggle will do for a check box or a radio button); a
// list or grid item without Press first; a group of radio buttons without exactly one checked; two
// controls of one role that read alike (name, description and labels) with nothing to tell them apart;
// a role that reads as "unknown"; a focusable widget that says neither what it is nor what it is called.
QStringList accessibilityProblems(QAccessibleInterface* root);
QStringList accessibilityProblems(QObject* root);

// The text's faults as a name or description ("markup", "symbol name", "mojibake"); empty when plain.
QString textFault(const QString& text);

} // namespace quelm::test
