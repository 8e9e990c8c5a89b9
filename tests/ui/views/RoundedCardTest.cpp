// A card draws the rounded shape it is filled with and its outline from a kept picture: the same on
// screen as drawing them straight, and drawn anew when its colours or its size change.

#include "ui/views/RoundedCard.h"

#include "support/ScreenChecks.h"
#include "support/ViewSupport.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace quelm;

namespace {

const QColor kBehindCard(20, 30, 40);

QImage renderedCard(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kBehindCard);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage cardDrawnStraight(QSize size, double radius, const QColor& fill, std::optional<QColor> stroke) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBehindCard);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    p.fillPath(continuousRoundedRect(r, radius), fill);
    if (stroke) strokeContinuousRoundedRectInside(p, r, radius, QPen(*stroke, 1.0));
    return image;
}

} // namespace

TEST(RoundedCardTest, LooksLikeItsShapeDrawnStraight) {
    const struct {
        QSize size;
        double radius;
        QColor fill;
        std::optional<QColor> stroke;
    } cases[] = {
        {{361, 240}, 20, QColor::fromRgbF(1, 1, 1, 0.05f), QColor::fromRgbF(0.2f, 0.8f, 0.4f, 0.5f)},
        {{300, 170}, 20, QColor::fromRgbF(1, 1, 1, 0.05f), QColor::fromRgbF(1, 1, 1, 0.1f)},
        {{520, 90}, 14, QColor(200, 120, 20, 20), std::nullopt},
        {{40, 40}, 30, QColor(Qt::white), QColor(Qt::black)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        RoundedCard card(c.radius, c.fill, c.stroke);
        card.resize(c.size);
        const QImage shown = renderedCard(card);
        EXPECT_LE(test::channelsApart(shown, cardDrawnStraight(c.size, c.radius, c.fill, c.stroke)), 2);
        // Drawn again from what it keeps, it stays the same.
        EXPECT_EQ(renderedCard(card), shown);
    }
}

TEST(RoundedCardTest, NewColoursAndANewSizeAreDrawn) {
    RoundedCard card(20, QColor(Qt::red), QColor(Qt::white));
    card.resize(200, 120);
    const QRect middle(60, 40, 80, 40);
    EXPECT_GT(test::shareOfColour(renderedCard(card), middle, Qt::red), 0.95);

    card.setColors(QColor(Qt::blue), std::nullopt);
    const QImage blue = renderedCard(card);
    EXPECT_GT(test::shareOfColour(blue, middle, Qt::blue), 0.95);
    // No outline any more: the middle of the top edge is the fill's.
    EXPECT_GT(test::shareOfColour(blue, QRect(90, 0, 20, 1), Qt::blue), 0.95);

    card.resize(300, 200);
    const QImage larger = renderedCard(card);
    EXPECT_GT(test::shareOfColour(larger, QRect(100, 80, 100, 40), Qt::blue), 0.95);
    // The shape reaches the new edges: the middle of the right and bottom edges is filled.
    EXPECT_GT(test::shareOfColour(larger, QRect(299, 90, 1, 20), Qt::blue), 0.95);
    EXPECT_GT(test::shareOfColour(larger, QRect(140, 199, 20, 1), Qt::blue), 0.95);
    // And its corners stay round: the very corner shows what is behind.
    EXPECT_GT(test::shareOfColour(larger, QRect(299, 199, 1, 1), kBehindCard), 0.95);
}
