#pragma once

#include <QAccessible>

class QWidget;

namespace quelm {

// Gives a custom-drawn widget the role assistive tools report for it (a badge is static text, a tile a
// group), next to the accessible name its class sets. Call it in the constructor, before the name is
// set: the first query of the widget's accessible interface fixes its role.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

} // namespace quelm
