/*
 * Builds the borderless text button the Home and Profile tabs share, styled through a stylesheet
 * in the given colour, with its text as its accessible name.
 */
#include "desktop/views/HomeParts.h"

namespace quelm {

QPushButton* plainTextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 2px 2px; }"
                       "QPushButton:focus { text-decoration: underline; }")
            .arg(color.name()));
    button->setAccessibleName(text);
    // Fixed both ways, so a layout keeps the button at its label's size.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace quelm
