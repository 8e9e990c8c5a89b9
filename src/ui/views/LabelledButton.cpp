#include "ui/views/LabelledButton.h"

#include "l10n/Localization.h"
#include "ui/views/Pill.h"

#include <QPushButton>

namespace quelm {

QPushButton* makeLabelledButton(const QString& title, const QString& systemImage, bool primary, QWidget* parent) {
    auto* button = new QPushButton(parent);
    PillButtonStyle::apply(button, primary);
    button->setText(localized(title));
    button->setAccessibleName(localized(title));
    button->setProperty("labelSymbol", systemImage);
    return button;
}

} // namespace quelm
