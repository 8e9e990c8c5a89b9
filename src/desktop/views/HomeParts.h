#pragma once

// Small pieces the Home and Profile tabs share: a plain text button (no capsule, its label in a font and
// colour) and a painted tile of a symbol on a gradient.

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>

namespace quelm {

// A borderless text button: its label in `font` and `color`, a pointing hand, underlined while it has
// the keyboard focus; its accessible name is its text.
QPushButton* plainTextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

} // namespace quelm
