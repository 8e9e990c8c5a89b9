// The continuous rounded rectangle behind cards, bars, pills and focus rings.
#include "ui/views/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>

using namespace quelm;

namespace {

QImage filled(const QPainterPath& path, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, Qt::black);
    return image;
}

// The pixels whose cover differs by more than a quarter between two drawings.
int pixelsApart(const QImage& a, const QImage& b) {
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 64) ++apart;
    return apart;
}

} // namespace

// A radius of half the shorter side or more makes a capsule, as a rounded rectangle does: short
// activity bars and pill-shaped focus rings come out round-ended, never pointed, and every point of the
// outline is a number.
TEST(RoundedShape, ARadiusOfHalfTheShortSideOrMoreMakesACapsule) {
    const struct {
        QRectF rect;
        double radius;
    } cases[] = {
        {QRectF(4, 4, 200, 6), 3}, // an activity bar: exactly half
        {QRectF(4, 4, 120, 8), 10}, // more than half
        {QRectF(4.5, 4.5, 140, 32), 16}, // a pill focus ring
        {QRectF(4, 4, 24, 90), 40}, // upright
        {QRectF(4, 4, 40, 40), 20}, // a circle
        {QRectF(4, 4, 60, 20), 1e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2 radius %3").arg(c.rect.width()).arg(c.rect.height()).arg(c.radius).toStdString());
        const QPainterPath path = continuousRoundedRect(c.rect, c.radius);
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y)) << "element " << i;
        }
        EXPECT_LT(path.boundingRect().united(c.rect).width(), c.rect.width() + 0.01);
        EXPECT_LT(path.boundingRect().united(c.rect).height(), c.rect.height() + 0.01);
        const double half = std::min(c.rect.width(), c.rect.height()) / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(c.rect, half, half);
        const QSize canvas(int(c.rect.right()) + 8, int(c.rect.bottom()) + 8);
        EXPECT_EQ(pixelsApart(filled(path, canvas), filled(capsule, canvas)), 0);
    }
}

// Below that, the corners are round and the shape fills its rectangle: the edges straight up to the
// corners, the corners themselves left out; an empty rectangle has no shape, no radius a plain one.
TEST(RoundedShape, SmallerRadiiRoundOnlyTheCorners) {
    const QRectF rect(10, 10, 300, 120);
    const QPainterPath path = continuousRoundedRect(rect, 24);
    EXPECT_EQ(path.boundingRect(), rect);
    EXPECT_TRUE(path.contains(rect.center()));
    EXPECT_TRUE(path.contains(QPointF(rect.center().x(), rect.top() + 0.5)));
    EXPECT_TRUE(path.contains(QPointF(rect.left() + 0.5, rect.center().y())));
    EXPECT_FALSE(path.contains(QPointF(rect.left() + 3, rect.top() + 3)));
    EXPECT_FALSE(path.contains(QPointF(rect.right() - 3, rect.bottom() - 3)));
    EXPECT_TRUE(continuousRoundedRect(QRectF(0, 0, 0, 10), 4).isEmpty());
    EXPECT_EQ(continuousRoundedRect(QRectF(0, 0, 10, 10), 0).boundingRect(), QRectF(0, 0, 10, 10));
}
