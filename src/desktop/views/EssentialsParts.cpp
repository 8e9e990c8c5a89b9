/*
 * AppIconView draws an application's icon from the page's shared AppIcons: it takes any kept image
 * at construction, then asks for a fresh one, whose arrival repaints the view. Without an image,
 * it draws a symbol instead. replaceBody swaps a card's rebuilt part for a new empty one and
 * returns its layout to be filled.
 */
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
      app_(app),
      icons_(icons) {
    setObjectName(QStringLiteral("appIcon"));
    setFixedSize(side, side);
    if (!app_) return;
    // Asks for twice the side in device pixels, rounded up: a 40-point side at ratio 2 asks for
    // 160. kept may give a null image, and paintEvent then falls back to a symbol.
    icon_ = icons_.kept(*app_, int(std::ceil(side * devicePixelRatioF())) * 2);
    lookAgain();
}

void AppIconView::lookAgain() {
    if (!app_) return;
    // Passing the view as the request's context ties the callback to it; the new image replaces
    // icon_ and triggers a repaint.
    icons_.request(*app_, int(std::ceil(width() * devicePixelRatioF())) * 2, this, [this](const QImage& icon) {
        icon_ = icon;
        update();
    });
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon_.isNull())
        p.drawImage(rect(), icon_);
    else if (app_)
        drawSymbol(p, QStringLiteral("gamecontroller"), rect(), width() * 0.7, Palette::nearWhite());
    else
        drawSymbol(p, QStringLiteral("square.dashed"), rect(), width() * 0.75, Palette::grey());
}

// The old body is hidden at once but deleted only when control returns to the event loop. The new
// body is added at the end of the column, so the rebuilt part always ends up last in it.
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
