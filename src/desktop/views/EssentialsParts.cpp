#include "desktop/views/EssentialsParts.h"

#include "media/Images.h"
#include "platform/Background.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QPainter>

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quelm {

AppIconView::AppIconView(const std::optional<QString>& app, int side, QWidget* parent)
    : QWidget(parent),
      found_(app.has_value()) {
    setFixedSize(side, side);
    if (!app) return;
    // The icon is looked up and decoded off the main thread; the view shows it when it is there.
    const int pixels = int(std::ceil(side * devicePixelRatioF())) * 2;
    runInBackground(
        this, [path = *app, pixels] { return installIconImage(path, pixels); },
        [this](const std::optional<QImage>& icon) {
            if (!icon) return;
            icon_ = *icon;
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

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent),
      gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int line = 0;
    for (QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += line + gap_;
            line = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap_;
        line = std::max(line, hint.height());
    }
    return y + line - rect.y();
}

} // namespace quelm
