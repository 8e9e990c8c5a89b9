#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace quelm {

// A pill button (PillButtonStyle, primary or secondary) labelled with the translated `title` beside the
// symbol `systemImage`; its accessible name is the title.
QPushButton* makeLabelledButton(const QString& title, const QString& systemImage, bool primary, QWidget* parent);

} // namespace quelm
