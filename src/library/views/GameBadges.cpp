/*
 * Draws the capsule badges: a console's platform badge, a disc badge, a console tag and the
 * "PLAYING" running badge. Each has a free size function and paint function, so a grid can draw
 * them straight into a tile, and each has a small fixed-size widget that uses the same pair. The
 * three text capsules share paintCapsule: a blurred shadow, a cached capsule filled with the
 * accent's gradient, and centred white text. The running badge's dot pulses through runningPulse,
 * driven by a looping animation the widget starts on its first show when motion is enabled.
 */
#include "library/views/GameBadges.h"

#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace quelm {

namespace {

// The shared look of the console capsules.
struct CapsuleLook {
    // Font size in points of the rounded font.
    double points;
    // Extra space between letters, in absolute points.
    double tracking;
    // Horizontal padding on each side of the text.
    double marginX;
    // Vertical padding above and below the text.
    double marginY;
    // Opacity of the black blurred shadow.
    double shadowOpacity;
};
// The platform and disc badges share this smaller look; console tags use the larger one with wider
// tracking and a lighter shadow.
constexpr CapsuleLook kPlatformLook{11, 0.3, 9, 4, 0.65};
constexpr CapsuleLook kTagLook{12, 0.5, 12, 5, 0.5};
constexpr double kCapsuleShadowRadius = 4;

QFont capsuleFont(const CapsuleLook& look) {
    QFont font = Fonts::rounded(look.points, QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, look.tracking);
    return font;
}

QSizeF capsuleSize(const CapsuleLook& look, const QString& text) {
    // A grid asks each of its tiles for its badge's size on every frame: the texts' sizes are kept by font
    // and text (per thread; bounded: emptied when full).
    thread_local QHash<QFont, QHash<QString, QSizeF>> textSizes;
    const QFont font = capsuleFont(look);
    // Bounded by clearing rather than eviction: more than 16 fonts empties everything, and more
    // than 1024 texts for one font empties that font's texts.
    if (textSizes.size() > 16) textSizes.clear();
    QHash<QString, QSizeF>& sizes = textSizes[font];
    auto it = sizes.constFind(text);
    if (it == sizes.constEnd()) {
        if (sizes.size() > 1024) sizes.clear();
        it = sizes.insert(text, preparedText(font, text).size);
    }
    // Padding is added and the result rounded up, e.g. a text 30.2 wide with marginX 9 gives 30.2
    // + 18 = 48.2, so 49.
    return {std::ceil(it->width() + 2 * look.marginX), std::ceil(it->height() + 2 * look.marginY)};
}

void paintCapsule(QPainter& painter, const QRectF& rect, const CapsuleLook& look, const QString& text,
                  const QColor& accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QString shape = QStringLiteral("capsule");
    // The shadow is the capsule shape moved one point down, filled black and blurred, at the
    // look's opacity.
    paintBlurredShape(painter, rect.translated(0, 1), QColor::fromRgbF(0, 0, 0, look.shadowOpacity),
                      kCapsuleShadowRadius, shape, [](QPainter& p, const QRectF& r) { fillCapsule(p, r, Qt::black); });
    // The key carries the accent's ARGB, so each colour gets its own cached image. The capsule is
    // filled black first, then with the accent fading to 80% opacity at the bottom, with a 70%
    // white line just inside its edge.
    paintCachedShape(painter, rect, QStringLiteral("consoleCapsule|") + accent.name(QColor::HexArgb),
                     [accent](QPainter& p, const QRectF& r) {
                         fillCapsule(p, r, Qt::black);
                         QLinearGradient gradient(r.topLeft(), r.bottomLeft());
                         QColor bottom = accent;
                         bottom.setAlphaF(0.8f);
                         gradient.setColorAt(0, accent);
                         gradient.setColorAt(1, bottom);
                         QPainterPath path;
                         path.addRoundedRect(r, r.height() / 2, r.height() / 2);
                         p.fillPath(path, gradient);
                         strokeCapsuleInside(p, r, QColor::fromRgbF(1, 1, 1, 0.7f), 1);
                     });
    drawPreparedText(painter, rect, Qt::AlignHCenter, capsuleFont(look), Qt::white, text);
    painter.restore();
}

QString platformText(const std::optional<Console>& console) {
    // With no console the badge reads "?" on the blue accent.
    return console ? console->shortName : QStringLiteral("?");
}

QColor platformAccent(const std::optional<Console>& console) {
    return console ? color(console->maker) : Palette::blue();
}

} // namespace

QSizeF platformBadgeSize(const std::optional<Console>& console) {
    return capsuleSize(kPlatformLook, platformText(console));
}

void paintPlatformBadge(QPainter& painter, const QRectF& rect, const std::optional<Console>& console) {
    paintCapsule(painter, rect, kPlatformLook, platformText(console), platformAccent(console));
}

QSizeF discBadgeSize(const QString& disc) { return capsuleSize(kPlatformLook, disc); }

void paintDiscBadge(QPainter& painter, const QRectF& rect, const QString& disc) {
    paintCapsule(painter, rect, kPlatformLook, disc, QColor(28, 28, 34));
}

// Size and painting both use the same upper-cased shown name, so the measured width matches the
// drawn text.
QSizeF consoleTagSize(const Console& console) { return capsuleSize(kTagLook, console.shownName().toUpper()); }

void paintConsoleTag(QPainter& painter, const QRectF& rect, const Console& console) {
    paintCapsule(painter, rect, kTagLook, console.shownName().toUpper(), color(console.maker));
}

PlatformBadge::PlatformBadge(std::optional<Console> console, QWidget* parent)
    : QWidget(parent),
      console_(std::move(console)) {
    setAccessibleRole(this, QAccessible::StaticText);
    // Screen readers get the full shown name rather than the short name on the badge; "?" when
    // there is no console.
    setAccessibleName(console_ ? console_->shownName() : platformText(console_));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PlatformBadge::sizeHint() const { return platformBadgeSize(console_).toSize(); }

void PlatformBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPlatformBadge(painter, rect(), console_);
}

ConsoleTag::ConsoleTag(const Console& console, QWidget* parent)
    : QWidget(parent),
      console_(console) {
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(console_.shownName());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ConsoleTag::sizeHint() const { return consoleTagSize(console_).toSize(); }

void ConsoleTag::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintConsoleTag(painter, rect(), console_);
}

// ---- The running badge ------------------------------------------------------------------------------

namespace {

struct RunningLook {
    double dot;
    double points;
    double spacing;
    double marginX;
    double height;
};
constexpr RunningLook kRunning{7, 11, 6, 9, 22};
constexpr RunningLook kRunningLarge{9, 14, 8, 12, 28};
constexpr double kRunningGlow = 8;

const RunningLook& runningLook(bool large) { return large ? kRunningLarge : kRunning; }

QFont runningFont(const RunningLook& look) {
    QFont font = Fonts::system(look.points, QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QString playingText() { return localized(QStringLiteral("PLAYING")); }

} // namespace

double runningPulse(double seconds) {
    // Zero, negative and NaN seconds all give 0, since NaN fails the comparison too.
    if (!(seconds > 0)) return 0;
    const double cycle = std::fmod(seconds, 2 * kRunningPulsePeriod);
    // A triangle wave over two periods P: at P, t = 1; at 1.5 P, t = 0.5; at 2 P the cycle wraps
    // to 0. The easing then smooths each turn.
    const double t = cycle <= kRunningPulsePeriod ? cycle / kRunningPulsePeriod : 2 - cycle / kRunningPulsePeriod;
    return QEasingCurve(QEasingCurve::InOutSine).valueForProgress(t);
}

QSizeF runningBadgeSize(bool large) {
    const RunningLook& look = runningLook(large);
    const PreparedText text = preparedText(runningFont(look), playingText());
    // The width adds both margins, the dot, the gap and the text, rounded up; the height is fixed
    // by the look.
    return {std::ceil(2 * look.marginX + look.dot + look.spacing + text.size.width()), look.height};
}

void paintRunningBadge(QPainter& painter, const QRectF& rect, double pulse, bool large) {
    const RunningLook& look = runningLook(large);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor glow = Palette::green();
    glow.setAlphaF(0.7f);
    paintBlurredShape(painter, rect, glow, kRunningGlow, QStringLiteral("capsule"),
                      [](QPainter& p, const QRectF& r) { fillCapsule(p, r, Qt::black); });
    paintCachedShape(painter, rect, QStringLiteral("runningCapsule"),
                     [](QPainter& p, const QRectF& r) { fillCapsule(p, r, Palette::green()); });
    // Pulse 0 gives a dot at 0.8 of its size and 0.55 opacity; pulse 1 gives 1.25 and full
    // opacity.
    const double scale = 0.8 + 0.45 * pulse;
    const double opacity = 0.55 + 0.45 * pulse;
    const double d = look.dot * scale;
    // The centre is fixed by the dot's nominal size, so the text does not move as the dot grows
    // and shrinks.
    const QPointF dotCenter(rect.left() + look.marginX + look.dot / 2, rect.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.75f * opacity));
    painter.drawEllipse(dotCenter, d / 2, d / 2);
    const double textLeft = rect.left() + look.marginX + look.dot + look.spacing;
    drawPreparedText(painter, QRectF(textLeft, rect.top(), rect.right() - textLeft, rect.height()), Qt::AlignLeft,
                     runningFont(look), QColor::fromRgbF(0, 0, 0, 0.85f), playingText());
    painter.restore();
}

RunningBadge::RunningBadge(bool large, QWidget* parent)
    : QWidget(parent),
      large_(large) {
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(playingText());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

RunningBadge::~RunningBadge() = default;

QSize RunningBadge::sizeHint() const { return runningBadgeSize(large_).toSize(); }

void RunningBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRunningBadge(painter, rect(), pulse_, large_);
}

void RunningBadge::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Without motion the dot stays at full pulse and no animation is made.
    if (!Motion::enabled()) {
        pulse_ = 1;
        return;
    }
    // A later show while an animation exists starts no second one.
    if (animation_) return;
    // One pulse one way, then the other, forever: 0.9 s each, eased in and out.
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    // One loop lasts one full up-and-down cycle, in milliseconds, and -1 repeats it forever.
    animation_->setDuration(int(2 * kRunningPulsePeriod * 1000));
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The value runs from 0 to 1 each loop, which maps to 0 to 2 P seconds, so the dot grows
        // and shrinks once per loop.
        pulse_ = runningPulse(v.toDouble() * 2 * kRunningPulsePeriod);
        update();
    });
    animation_->start();
}

void RunningBadge::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The animation is deleted later through the event loop, after this hide has been handled.
    if (animation_) animation_->deleteLater();
}

} // namespace quelm
