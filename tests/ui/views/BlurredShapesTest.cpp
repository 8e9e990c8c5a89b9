#include "ui/views/Shadows.h"
#include "ui/views/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

// A clear image of `size` points at `ratio` with `paint` drawn on it.
QImage drawn(const QSize& size, qreal ratio, const std::function<void(QPainter&)>& paint) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    return image;
}

// The largest difference of one channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst = std::max({worst, std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                              std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
        }
    }
    return worst;
}

struct RoundedCase {
    QRectF bounds;
    double radius;
    double blur;
    QColor colour;
    qreal ratio;
    double opacity = 1; // the painter's, as a fading card's shadow has it
};

} // namespace

// A wide rounded shadow kept in nine pieces draws the same pixels as the whole blurred shape, wherever
// it sits, whatever its corners, blur and pixel ratio, and also when only one side is long or the
// shape is a capsule.
TEST(BlurredShapes, ARoundedShadowInPiecesDrawsTheWholeShadow) {
    const std::vector<RoundedCase> cases = {
        {QRectF(80, 80, 900, 420), 20, 40, QColor(40, 90, 220, 89), 1},
        {QRectF(70.5, 64.25, 700, 300), 28, 30, QColor::fromRgbF(0, 0, 0, 0.6f), 1},
        {QRectF(60, 70, 520, 260), 20, 26, QColor(0, 0, 0, 128), 2},
        {QRectF(40, 50, 333.5, 150.75), 12, 10, QColor(255, 200, 40, 200), 1.5},
        {QRectF(30, 30, 600, 80), 40, 24, QColor(10, 10, 10, 255), 1}, // a capsule: only its length is cut
        {QRectF(30, 30, 160, 500), 8, 12, QColor(120, 0, 200, 160), 1}, // only its height is cut
        {QRectF(30, 30, 90, 60), 8, 12, QColor(0, 0, 0, 128), 1}, // too small to cut
    };
    for (const RoundedCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 radius %3 blur %4 ratio %5")
                         .arg(c.bounds.width())
                         .arg(c.bounds.height())
                         .arg(c.radius)
                         .arg(c.blur)
                         .arg(c.ratio)
                         .toStdString());
        const QSize canvas(qCeil(c.bounds.right() + 3 * c.blur + 20), qCeil(c.bounds.bottom() + 3 * c.blur + 20));
        const QImage whole = drawn(canvas, c.ratio, [&](QPainter& p) {
            p.setOpacity(c.opacity);
            paintBlurredShape(p, c.bounds, c.colour, c.blur, QString(), [&](QPainter& q, const QRectF& r) {
                q.fillPath(continuousRoundedRect(r, c.radius), Qt::black);
            });
        });
        ASSERT_GT(qAlpha(whole.pixel(whole.width() / 2, whole.height() / 2)), 0);
        // Twice: made, then kept.
        for (int pass = 0; pass < 2; ++pass) {
            const QImage pieces = drawn(canvas, c.ratio, [&](QPainter& p) {
                paintBlurredRoundedRect(p, c.bounds, c.radius, c.colour, c.blur);
            });
            EXPECT_EQ(largestDifference(whole, pieces), 0);
        }
    }
}

// What is kept for a wide shadow is the size of its corners, not of the shadow, also over many
// colours (a carousel's accents); forgetting by key drops only what the key names.
TEST(BlurredShapes, AWideShadowKeepsLittleWhateverItsColours) {
    const auto paintAt = [](const QRectF& bounds, const QColor& colour) {
        drawn(QSize(1400, 800), 1, [&](QPainter& p) { paintBlurredRoundedRect(p, bounds, 24, colour, 40); });
    };
    const qint64 before = keptShapeBytes();
    paintAt(QRectF(60, 60, 1200, 600), QColor(200, 40, 40, 90));
    const qint64 one = keptShapeBytes() - before;
    EXPECT_GT(one, 0);
    EXPECT_LT(one, 1300 * 700 * 4 / 4); // well under the whole blurred image
    paintAt(QRectF(60, 60, 1200, 600), QColor(200, 40, 40, 90));
    EXPECT_EQ(keptShapeBytes() - before, one);
    const qint64 kept = keptShapeBytes();
    drawn(QSize(300, 300), 1, [](QPainter& p) {
        paintBlurredShape(p, QRectF(40, 40, 200, 200), Qt::black, 20, QStringLiteral("forgetMe"),
                          [](QPainter& q, const QRectF& r) { q.fillRect(r, Qt::black); });
    });
    EXPECT_GT(keptShapeBytes(), kept);
    drawn(QSize(1400, 800), 1, [](QPainter& p) {
        paintBlurredRoundedRect(p, QRectF(60, 60, 1200, 600), 24, Qt::black, 40, QStringLiteral("forgetMe"));
    });
    EXPECT_GT(keptShapeBytes(), kept);
    forgetKeptShapes(QStringLiteral("forgetMe"));
    EXPECT_EQ(keptShapeBytes(), kept);

    for (int hue = 0; hue < 360; hue += 3) paintAt(QRectF(60, 60, 1200, 600), QColor::fromHsv(hue, 200, 200, 90));
    EXPECT_LE(keptShapeBytes() - before, 8 * 1024 * 1024);
}

// A glow fills only its circle, yet every pixel is the one a fill of the whole area with its gradient
// gives (within one step of 255: the toolkit's gradient rounds apart by where a run of pixels starts):
// wherever the centre is (inside, above the area, off its side), on whole or fractional points, through
// a moved painter, at each pixel ratio, with or without antialiasing.
TEST(BlurredShapes, AGlowIsTheWholeFillOfItsGradient) {
    struct GlowCase {
        QRectF area;
        QPointF center;
        double radius;
        qreal ratio;
        QPointF moved; // the painter's translation, as a page inside the window paints the window's glow
        bool antialiased;
    };
    const std::vector<GlowCase> cases = {
        {QRectF(0, 0, 1310, 940), QPointF(1021.8, 47), 820, 1, {}, false},
        {QRectF(56, 0, 1198, 940), QPointF(1021.8, 47), 820, 2, QPointF(-56, 0), true},
        {QRectF(0, 0, 900, 700), QPointF(900, -40), 300, 1, {}, true},
        {QRectF(10.5, 20.25, 300.5, 200.75), QPointF(500, 120), 260, 1, {}, true},
        {QRectF(0, 0, 640, 480), QPointF(320, 240), 900, 1.25, QPointF(-3, -7), false},
        {QRectF(0, 0, 400, 300), QPointF(-500, -500), 200, 1, {}, false}, // the circle misses the area
    };
    const QColor colour(40, 120, 255);
    for (const GlowCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("area %1,%2 %3x%4 ratio %5")
                         .arg(c.area.x())
                         .arg(c.area.y())
                         .arg(c.area.width())
                         .arg(c.area.height())
                         .arg(c.ratio)
                         .toStdString());
        const QSize canvas(qCeil(c.area.right() + 20), qCeil(c.area.bottom() + 20));
        const auto paintOn = [&](const std::function<void(QPainter&)>& glow) {
            return drawn(canvas, c.ratio, [&](QPainter& p) {
                p.fillRect(QRectF(QPointF(0, 0), QSizeF(canvas)), QColor(12, 13, 18));
                p.setRenderHint(QPainter::Antialiasing, c.antialiased);
                p.translate(-c.moved);
                glow(p);
            });
        };
        const QImage banded = paintOn([&](QPainter& p) { paintGlow(p, c.area, c.center, c.radius, colour, 0.42); });
        const QImage whole = paintOn([&](QPainter& p) {
            QColor from = colour;
            from.setAlphaF(0.42f);
            QColor to = colour;
            to.setAlphaF(0);
            QRadialGradient gradient(c.center, c.radius);
            gradient.setColorAt(0, from);
            gradient.setColorAt(1, to);
            p.fillRect(c.area, gradient);
        });
        EXPECT_LE(largestDifference(whole, banded), 1);
    }
}
