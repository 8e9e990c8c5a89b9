#include "ui/views/LocalizedLabel.h"

#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QIcon>
#include <QProxyStyle>

namespace quelm {

namespace {
const char* kSymbolProperty = "labelSymbol";

// True when the button's style draws the symbol itself (the pill style reads the property).
bool styleDrawsSymbol(const QAbstractButton* button) {
    return button->style() && button->style()->inherits("quelm::PillButtonStyle");
}
} // namespace

LocalizedLabel localizedLabel(const QString& title, const QString& systemImage) {
    return {localized(title), systemImage};
}

void setLabel(QAbstractButton* button, const LocalizedLabel& label) {
    button->setProperty(kSymbolProperty, label.systemImage);
    button->setText(label.title);
    button->setAccessibleName(label.title);
    // Setting the icon also drops the button's remembered size, which the symbol changes.
    button->setIcon(styleDrawsSymbol(button) ? QIcon()
                                             : QIcon(symbolPixmap(label.systemImage, 15, Palette::nearWhite(),
                                                                  button->devicePixelRatioF())));
}

void setLabel(QAction* action, const LocalizedLabel& label) {
    action->setText(label.title);
    action->setIcon(QIcon(symbolPixmap(label.systemImage, 15, Palette::nearWhite())));
}

QString labelSymbol(const QWidget* button) { return button ? button->property(kSymbolProperty).toString() : QString(); }

} // namespace quelm
