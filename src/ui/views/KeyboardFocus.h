#pragma once

#include <QList>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace quelm {

// Where the keys go when a screen changes: its first control that Tab reaches and that has a name for
// assistive tools, in the order Tab takes them (a scroll area is no control of its screen: it reads as
// the whole screen); null when it has none.
QWidget* firstNamedControl(QWidget* screen);

// Whether a widget can hold the keys for a reader: shown, enabled, not under a sheet, and named (a
// container without a name reads as nothing).
bool holdsNamedFocus(const QWidget* widget);

// Gives the keys to the screen's first named control, else to `fallback` when given; answers whether
// one took them.
bool focusScreen(QWidget* screen, QWidget* fallback = nullptr);

// The controls Tab can stop at inside `screen` (itself left out), in the order a sighted reader meets
// them: depth first, each widget's children in the order of its layout (rows top to bottom, a row left
// to right), those outside any layout after them in the order they were made. Windows of their own (a
// popup) are left out.
QList<QWidget*> controlsAsRead(QWidget* screen);
// Puts `controls` one after the other in the order Tab takes, from where the first of them stands: a
// screen whose controls are made or moved after it was built (a row of chips made anew) keeps Tab in the
// order it is read. Controls that Tab does not stop at are passed over.
void chainTabOrder(const QList<QWidget*>& controls);

// Tab and Shift+Tab inside something that stands in front of the window (a sheet, the tour, a question,
// a banner): the keys go to its next (`next`) or previous control that Tab stops at, round and round,
// and from outside it to its first or last; never to what lies behind. With no such control the keys
// stay where they are.
void moveFocusWithin(QWidget* holder, bool next);

// Marks a layer that holds the keys while it shows, though it does not cover the window (a banner over
// the top of it): the window root treats it as it treats a sheet.
void setHoldsKeys(QWidget* layer, bool holds = true);
bool holdsKeys(const QWidget* layer);

// The program's rules for menus, however they open (a click, Space on their button, the Menu key or
// Shift+F10, a reader's ShowMenu): a menu that opens puts the keys on its first item, so that a reader
// hears it at once; Shift+F10 opens the context menu of the control that has the keys, as the Menu key
// does; choosing an item closes its menu, also when a reader's Press chose it. Installed once, for the
// whole program, by the window root; `owner` keeps the rules.
void installMenuKeys(QObject* owner);
// A menu's first item that can be chosen; null when it has none.
QAction* firstMenuItem(const QMenu* menu);

} // namespace quelm
