#include "media/CoverBackdrops.h"

#include "platform/Background.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace quelm {

namespace {

// Backdrops kept, counted in megabytes of pixels: six at 1920 x 1080 (the one shown, the one fading
// out and a few to step back to), and never fewer than three whatever the screen's size.
constexpr int kCacheMegabytes = 50;
constexpr int kFewestKept = 3;
// The blur runs on a copy this many times smaller than the screen, then is scaled up (smoothly).
constexpr int kCoverBackdropsWorkScale = 8;
// The accent's glow: from the top-trailing corner, radius 900 points, 35 % at its centre.
constexpr double kGlowRadius = 900;
constexpr double kGlowOpacity = 0.35;

// A radial glow of `color` at `opacity` fading to clear at `radius` around `center`.
void paintGlow(QPainter& painter, const QRectF& area, const QPointF& center, double radius, const QColor& color,
               double opacity) {
    QColor from = color;
    from.setAlphaF(float(opacity));
    QColor to = color;
    to.setAlphaF(0);
    QRadialGradient gradient(center, radius);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(area, gradient);
}

// One pass of a box blur of `radius` pixels along rows (horizontal) or columns, edges clamped.
void boxBlur(std::vector<float>& data, int w, int h, int radius, bool horizontal) {
    if (radius <= 0) return;
    const int outer = horizontal ? h : w;
    const int inner = horizontal ? w : h;
    std::vector<float> line(size_t(inner) * 4);
    const float scale = 1.0f / float(2 * radius + 1);
    for (int o = 0; o < outer; ++o) {
        auto at = [&](int i) -> float* {
            const int x = horizontal ? i : o;
            const int y = horizontal ? o : i;
            return &data[(size_t(y) * size_t(w) + size_t(x)) * 4];
        };
        float sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            const float* p = at(std::clamp(i, 0, inner - 1));
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
        for (int i = 0; i < inner; ++i) {
            for (int c = 0; c < 4; ++c) line[size_t(i) * 4 + size_t(c)] = sum[c] * scale;
            const float* add = at(std::min(i + radius + 1, inner - 1));
            const float* sub = at(std::max(i - radius, 0));
            for (int c = 0; c < 4; ++c) sum[c] += add[c] - sub[c];
        }
        for (int i = 0; i < inner; ++i) {
            float* p = at(i);
            for (int c = 0; c < 4; ++c) p[c] = line[size_t(i) * 4 + size_t(c)];
        }
    }
}

} // namespace

CoverBackdrops::CoverBackdrops(QObject* parent)
    : QObject(parent),
      pictures_([](const QImage& cover, const QSize& size,
                   quint64 accent) { return make(cover, size, QColor::fromRgba(QRgb(accent))); },
                {.megabytes = kCacheMegabytes, .fewestKept = kFewestKept}) {
    connect(&pictures_, &CoverPictures::ready, this, &CoverBackdrops::ready);
}

CoverBackdrops::~CoverBackdrops() = default;

std::optional<QImage> CoverBackdrops::backdrop(const QUuid& game, const QSize& size, const QImage& cover,
                                               const QColor& accent) {
    if (size.isEmpty()) return std::nullopt;
    return pictures_.picture(game, cover, size, accent.rgb());
}

namespace {

// Without a cover the layers come down to near-black with the accent over it, at the glow's opacity
// where the shade lets it through: alpha(x, y) = glow(r) x (1 - shade(y)). That share is the same for
// every accent, so it is worked out once per size (16 bits per pixel, the glow's square only) and each
// accent's backdrop is a fill and one pass over the square.
struct GlowShare {
    QRect square;
    std::vector<quint16> share;
};

const GlowShare& glowShare(const QSize& size) {
    static QSize madeFor;
    static GlowShare made;
    if (madeFor == size) return made;
    const double w = size.width(), h = size.height();
    made.square = QRect(QPoint(0, 0), size)
                      .intersected(QRect(int(std::floor(w - kGlowRadius)), 0, int(std::ceil(kGlowRadius)) + 1,
                                         int(std::ceil(kGlowRadius)) + 1));
    made.share.assign(size_t(made.square.width()) * size_t(made.square.height()), 0);
    for (int y = 0; y < made.square.height(); ++y) {
        const double py = made.square.top() + y + 0.5;
        const double shade = 0.15 + 0.75 * std::clamp(py / h, 0.0, 1.0);
        for (int x = 0; x < made.square.width(); ++x) {
            const double dx = w - (made.square.left() + x + 0.5);
            const double glow = kGlowOpacity * std::max(0.0, 1.0 - std::sqrt(dx * dx + py * py) / kGlowRadius);
            made.share[size_t(y) * size_t(made.square.width()) + size_t(x)] =
                quint16(std::lround(glow * (1 - shade) * 65535));
        }
    }
    madeFor = size;
    return made;
}

} // namespace

QImage CoverBackdrops::plain(const QSize& size, const QColor& accent) {
    if (size.isEmpty()) return {};
    const CoverPictures::Key key{QUuid(), size, 0, accent.rgb()};
    if (std::optional<QImage> image = pictures_.kept(key)) return *image;
    const QRgb base = Palette::nearBlack().rgb();
    // Another accent's backdrop about to be dropped differs only in the glow's square.
    // Otherwise fresh memory handed back when it is dropped.
    QImage image = pictures_.takeNextDropped(size, [](const CoverPictures::Key& dropped) {
        return dropped.game.isNull() && dropped.coverKey == 0; // another plain backdrop
    });
    if (image.isNull()) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(base);
    }
    const GlowShare& glow = glowShare(size);
    const QRgb tint = accent.rgb();
    const int from[3] = {qRed(base), qGreen(base), qBlue(base)};
    const int span[3] = {qRed(tint) - from[0], qGreen(tint) - from[1], qBlue(tint) - from[2]};
    for (int y = 0; y < glow.square.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(glow.square.top() + y)) + glow.square.left();
        const quint16* share = glow.share.data() + size_t(y) * size_t(glow.square.width());
        for (int x = 0; x < glow.square.width(); ++x) {
            const int a = share[x];
            row[x] = qRgb(from[0] + ((span[0] * a + 32768) >> 16), from[1] + ((span[1] * a + 32768) >> 16),
                          from[2] + ((span[2] * a + 32768) >> 16));
        }
    }
    pictures_.keep(key, image);
    return image;
}

QImage CoverBackdrops::make(const QImage& cover, const QSize& size, const QColor& accent) {
    if (size.isEmpty()) return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    paintLayers(out, cover, accent);
    return out;
}

void CoverBackdrops::paintLayers(QImage& out, const QImage& cover, const QColor& accent) {
    const QSize size = out.size();
    out.fill(Palette::nearBlack());
    QPainter p(&out);
    if (!cover.isNull()) {
        p.setOpacity(0.5);
        // The small blurred copy scaled up as it is drawn: no screen-sized copy of it is made.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(), size),
                    blurredSmall(cover, size, kBlurRadius, kSaturation, kCoverBackdropsWorkScale));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setOpacity(1);
    }
    const QRectF area(QPointF(0, 0), QSizeF(size));
    // The glow is clear beyond its radius: only the square around it is filled.
    const QRectF glowSquare(area.topRight() - QPointF(kGlowRadius, kGlowRadius),
                            QSizeF(2 * kGlowRadius, 2 * kGlowRadius));
    paintGlow(p, area.intersected(glowSquare), area.topRight(), kGlowRadius, accent, kGlowOpacity);
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    QColor top = Palette::nearBlack(), bottom = Palette::nearBlack();
    top.setAlphaF(0.15f);
    bottom.setAlphaF(0.9f);
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.fillRect(area, shade);
    p.end();
}

QImage CoverBackdrops::blurredCover(const QImage& cover, const QSize& size, double radius, double saturation,
                                    int workScale) {
    return blurredSmall(cover, size, radius, saturation, workScale)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage CoverBackdrops::blurredSmall(const QImage& cover, const QSize& size, double radius, double saturation,
                                    int workScale) {
    const int kCoverBackdropsWorkScale = std::max(1, workScale);
    // Fill a small copy of the screen with the cover, aspect kept, the overflow cut.
    const QSize small(std::max(1, size.width() / kCoverBackdropsWorkScale),
                      std::max(1, size.height() / kCoverBackdropsWorkScale));
    QImage work(small, QImage::Format_ARGB32_Premultiplied);
    work.fill(Qt::transparent);
    {
        QPainter p(&work);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fill = QSizeF(cover.size()).scaled(QSizeF(small), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((small.width() - fill.width()) / 2, (small.height() - fill.height()) / 2, fill.width(),
                           fill.height()),
                    cover);
    }
    // A Gaussian of the blur radius, approximated by three box passes each way.
    const int w = small.width(), h = small.height();
    std::vector<float> data(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            float* p = &data[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = float(qRed(row[x]));
            p[1] = float(qGreen(row[x]));
            p[2] = float(qBlue(row[x]));
            p[3] = float(qAlpha(row[x]));
        }
    }
    const double sigma = radius / 2.0 / kCoverBackdropsWorkScale;
    const int box = std::max(1, int(std::lround(std::sqrt(4.0 * sigma * sigma + 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(data, w, h, box, true);
        boxBlur(data, w, h, box, false);
    }
    // Saturation: away from the pixel's luminance.
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(work.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float* p = &data[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const float a = p[3];
            const float luma = 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
            auto channel = [&](float v) {
                const float s = luma + float(saturation) * (v - luma);
                return int(std::clamp(s, 0.0f, a));
            };
            row[x] = qRgba(channel(p[0]), channel(p[1]), channel(p[2]), int(std::clamp(a, 0.0f, 255.0f)));
        }
    }
    return work;
}

} // namespace quelm
