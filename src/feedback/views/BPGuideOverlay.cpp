#include "feedback/views/BPGuideOverlay.h"

#include "feedback/GuideArticles.h"
#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/FocusRing.h"
#include "ui/views/Theme.h"

#include <QPainter>

namespace quelm {

BPGuideOverlay::BPGuideOverlay(int index, QWidget* parent)
    : QWidget(parent),
      index_(index) {
    setObjectName(QStringLiteral("BPGuideOverlay"));
    setAccessibleRole(this, QAccessible::List);
    setAccessibleName(localized(QStringLiteral("Guide")));
    setIndex(index);
}

void BPGuideOverlay::setIndex(int index) {
    index_ = index;
    const QList<GuideArticle> articles = guideArticles();
    if (index >= 0 && index < articles.size()) setAccessibleDescription(articles[index].title);
    update();
}

void BPGuideOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor backdrop = Palette::nearBlack();
    backdrop.setAlphaF(0.96);
    p.fillRect(rect(), backdrop);
    const QList<GuideArticle> articles = guideArticles();
    const double rowHeight = std::min(64.0, (height() - 160.0) / std::max<qsizetype>(1, articles.size()));
    const double width = std::min(900.0, this->width() - 120.0);
    const double left = (this->width() - width) / 2;
    double y = 60;
    drawPreparedText(p, QRectF(left, y, width, 40), Qt::AlignLeft, Fonts::rounded(30, QFont::Black),
                     Palette::nearWhite(), localized(QStringLiteral("Guide")));
    y += 60;
    for (int i = 0; i < articles.size(); ++i) {
        const QRectF row(left, y, width, rowHeight - 6);
        paintFocusRing(p, row, i == index_, false);
        drawSymbol(p, articles[i].symbol, QRectF(row.left() + 12, row.top(), 32, row.height()), 20, Palette::blue());
        const QFont title = Fonts::system(17, QFont::DemiBold);
        drawPreparedText(p, QRectF(row.left() + 56, row.top(), row.width() - 70, row.height() / 2 + 4), Qt::AlignLeft,
                         title, Palette::nearWhite(), articles[i].title);
        p.setFont(Fonts::style(TextStyle::callout));
        p.setPen(Palette::grey());
        p.drawText(QRectF(row.left() + 56, row.top() + row.height() / 2, row.width() - 70, row.height() / 2),
                   Qt::AlignLeft | Qt::AlignTop,
                   QFontMetrics(p.font()).elidedText(articles[i].summary, Qt::ElideRight, int(row.width() - 70)));
        y += rowHeight;
    }
}

} // namespace quelm
