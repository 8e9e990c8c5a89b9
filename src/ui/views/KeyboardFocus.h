#pragma once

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

} // namespace quelm
