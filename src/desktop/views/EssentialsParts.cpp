#include "desktop/views/EssentialsParts.h"

#include "desktop/AppIcons.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QPainter>

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quelm {

AppIconView::AppIconView(const std::optional<QString>& app, int side, AppIcons& icons, QWidget* parent)
    : QWidget(parent),
      found_(app.has_value()) {
    setObjectName(QStringLiteral("appIcon"));
    setFixedSize(side, side);
    if (!app) return;
    const int pixels = int(std::ceil(side * devicePixelRatioF())) * 2;
    icon_ = icons.kept(*app, pixels);
    icons.request(*app, pixels, this, [this](const QImage& icon) {
        icon_ = icon;
        update();
    });
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon_.isNull())
        p.drawImage(rect(), icon_);
    else if (found_)
        drawSymbol(p, QStringLiteral("gamecontroller"), rect(), width() * 0.7, Palette::nearWhite());
    else
        drawSymbol(p, QStringLiteral("square.dashed"), rect(), width() * 0.75, Palette::grey());
}

QVBoxLayout* replaceBody(QWidget*& body, QWidget* card, QVBoxLayout* column, int spacing) {
    if (body) {
        body->hide();
        body->deleteLater();
    }
    body = new QWidget(card);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    column->addWidget(body);
    return layout;
}

} // namespace quelm
