#pragma once

#include <QString>

class QAbstractButton;
class QAction;
class QWidget;

namespace quelm {

// The label of buttons and menu items: a title in the interface language beside a symbol. It carries
// no font, colour or size of its own; the control around it decides them.
struct LocalizedLabel {
    QString title; // already looked up, shown exactly as it is
    QString systemImage; // a symbol name ("folder", "trash")
};

// localized(title) beside the named symbol.
LocalizedLabel localizedLabel(const QString& title, const QString& systemImage);

// Puts the label on a button: its text, its accessible name and its symbol. A button in the pill style
// draws the symbol in its own label colour; any other button shows it as its icon.
void setLabel(QAbstractButton* button, const LocalizedLabel& label);
// The same for a menu item or action.
void setLabel(QAction* action, const LocalizedLabel& label);
// The symbol name setLabel gave a button; empty when none.
QString labelSymbol(const QWidget* button);

} // namespace quelm
