#include "ui/views/Theme.h"

#include "ui/SymbolTable.h"

#include <QFile>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QWidget>
#include <QtMath>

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

bool motionOn = true;
} // namespace

namespace Fonts {
QFont system(double points, QFont::Weight weight) { return makeFont(points, weight); }
QFont rounded(double points, QFont::Weight weight) {
    QFont font = makeFont(points, weight);
    font.setLetterSpacing(QFont::PercentageSpacing, 98);
    return font;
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
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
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
    static QHash<QString, QSvgRenderer*> cache;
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

void paintGlow(QPainter& painter, const QRectF& area, const QPointF& center, double radius, const QColor& color,
               double opacity) {
    QColor from = color;
    from.setAlphaF(float(color.alphaF() * opacity));
    QColor to = color;
    to.setAlphaF(0);
    QRadialGradient gradient(center, radius);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(area, gradient);
}

namespace Motion {
bool enabled() { return motionOn; }
void setEnabled(bool on) { motionOn = on; }

void fadeIn(QWidget* widget, double seconds, const QEasingCurve& curve) {
    if (!widget) return;
    if (!motionOn || seconds <= 0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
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
    if (!motionOn || seconds <= 0) {
        widget->hide();
        widget->deleteLater();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(int(seconds * 1000));
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, &QWidget::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
} // namespace Motion

} // namespace quelm
