/*
 * Makes a pill button labelled with a translated title and symbol. The style is applied before
 * setLabel because setLabel checks the button's style to decide whether to set an icon.
 */
#include "ui/views/LabelledButton.h"

#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"

#include <QPushButton>

namespace quelm {

QPushButton* makeLabelledButton(const QString& title, const QString& systemImage, bool primary, QWidget* parent) {
    auto* button = new QPushButton(parent);
    PillButtonStyle::apply(button, primary);
    setLabel(button, localizedLabel(title, systemImage));
    return button;
}

} // namespace quelm
