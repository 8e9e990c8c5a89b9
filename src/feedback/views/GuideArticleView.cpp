/*
 * Builds and paints one guide article: a header of gradient tile and title, the summary, and a
 * rounded card listing the points, each beside a NumberCircle. metrics picks every size from the
 * form, regular or large, and both the constructor and paintEvent read it. The constructor must
 * create tile_ before any paint, because paintEvent places the tile's blurred shadow from tile_'s
 * geometry. The open button is added last, so it sits below the card.
 */
#include "feedback/views/GuideArticleView.h"

#include "feedback/views/GuideParts.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/RoundedCard.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm {

namespace {

// A point's number centred in its circle.
class NumberCircle : public QWidget {
public:
    // The circle keeps its own copy of the metrics, because it reads the number's font size from
    // them each time it paints.
    NumberCircle(int number, const GuideArticleView::Metrics& m, QWidget* parent)
        : QWidget(parent),
          number_(QString::number(number)),
          m_(m) {
        // The circle is a fixed square of side m.circle: 26 in the regular form and 32 in the
        // large one.
        setFixedSize(int(m.circle), int(m.circle));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::blue();
        fill.setAlphaF(0.25f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        drawPreparedText(p, QRectF(rect()), Qt::AlignHCenter, Fonts::rounded(m_.number, QFont::Black), guideLightBlue(),
                         number_);
    }

private:
    QString number_;
    GuideArticleView::Metrics m_;
};

} // namespace

// The values follow the field order of Metrics. For example, the regular form gives a 56 tile with
// radius 16, a 26 circle and 15-point text pushed down by 3.
GuideArticleView::Metrics GuideArticleView::metrics(bool large) {
    if (large) return {22, 30, 70, 20, 44, int(TextStyle::title2), 16, 26, 16, 32, 20, 4};
    return {18, 24, 56, 16, 32, int(TextStyle::title3), 12, 20, 13, 26, 15, 3};
}

GuideArticleView::GuideArticleView(GuideArticle article, bool large, std::function<void(AppTab)> open, QWidget* parent)
    : QWidget(parent),
      article_(std::move(article)),
      large_(large) {
    setObjectName(QStringLiteral("GuideArticleView"));
    setAccessibleName(article_.title);
    const Metrics m = metrics(large);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(m.spacing));

    auto* header = new QHBoxLayout();
    header->setSpacing(16);
    tile_ = new GradientTile(article_.icon, Palette::blue(), Palette::purple(), {m.tile, m.tileRadius, m.symbol}, this);
    header->addWidget(tile_, 0, Qt::AlignVCenter);
    QLabel* title =
        makeTextLabel(article_.title, Fonts::rounded(m.title, QFont::Black), Palette::nearWhite(), true, this);
    title->setObjectName(QStringLiteral("articleTitle"));
    header->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(header);

    QLabel* summary =
        makeTextLabel(article_.summary, Fonts::style(TextStyle(m.summaryStyle)), Palette::grey(), true, this);
    summary->setObjectName(QStringLiteral("articleSummary"));
    column->addWidget(summary);

    auto* card = new RoundedCard(20, Palette::white05(), Palette::white10(), this);
    card->setObjectName(QStringLiteral("articlePoints"));
    auto* points = new QVBoxLayout(card);
    const int pad = int(m.cardPadding);
    points->setContentsMargins(pad, pad, pad, pad);
    points->setSpacing(int(m.pointSpacing));
    // Points are numbered from 1, so the first point in article_.points shows "1".
    for (int i = 0; i < article_.points.size(); ++i) {
        auto* row = new QHBoxLayout();
        row->setSpacing(14);
        auto* number = new NumberCircle(i + 1, m, card);
        number->setObjectName(QStringLiteral("pointNumber"));
        row->addWidget(number, 0, Qt::AlignTop);
        QLabel* text = makeTextLabel(article_.points[i], Fonts::system(m.point), Palette::nearWhite(), true, card);
        text->setObjectName(QStringLiteral("pointText"));
        // The top margin lowers the point's first line so it lines up with its number circle: 3 in
        // the regular form, 4 in the large one.
        text->setContentsMargins(0, int(m.pointTop), 0, 0);
        row->addWidget(text, 1, Qt::AlignTop);
        points->addLayout(row);
    }
    column->addWidget(card);

    // The button needs the regular form, a tab named by the article and a callback that is set.
    // Otherwise openButton_ stays null, and openButton() returns null.
    if (!large && article_.tab && open) {
        openButton_ = new QPushButton(this);
        openButton_->setObjectName(QStringLiteral("openTab"));
        PillButtonStyle::apply(openButton_, true);
        setLabel(openButton_,
                 LocalizedLabel{guideOpenTabText(*article_.tab), QStringLiteral("arrow.right.circle.fill")});
        // The tab and the callback are copied into the lambda, so a click does not read article_
        // again.
        const AppTab tab = *article_.tab;
        connect(openButton_, &QPushButton::clicked, this, [open, tab] { open(tab); });
        column->addWidget(openButton_, 0, Qt::AlignLeft);
    }
}

void GuideArticleView::paintEvent(QPaintEvent*) {
    // The tile's shadow: the blue at 45 %, radius 14, 6 points down.
    QPainter p(this);
    QColor shadow = Palette::blue();
    shadow.setAlphaF(0.45f);
    // This widget paints before its children, so the tile covers its own shadow and only the part
    // shifted 6 down shows.
    const QRectF tile = QRectF(tile_->geometry()).translated(0, 6);
    const double radius = metrics(large_).tileRadius;
    // The key includes the tile's width, so the 56 and 70 tiles get different keys.
    paintBlurredShape(p, tile, shadow, 14, QStringLiteral("guideTile|%1").arg(tile.width()),
                      [radius](QPainter& painter, const QRectF& r) {
                          painter.setRenderHint(QPainter::Antialiasing);
                          painter.fillPath(continuousRoundedRect(r, radius), Qt::black);
                      });
}

} // namespace quelm
