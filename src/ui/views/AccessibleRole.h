#pragma once

#include <QAccessible>
#include <QString>
#include <functional>

class QWidget;

namespace quelm {

// How the program's widgets show themselves to assistive tools (screen readers reach them through
// AT-SPI). Custom-drawn widgets, containers, labels and push buttons get an interface of the program's
// own that reads the properties set below at every query, so each may be set in any order, before or
// after the widget was first asked for; it also makes whatever lies under a covering layer (a sheet)
// stop "showing" and puts open popovers and menus in the tree under the control they belong to.

// The role assistive tools report for a custom-drawn widget (a badge is static text, a tile a group, a
// painted tab a page tab).
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// What assistive tools' Press does on a custom-drawn widget that acts like a button (a chip, a tab, a
// menu row, a link): the same as a click. A QAbstractButton needs none: its Press clicks it. The press
// runs once the event loop is back, never inside the tool's call.
void setAccessiblePress(QWidget* widget, std::function<void()> press);

// What assistive tools' "ShowMenu" does on a widget that has a context menu (a right click, the Menu
// key): opens that menu.
void setAccessibleMenu(QWidget* widget, std::function<void()> showMenu);

// Toggle states: checked (a switch, a check box, a radio button of a segmented choice) and selected (the
// current tab, chip or row). Each change is announced. A checkable QAbstractButton reports its own.
void setAccessibleChecked(QWidget* widget, bool checked);
void setAccessibleSelected(QWidget* widget, bool selected);

// A control that shows or hides a part of the screen (a fold's chevron, "Details"): a button reported as
// expandable, expanded while that part shows, whether or not the widget itself is checkable. Each change
// is announced.
void setAccessibleExpanded(QWidget* widget, bool expanded);

// The value a row shows beside its name ("English", "On"): reported as the value, and added to the
// name ("Language, English") since assistive tools read no text value of a row. Empty: none.
void setAccessibleValue(QWidget* widget, const QString& value);
QString accessibleValueOf(const QWidget* widget);

// A layer over its siblings (a sheet, a full-window overlay): while it is shown, the siblings under it
// and everything inside them are not "showing". False: it no longer covers (it is fading out).
void setAccessibleCovering(QWidget* layer, bool covering = true);
// Whether a widget lies under a shown covering layer now.
bool isAccessiblyCovered(const QWidget* widget);

// Makes `popup` (a popover or menu window) the accessible child of `owner` while it is open, and
// `owner` its accessible parent.
void setAccessiblePopup(QWidget* owner, QWidget* popup);

// Makes `label` (a title, a card's heading) what labels `widget` for assistive tools: the context its
// name is read in ("Locate…" of which emulator), reported as its labelled-by relation.
void setAccessibleLabelledBy(QWidget* widget, QWidget* label);

// Makes `parent` the accessible parent of `widget` (a widget shown inside a painted item view).
void setAccessibleParent(QWidget* widget, QWidget* parent);

// A text as assistive tools should read it: markup removed (entities decoded), lines joined.
QString plainAccessibleText(const QString& text);

// Makes sure the interfaces of the program's own kind are in use (done by the setters above; the window
// root calls it once so that containers get them before anything is asked).
void installAccessibleInterfaces();

// The accessible focus of a screen whose keyboard focus stays on one widget while a selection of its own
// moves (Big Picture follows the pad so): `item` is announced as focused and reports "focused" until
// another takes its place. Null ends it (the screen went away); the same item again announces nothing.
void setAccessibleFocus(QAccessibleInterface* item);
// Whether `item` holds that focus now.
bool hasAccessibleFocus(const QAccessibleInterface* item);
// Whether `item` reports "focused" now: it holds that focus and its screen has the keys (the focus
// widget of the active window is its widget, or one around it or inside it). While the program is
// behind another (a game), or the screen is on its way out, it says nothing of it.
bool reportsAccessibleFocus(const QAccessibleInterface* item);
// For such a screen's focusInEvent: Qt tells assistive tools that `view` itself has the keys; the item
// they act on is told after that (the accessible focus is cleared at once, and `follow` sets it again
// from a later turn of the event loop while `view` still has the focus), so that a screen reader reads
// the selected item rather than the whole screen, once.
void followAccessibleFocusAfter(QWidget* view, std::function<void()> follow);

// Announces a change of the widget's name, description or value to assistive tools.
void announceAccessibleChange(QWidget* widget, QAccessible::Event event);

// A result shown without the keys (a toast over the game, a banner, a report): reported as a
// notification. `announceNotice` puts what it says now before a reader, as a notification that shows
// (once it is on screen; call it again for each new text).
void setAccessibleNotice(QWidget* widget);
void announceNotice(QWidget* widget);

} // namespace quelm
