/*
 * Builds the red power button and paints it: a circle whose opacity follows the hover state, under
 * a white power symbol, and a click calls quit() on the given AppQuit.
 */
#include "app/views/QuitAppButton.h"

#include "app/AppQuit.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QPainter>

namespace quelm {

QuitAppButton::QuitAppButton(AppQuit* quit, QWidget* parent)
    : HoverButton(parent) {
    setObjectName(QStringLiteral("QuitAppButton"));
    setFixedSize(kSide, kSide);
    setToolTip(localized(QStringLiteral("Quit Quelm")));
    setAccessibleName(toolTip());
    // The QPointer makes a click after the AppQuit is destroyed do nothing.
    connect(this, &QAbstractButton::clicked, this, [quit = QPointer<AppQuit>(quit)] {
        if (quit) quit->quit();
    });
}

void QuitAppButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Palette::red();
    // Opacity is 0.75 at rest, 0.90 under the pointer.
    fill.setAlphaF(float(circleOpacity()));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    drawSymbol(p, QStringLiteral("power"), QRectF(rect()), 16, Qt::white);
}

} // namespace quelm
