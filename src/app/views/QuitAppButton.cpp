#include "app/views/QuitAppButton.h"

#include "app/QuitPath.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QPainter>

namespace quelm {

QuitAppButton::QuitAppButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("QuitAppButton"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSide, kSide);
    setToolTip(localized(QStringLiteral("Quit Quelm")));
    connect(this, &QAbstractButton::clicked, this, [] { quitApp(); });
}

void QuitAppButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Palette::red();
    fill.setAlphaF(float(circleOpacity()));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    drawSymbol(p, QStringLiteral("power"), QRectF(rect()), 16, Qt::white);
}

void QuitAppButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QuitAppButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quelm
