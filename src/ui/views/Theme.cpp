#include "ui/views/Theme.h"

#include "ui/views/Shadows.h"

#include "ui/Blur.h"

#include "ui/SymbolTable.h"

#include <QCache>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QStaticText>
#include <QSvgRenderer>
#include <QVariantAnimation>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quelm {

namespace {
QString systemFamily() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"Inter", "Noto Sans", "DejaVu Sans"}) {
            if (families.contains(QString::fromLatin1(name))) return QString::fromLatin1(name);
        }
        return QString();
    }();
    return family;
}

QFont makeFont(double points, QFont::Weight weight) {
    QFont font;
    const QString family = systemFamily();
    if (!family.isEmpty()) font.setFamily(family);
    font.setPixelSize(qMax(1, qRound(points)));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The pixel ratio of what the painter really draws on (a widget rendered into an image draws on the
// image, whatever the widget's screen).
qreal paintRatio(const QPainter& painter) {
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}
} // namespace

TextStyleMetrics textStyleMetrics(TextStyle style) {
    switch (style) {
    case TextStyle::title: return {22, QFont::Normal};
    case TextStyle::title2: return {17, QFont::Normal};
    case TextStyle::title3: return {15, QFont::Normal};
    case TextStyle::headline: return {13, QFont::Bold};
    case TextStyle::body: return {13, QFont::Normal};
    case TextStyle::callout: return {12, QFont::Normal};
    case TextStyle::subheadline: return {11, QFont::Normal};
    case TextStyle::footnote: return {10, QFont::Normal};
    case TextStyle::caption: return {10, QFont::Normal};
    case TextStyle::caption2: return {10, QFont::Normal};
    }
    return {13, QFont::Normal};
}

namespace Fonts {
QFont system(double points, QFont::Weight weight) { return makeFont(points, weight); }
QFont rounded(double points, QFont::Weight weight) {
    QFont font = makeFont(points, weight);
    font.setLetterSpacing(QFont::PercentageSpacing, 98);
    return font;
}
QFont style(TextStyle style, std::optional<QFont::Weight> weight) {
    const TextStyleMetrics metrics = textStyleMetrics(style);
    return system(metrics.points, weight.value_or(metrics.weight));
}
} // namespace Fonts

void drawSymbol(QPainter& painter, const QString& name, const QRectF& rect, double points, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QString family = iconFontFamily();
    const auto codepoint = symbolCodepoint(name);
    const auto cutOut = symbolCodepoint(name) ? cutOutSymbolCodepoint(name) : std::nullopt;
    if (!family.isEmpty() && cutOut) {
        // A disc of the colour with the inner mark cut out of it, so the background shows through.
        const double side = qMax(1.0, points);
        const qreal ratio = paintRatio(painter);
        QImage layer(QSize(qCeil(side * ratio), qCeil(side * ratio)), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing);
            lp.setPen(Qt::NoPen);
            lp.setBrush(color);
            lp.drawEllipse(QRectF(0, 0, side, side));
            lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            // The three lines of the Menu button, drawn by hand: the font's glyph runs together at the
            // small sizes the bars use.
            QPen pen(Qt::black, qMax(1.2, side * 0.09), Qt::SolidLine, Qt::RoundCap);
            lp.setPen(pen);
            const double half = side * 0.24;
            const double step = side * 0.19;
            const double cx = side / 2;
            const double cy = side / 2;
            for (int i = -1; i <= 1; ++i)
                lp.drawLine(QPointF(cx - half, cy + i * step), QPointF(cx + half, cy + i * step));
        }
        painter.drawImage(QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side), layer);
    } else if (family.isEmpty() || !codepoint) {
        const double d = qMax(2.0, points * 0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d));
    } else {
        QFont font(family);
        font.setPixelSize(qMax(1, qRound(points * 1.15)));
        font.setHintingPreference(QFont::PreferNoHinting);
        painter.setFont(font);
        painter.setPen(color);
        const char32_t cp = *codepoint;
        painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
    }
    painter.restore();
}

QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio) {
    const int side = qMax(1, qRound(points * 1.25));
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawSymbol(painter, name, QRectF(0, 0, side, side), points, color);
    return pixmap;
}

namespace {
QSvgRenderer* rendererFor(const QString& name) {
    // The renderers live as long as the process: the table is never destroyed, so that nothing it holds
    // is left unreachable when static objects are destroyed at exit.
    static auto* const renderers = new QHash<QString, QSvgRenderer*>();
    QHash<QString, QSvgRenderer*>& cache = *renderers;
    auto it = cache.find(name);
    if (it != cache.end()) return *it;
    const QString path = QStringLiteral(":/resources/%1.svg").arg(name);
    auto* renderer = QFile::exists(path) ? new QSvgRenderer(path) : nullptr;
    if (renderer && !renderer->isValid()) {
        delete renderer;
        renderer = nullptr;
    }
    cache.insert(name, renderer);
    return renderer;
}
} // namespace

QPixmap namedImage(const QString& name, const QSize& size, qreal devicePixelRatio) {
    QSvgRenderer* renderer = rendererFor(name);
    if (!renderer || size.isEmpty()) return {};
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawNamedImage(painter, name, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QSizeF namedImageSize(const QString& name) {
    QSvgRenderer* renderer = rendererFor(name);
    return renderer ? QSizeF(renderer->defaultSize()) : QSizeF();
}

void drawNamedImage(QPainter& painter, const QString& name, const QRectF& rect) {
    QSvgRenderer* renderer = rendererFor(name);
    if (!renderer) return;
    QSizeF natural = renderer->defaultSize();
    if (natural.isEmpty()) natural = rect.size();
    natural.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center().x() - natural.width() / 2, rect.center().y() - natural.height() / 2,
                        natural.width(), natural.height());
    renderer->render(&painter, target);
}

void drawNamedImageFilling(QPainter& painter, const QString& name, const QRectF& rect) {
    QSvgRenderer* renderer = rendererFor(name);
    if (!renderer) return;
    QSizeF natural = renderer->defaultSize();
    if (natural.isEmpty()) natural = rect.size();
    natural.scale(rect.size(), Qt::KeepAspectRatioByExpanding);
    renderer->render(&painter, QRectF(rect.center().x() - natural.width() / 2, rect.center().y() - natural.height() / 2,
                                      natural.width(), natural.height()));
}

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& fill) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double r = qMin(rect.width(), rect.height()) / 2;
    painter.drawRoundedRect(rect, r, r);
    painter.restore();
}

void strokeCapsuleInside(QPainter& painter, const QRectF& rect, const QColor& stroke, double width) {
    if (stroke.alpha() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(stroke, width));
    painter.setBrush(Qt::NoBrush);
    const double r = qMin(inner.width(), inner.height()) / 2;
    painter.drawRoundedRect(inner, r, r);
    painter.restore();
}

namespace {
double radians(double degrees) { return degrees * M_PI / 180.0; }
} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const QRectF r = rect.normalized();
    if (r.isEmpty()) return path;
    const double limit = std::min(r.width(), r.height()) / 2;
    const double radiusUsed = std::clamp(radius, 0.0, limit);
    if (radiusUsed <= 0) {
        path.addRect(r);
        return path;
    }
    // Each corner: a cubic easing out of the edge, a circular arc, and a cubic easing into the next
    // edge, together `reach` long on each side. Where the corners would meet, the easing shrinks
    // until the shape is a plain capsule.
    double smoothing = 0.6;
    double reach = (1 + smoothing) * radiusUsed;
    if (reach > limit) {
        smoothing = std::max(0.0, limit / radiusUsed - 1);
        reach = limit;
    }
    // Without easing left (a capsule, or corners that meet) the corners are plain quarter circles; the
    // easing's construction below has no direction to take then.
    if (smoothing < 1e-6) {
        path.addRoundedRect(r, radiusUsed, radiusUsed);
        return path;
    }
    const double arcDegrees = 90 * (1 - smoothing);
    const double arcSide = std::sin(radians(arcDegrees / 2)) * radiusUsed * std::sqrt(2.0);
    const double alpha = (90 - arcDegrees) / 2;
    const double tangentLength = radiusUsed * std::tan(radians(alpha / 2));
    const double beta = 45 * smoothing;
    const double c = tangentLength * std::cos(radians(beta));
    const double d = c * std::tan(radians(beta));
    const double b = (reach - arcSide - c - d) / 3;
    const double a = 2 * b;
    const double handle = 4.0 / 3.0 * std::tan(radians(arcDegrees / 4)) * radiusUsed;
    // The arc's directions where it starts and ends: `beta` off each edge (along the edges themselves
    // when the easing has shrunk away and the corner is a plain quarter circle).
    const QPointF tangentIn(std::cos(radians(beta)), std::sin(radians(beta)));
    const QPointF tangentOut(tangentIn.y(), tangentIn.x());

    // One corner, starting where the straight edge ends: `u` runs along the edge coming in, `v` along
    // the edge going out.
    const auto corner = [&](QPointF start, QPointF u, QPointF v) {
        const auto at = [&](QPointF origin, double du, double dv) { return origin + u * du + v * dv; };
        const auto dir = [&](QPointF t) { return u * t.x() + v * t.y(); };
        const QPointF arcStart = at(start, a + b + c, d);
        path.cubicTo(at(start, a, 0), at(start, a + b, 0), arcStart);
        const QPointF arcEnd = at(arcStart, arcSide, arcSide);
        if (arcSide > 0) path.cubicTo(arcStart + dir(tangentIn) * handle, arcEnd - dir(tangentOut) * handle, arcEnd);
        path.cubicTo(at(arcEnd, d, c), at(arcEnd, d, b + c), at(arcEnd, d, a + b + c));
    };
    const double left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    path.moveTo(left + reach, top);
    path.lineTo(right - reach, top);
    corner({right - reach, top}, {1, 0}, {0, 1});
    path.lineTo(right, bottom - reach);
    corner({right, bottom - reach}, {0, 1}, {-1, 0});
    path.lineTo(left + reach, bottom);
    corner({left + reach, bottom}, {-1, 0}, {0, -1});
    path.lineTo(left, top + reach);
    corner({left, top + reach}, {0, -1}, {1, 0});
    path.closeSubpath();
    return path;
}

void strokeContinuousRoundedRectInside(QPainter& painter, const QRectF& rect, double radius, const QPen& pen) {
    const double inset = pen.widthF() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(
        continuousRoundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset)), pen);
    painter.restore();
}

namespace {

// `draw` paints the shape into `shapeRect` (points) of a clear image `pixels` big at `ratio`; the
// shape's alpha is blurred and tinted `color`.
QImage blurredTintInto(const QSize& pixels, const QRectF& shapeRect, double blurRadius, qreal ratio,
                       const QColor& color, const std::function<void(QPainter&, const QRectF&)>& draw) {
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, shapeRect);
    }
    const int w = pixels.width();
    const int h = pixels.height();
    std::vector<float> plane(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < w; ++x) plane[std::size_t(y) * w + x] = float(qAlpha(line[x])) / 255.0f;
    }
    blurPlane(plane, w, h, blurRadius / 2 * ratio);
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(ratio);
    const float r = color.redF(), g = color.greenF(), b = color.blueF(), a = color.alphaF();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float alpha = std::clamp(plane[std::size_t(y) * w + x], 0.0f, 1.0f) * a;
            line[x] =
                qRgba(qRound(r * alpha * 255), qRound(g * alpha * 255), qRound(b * alpha * 255), qRound(alpha * 255));
        }
    }
    return tinted;
}

QImage blurredTint(const QSizeF& size, double blurRadius, qreal ratio, const QColor& color,
                   const std::function<void(QPainter&, const QRectF&)>& draw) {
    const double reach = blurReach(blurRadius);
    const QSize pixels(qCeil((size.width() + 2 * reach) * ratio), qCeil((size.height() + 2 * reach) * ratio));
    return blurredTintInto(pixels, QRectF(QPointF(reach, reach), size), blurRadius, ratio, color, draw);
}

} // namespace

namespace {

// Shapes drawn once and kept as images, bounded by their size in bytes, least recently used out first.
struct ShapeCache {
    QMutex mutex;
    QCache<QString, QImage> images{64 * 1024 * 1024};
    // Blurred rounded rectangles in nine pieces: small, so a few megabytes hold many colours and sizes.
    QCache<QString, QImage> rounded{8 * 1024 * 1024};
};
ShapeCache& shapeCache() {
    static ShapeCache cache;
    return cache;
}

QString shapeKey(const QString& key, const QSizeF& size, qreal ratio) {
    return QStringLiteral("%1|%2x%3|%4").arg(key).arg(size.width()).arg(size.height()).arg(ratio);
}

// The cached image under `fullKey`, made by `make` on a miss.
QImage cachedImage(const QString& fullKey, const std::function<QImage()>& make) {
    ShapeCache& cache = shapeCache();
    {
        QMutexLocker lock(&cache.mutex);
        if (const QImage* cached = cache.images.object(fullKey)) return *cached;
    }
    QImage image = make();
    QMutexLocker lock(&cache.mutex);
    const qsizetype cost = std::min<qsizetype>(image.sizeInBytes(), cache.images.maxCost());
    cache.images.insert(fullKey, new QImage(image), cost);
    return image;
}

// Images are drawn at whole device pixels so they stay sharp.
QPointF snapped(const QPointF& point, qreal ratio) {
    return QPointF(std::round(point.x() * ratio) / ratio, std::round(point.y() * ratio) / ratio);
}

} // namespace

qint64 keptShapeBytes() {
    ShapeCache& cache = shapeCache();
    QMutexLocker lock(&cache.mutex);
    return cache.images.totalCost() + cache.rounded.totalCost();
}

void forgetKeptShapes(const QString& keyPrefix) {
    ShapeCache& cache = shapeCache();
    QMutexLocker lock(&cache.mutex);
    for (const QString& key : cache.images.keys()) {
        if (key.startsWith(keyPrefix)) cache.images.remove(key);
    }
    for (const QString& key : cache.rounded.keys()) {
        if (key.startsWith(keyPrefix)) cache.rounded.remove(key);
    }
}

void paintCachedShape(QPainter& painter, const QRectF& rect, const QString& key,
                      const std::function<void(QPainter&, const QRectF&)>& draw) {
    if (rect.isEmpty()) return;
    const qreal ratio = paintRatio(painter);
    const QImage image = cachedImage(shapeKey(key, rect.size(), ratio), [&] {
        QImage shape(QSize(qCeil(rect.width() * ratio), qCeil(rect.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        shape.setDevicePixelRatio(ratio);
        shape.fill(Qt::transparent);
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, QRectF(QPointF(0, 0), rect.size()));
        return shape;
    });
    painter.drawImage(snapped(rect.topLeft(), ratio), image);
}

void paintBlurredShape(QPainter& painter, const QRectF& bounds, const QColor& color, double blurRadius,
                       const QString& key, const std::function<void(QPainter&, const QRectF&)>& draw) {
    if (bounds.isEmpty() || color.alpha() == 0) return;
    const qreal ratio = paintRatio(painter);
    QImage image;
    if (key.isEmpty()) {
        image = blurredTint(bounds.size(), blurRadius, ratio, color, draw);
    } else {
        const QString fullKey = shapeKey(
            QStringLiteral("%1|blur %2|%3").arg(key).arg(blurRadius).arg(color.rgba(), 8, 16), bounds.size(), ratio);
        image = cachedImage(fullKey, [&] { return blurredTint(bounds.size(), blurRadius, ratio, color, draw); });
    }
    const double reach = blurReach(blurRadius);
    painter.drawImage(snapped(bounds.topLeft() - QPointF(reach, reach), ratio), image);
}

void paintBlurredRoundedRect(QPainter& painter, const QRectF& bounds, double radius, const QColor& color,
                             double blurRadius, const QString& keyPrefix) {
    if (bounds.isEmpty() || color.alpha() == 0) return;
    const auto shape = [radius](QPainter& q, const QRectF& r) {
        q.fillPath(continuousRoundedRect(r, radius), Qt::black);
    };
    const qreal ratio = paintRatio(painter);
    const double reach = blurReach(blurRadius);
    const QSize pixels(qCeil((bounds.width() + 2 * reach) * ratio), qCeil((bounds.height() + 2 * reach) * ratio));
    // Past the corners' easing (or half the short side, for a capsule), the shape's edges are straight,
    // and past the blur's reach from there the blurred edges no longer change along their length: one
    // pixel there stands for the whole run. `band` is that pixel's distance from the image's edges.
    const double corner = std::min(1.6 * std::max(0.0, radius), std::min(bounds.width(), bounds.height()) / 2);
    const int band = qCeil((reach + corner) * ratio) + 2 + blurSupport(blurRadius / 2 * ratio);
    const int dropX = std::max(0, pixels.width() - (2 * band + 1));
    const int dropY = std::max(0, pixels.height() - (2 * band + 1));
    const QPointF origin = snapped(bounds.topLeft() - QPointF(reach, reach), ratio);
    if ((dropX == 0 && dropY == 0) || painter.transform().type() > QTransform::TxTranslate) {
        const QString key = keyPrefix + QStringLiteral("rrect %1").arg(radius);
        paintBlurredShape(painter, bounds, color, blurRadius, key, shape);
        return;
    }
    const QSize small(pixels.width() - dropX, pixels.height() - dropY);
    const QSizeF shapeSize(bounds.width() - dropX / ratio, bounds.height() - dropY / ratio);
    const QString key = keyPrefix + QStringLiteral("rrect|%1|%2|%3|%4x%5|%6x%7|%8")
                                        .arg(radius)
                                        .arg(blurRadius)
                                        .arg(ratio)
                                        .arg(small.width())
                                        .arg(small.height())
                                        .arg(shapeSize.width() * ratio, 0, 'g', 12)
                                        .arg(shapeSize.height() * ratio, 0, 'g', 12)
                                        .arg(color.rgba(), 8, 16);
    QImage image;
    ShapeCache& cache = shapeCache();
    {
        QMutexLocker lock(&cache.mutex);
        if (const QImage* kept = cache.rounded.object(key)) image = *kept;
    }
    if (image.isNull()) {
        image = blurredTintInto(small, QRectF(QPointF(reach, reach), shapeSize), blurRadius, ratio, color, shape);
        QMutexLocker lock(&cache.mutex);
        const qsizetype cost = std::min<qsizetype>(image.sizeInBytes(), cache.rounded.maxCost());
        cache.rounded.insert(key, new QImage(image), cost);
    }
    // Columns (and rows) of the small image and where they go: the band pixel is stretched over what
    // was dropped.
    struct Span {
        int from, length, to, toLength;
    };
    const auto spans = [band](int drop, int length) {
        if (drop == 0) return QList<Span>{{0, length, 0, length}};
        return QList<Span>{{0, band, 0, band},
                           {band, 1, band, drop + 1},
                           {band + 1, length - band - 1, band + 1 + drop, length - band - 1}};
    };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Span& column : spans(dropX, small.width())) {
        for (const Span& row : spans(dropY, small.height())) {
            const QRectF target(origin.x() + column.to / ratio, origin.y() + row.to / ratio, column.toLength / ratio,
                                row.toLength / ratio);
            painter.drawImage(target, image, QRectF(column.from, row.from, column.length, row.length));
        }
    }
    painter.restore();
}

// ---- Prepared text ----

namespace {
struct TextCache {
    QMutex mutex;
    QCache<QString, PreparedText> texts{4096};
};
TextCache& textCache() {
    static TextCache cache;
    return cache;
}
} // namespace

PreparedText preparedText(const QFont& font, const QString& text) {
    const QString key = font.key() + QLatin1Char('|') + text;
    TextCache& cache = textCache();
    {
        QMutexLocker lock(&cache.mutex);
        if (const PreparedText* found = cache.texts.object(key)) return *found;
    }
    PreparedText prepared;
    prepared.text.setText(text);
    prepared.text.setTextFormat(Qt::PlainText);
    prepared.text.setPerformanceHint(QStaticText::AggressiveCaching);
    prepared.text.prepare(QTransform(), font);
    const QFontMetricsF metrics(font);
    prepared.size = QSizeF(metrics.horizontalAdvance(text), metrics.height());
    QMutexLocker lock(&cache.mutex);
    cache.texts.insert(key, new PreparedText(prepared));
    return prepared;
}

void drawPreparedText(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QFont& font,
                      const QColor& color, const QString& text) {
    if (!text.isEmpty()) drawPreparedText(painter, rect, alignment, font, color, preparedText(font, text));
}

void drawPreparedText(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QFont& font,
                      const QColor& color, const PreparedText& prepared) {
    if (prepared.text.text().isEmpty()) return;
    double x = rect.left();
    if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - prepared.size.width() / 2;
    else if (alignment & Qt::AlignRight)
        x = rect.right() - prepared.size.width();
    const double y = rect.center().y() - prepared.size.height() / 2;
    painter.setFont(font);
    painter.setPen(color);
    painter.drawStaticText(QPointF(x, y), prepared.text);
}

void paintGlow(QPainter& painter, const QRectF& area, const QPointF& center, double radius, const QColor& color,
               double opacity) {
    QColor from = color;
    from.setAlphaF(float(color.alphaF() * opacity));
    QColor to = color;
    to.setAlphaF(0);
    QRadialGradient gradient(center, radius);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    const QBrush brush(gradient);
    // Past the radius the gradient is clear. Where whole points are whole pixels, only the circle is
    // filled, in bands of rows as wide as the circle is there, each band's edges on whole pixels so the
    // bands meet without a seam. Bands this short are also filled on this thread: the toolkit splits a
    // taller fill over its threads and waits for them, which a busy machine makes dear, and a scrolling
    // page paints a window's rows of glow each frame.
    const QTransform device = painter.deviceTransform();
    const bool wholePixels = device.type() <= QTransform::TxScale && device.m11() == device.m22() &&
                             device.m11() == std::round(device.m11()) && device.dx() == std::round(device.dx()) &&
                             device.dy() == std::round(device.dy());
    if (!wholePixels) {
        painter.fillRect(area, brush);
        return;
    }
    const QRect whole = area.toAlignedRect();
    const QRect circle = QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius).toAlignedRect();
    const QRect box = whole & circle;
    constexpr int kBand = 32;
    for (int top = box.top(); top <= box.bottom(); top += kBand) {
        const int bottom = std::min(box.bottom() + 1, top + kBand);
        // The band's widest row is the one nearest the centre's.
        const double dy = std::clamp(center.y(), double(top), double(bottom)) - center.y();
        const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        const int left = std::max(box.left(), int(std::floor(center.x() - half)));
        const int right = std::min(box.right() + 1, int(std::ceil(center.x() + half)));
        if (right > left) painter.fillRect(area.intersected(QRectF(left, top, right - left, bottom - top)), brush);
    }
}

namespace Motion {
namespace {

// Qt cannot draw a widget's graphics effect while it draws another effect's source: the inner one
// finds its paint device taken ("A paint device can only be painted by one painter at a time") and the
// faded widget's picture is made without it. So the effects inside a fading widget (a glow, another
// fade) are off until the fade ends. Answers the ones it turned off.
QList<QPointer<QGraphicsEffect>> suspendEffectsInside(QWidget* widget) {
    QList<QPointer<QGraphicsEffect>> suspended;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        QGraphicsEffect* effect = child->graphicsEffect();
        if (!effect || !effect->isEnabled()) continue;
        effect->setEnabled(false);
        suspended.append(effect);
    }
    return suspended;
}

void resumeEffects(const QList<QPointer<QGraphicsEffect>>& effects) {
    for (const QPointer<QGraphicsEffect>& effect : effects)
        if (effect) effect->setEnabled(true);
}

} // namespace

void fadeIn(QWidget* widget, double seconds, const QEasingCurve& curve) {
    if (!widget) return;
    if (!enabled() || seconds <= 0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    // Back once the fade's effect goes: at its end, or when another fade or the widget's end takes it.
    QObject::connect(effect, &QObject::destroyed,
                     [suspended = suspendEffectsInside(widget)] { resumeEffects(suspended); });
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(int(seconds * 1000));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(curve);
    QPointer<QWidget> guard(widget);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [guard] {
        if (guard) guard->setGraphicsEffect(nullptr); // drawn plainly again once in
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void fadeOutAndDelete(QWidget* widget, double seconds, const QEasingCurve& curve) {
    if (!widget) return;
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!enabled() || seconds <= 0) {
        widget->hide();
        widget->deleteLater();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1);
    widget->setGraphicsEffect(effect);
    suspendEffectsInside(widget); // gone with the widget
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(int(seconds * 1000));
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, &QWidget::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

Curve spring(double response, double damping) {
    const double duration = springDuration(response, damping);
    const double omega = 2 * M_PI / response;
    const double decay = damping * omega;
    const double swing = omega * std::sqrt(1 - damping * damping);
    return [=](double progress) {
        const double t = std::clamp(progress, 0.0, 1.0) * duration;
        if (progress >= 1) return 1.0;
        return 1 - std::exp(-decay * t) * (std::cos(swing * t) + decay / swing * std::sin(swing * t));
    };
}

double springDuration(double response, double damping) {
    // The envelope e^(-damping * omega * t) falls under 0.001 (ln 1000 = 6.9).
    return 6.9 / (damping * 2 * M_PI / response);
}

void animate(QObject* owner, double seconds, const Curve& curve, std::function<void(double)> apply) {
    if (!enabled() || seconds <= 0) {
        apply(1.0);
        return;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(int(seconds * 1000));
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [curve, apply](const QVariant& v) { apply(curve ? curve(v.toDouble()) : v.toDouble()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void animate(QObject* owner, double seconds, const QEasingCurve& curve, std::function<void(double)> apply) {
    animate(owner, seconds, Curve([curve](double progress) { return curve.valueForProgress(progress); }),
            std::move(apply));
}
} // namespace Motion

} // namespace quelm
