/*
 * Paints and drives two top-bar buttons. SettingsButton draws a gear in a circle whose fill
 * brightens and whose gear turns as hoverProgress_ goes from 0 to 1. Enter and leave events
 * animate that value with a QVariantAnimation, or set it at once when Motion is disabled. A click
 * asks AppState to open the section gearSection returns. A yellow warning badge is drawn whenever
 * hasUnreadNotices is true at paint time. SocialPill is a gold capsule tab laid out from the same
 * constants in sizeHint and paintEvent; its glow lives in an Underlay that reaches past the pill
 * and is updated on hover and selection changes.
 */
#include "settings/views/SettingsButton.h"

#include "feedback/Notices.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "settings/SettingsSections.h"
#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace quelm {

namespace {
QString socialTitle() { return localized(QStringLiteral("Social")); }
QFont socialFont() { return Fonts::system(14, QFont::Bold); }
// Widths of the people symbol, the heart and the gaps. sizeHint and paintEvent both add these up,
// so changing one changes the pill's width and its drawing together.
constexpr double kPeople = 12;
constexpr double kHeart = 11;
constexpr double kSpacing = 8;
constexpr double kPadding = 14;
} // namespace

SettingsButton::SettingsButton(AppState* appState, QWidget* parent)
    : HoverButton(parent) {
    setObjectName(QStringLiteral("SettingsButton"));
    setAccessibleRole(this, QAccessible::Button);
    // Room for the badge: 4 points right of the circle and 3 above it, the circle centred vertically.
    setFixedSize(kCircle + 4, kCircle + 6);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(localized(QStringLiteral("Settings")));
    setAccessibleName(toolTip());
    // The guarded pointer makes a click after the AppState is destroyed do nothing.
    QPointer<AppState> state = appState;
    connect(this, &QAbstractButton::clicked, this, [state] {
        if (state) state->setSettings(gearSection());
    });
    // Repainting on settingsChanged makes paintEvent read the badge state again.
    if (appState) connect(appState, &AppState::settingsChanged, this, qOverload<>(&QWidget::update));
}

// The circle is offset 3 down to leave room for the badge above it.
QRectF SettingsButton::circleRect() const { return {0, 3, double(kCircle), double(kCircle)}; }

bool SettingsButton::badgeShown() const { return hasUnreadNotices(); }

void SettingsButton::enterEvent(QEnterEvent* event) {
    HoverButton::enterEvent(event);
    animateHover(true);
}

void SettingsButton::leaveEvent(QEvent* event) {
    HoverButton::leaveEvent(event);
    animateHover(false);
}

void SettingsButton::animateHover(bool on) {
    const double target = on ? 1.0 : 0.0;
    // The running animation is stopped, and was started with DeleteWhenStopped, so its
    // valueChanged no longer moves hoverProgress_ once the new one takes over.
    if (animation_) animation_->stop();
    // Without motion the gear jumps straight to its end state, with no animation object made.
    if (!Motion::enabled()) {
        hoverProgress_ = target;
        update();
        return;
    }
    animation_ = new QVariantAnimation(this);
    // Starting from the current value lets a reversal continue from where it stands. For example,
    // leaving at 0.6 runs 0.6 to 0 over the full 250 ms.
    animation_->setStartValue(hoverProgress_);
    animation_->setEndValue(target);
    animation_->setDuration(250);
    animation_->setEasingCurve(Motion::easeOut());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hoverProgress_ = v.toDouble();
        update();
    });
    animation_->start(QAbstractAnimation::DeleteWhenStopped);
}

void SettingsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect();
    p.setPen(Qt::NoPen);
    // The fill alpha goes from 0.07 at rest to 0.14 at full hover.
    p.setBrush(QColor::fromRgbF(1, 1, 1, float(0.07 + 0.07 * hoverProgress_)));
    p.drawEllipse(circle);
    p.save();
    // Translating to the centre and drawing the symbol in a rect centred on the origin makes the
    // rotation turn the gear about its middle, reaching 45 degrees at progress 1.
    p.translate(circle.center());
    p.rotate(45.0 * hoverProgress_);
    drawSymbol(p, QStringLiteral("gearshape.fill"),
               QRectF(-circle.width() / 2, -circle.height() / 2, circle.width(), circle.height()), 16,
               Palette::nearWhite());
    // Restoring before the ring and badge keeps them unrotated.
    p.restore();
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::blue(), 2));
        // The 1-point inset keeps the 2-wide pen inside the circle's edge.
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    if (badgeShown()) {
        // 11 points, its frame's top-right corner on the circle's, moved 4 right and 3 up.
        const QRectF badge(circle.right() + 4 - 12, circle.top() - 3, 12, 12);
        // The blurred black copy goes down first as a shadow; the yellow symbol is drawn over it.
        paintBlurredShape(p, badge, QColor::fromRgbF(0, 0, 0, 0.6f), 2, QStringLiteral("gearBadgeShadow"),
                          [](QPainter& painter, const QRectF& r) {
                              drawSymbol(painter, QStringLiteral("exclamationmark.triangle.fill"), r, 11, Qt::black);
                          });
        drawSymbol(p, QStringLiteral("exclamationmark.triangle.fill"), badge, 11, Palette::systemYellow());
    }
}

SocialPill::SocialPill(bool selected, std::function<void()> action, QWidget* parent)
    : HoverButton(parent),
      selected_(selected) {
    setObjectName(QStringLiteral("SocialPill"));
    // The Social tab's button among the top bar's tabs.
    setAccessibleRole(this, QAccessible::PageTab);
    // The accessible checked state mirrors the selection from the start.
    setAccessibleChecked(this, selected);
    setText(socialTitle());
    setAccessibleName(text());
    setToolTip(localized(QStringLiteral("Coming with the final release")));
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without an action, a click does nothing beyond emitting `clicked`.
    if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
    // The capsule's gold glow (radius 10) reaches past the pill: drawn by an underlay.
    QPointer<SocialPill> self = this;
    // The underlay extends by blurReach(10), matching the blur radius of 10 used below.
    glow_ = new Underlay(this, blurReach(10), [self](QPainter& p, const QRectF& r) {
        if (!self) return;
        // The shape key carries the rect's size, so pills of different sizes get different keys.
        paintBlurredShape(p, r, translucent(Palette::gold(), self->glowOpacity()), 10,
                          QStringLiteral("socialPillGlow%1x%2").arg(r.width()).arg(r.height()),
                          [](QPainter& painter, const QRectF& shape) { fillCapsule(painter, shape, Qt::black); });
    });
}

void SocialPill::setSelected(bool selected) {
    // An unchanged selection repaints nothing.
    if (selected_ == selected) return;
    selected_ = selected;
    setAccessibleChecked(this, selected);
    update();
    // The glow is drawn by the underlay, not by the pill, so it needs its own update to change
    // opacity.
    glow_->update();
}

// hover() is the HoverButton state, which enterEvent and leaveEvent keep current.
double SocialPill::glowOpacity() const { return hover() || selected_ ? 0.45 : 0.15; }

void SocialPill::enterEvent(QEnterEvent* event) {
    HoverButton::enterEvent(event);
    // The glow opacity depends on hover, so the underlay must repaint as the pointer enters.
    glow_->update();
}

void SocialPill::leaveEvent(QEvent* event) {
    HoverButton::leaveEvent(event);
    glow_->update();
}

QSize SocialPill::sizeHint() const {
    // The content width is 12 + 8 + text + 8 + 11. With 14 padding each side, a 44.3-wide title
    // gives 39 + 44.3 + 28 = 111.3, rounded up to 112.
    const double row = kPeople + kSpacing + QFontMetricsF(socialFont()).horizontalAdvance(text()) + kSpacing + kHeart;
    return {int(std::ceil(row + 2 * kPadding)), kHeight};
}

void SocialPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    if (selected_) {
        QLinearGradient gradient(r.topLeft(), r.topRight());
        gradient.setColorAt(0, Palette::gold());
        // The selected fill runs from gold on the left to orange on the right.
        gradient.setColorAt(1, sRGBColor(1.0, 0.58, 0.22));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        // A corner radius of half the height turns the rounded rect into a capsule.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    } else {
        fillCapsule(p, r, translucent(Palette::gold(), hover() ? 0.22 : 0.12));
    }
    // The edge is fully opaque gold when selected and 60% gold otherwise.
    strokeCapsuleInside(p, r, translucent(Palette::gold(), selected_ ? 1.0 : 0.6));
    // Dark text goes on the bright gold gradient; gold text goes on the faint capsule.
    const QColor fg = selected_ ? QColor::fromRgbF(0, 0, 0, 0.85f) : Palette::gold();
    double x = kPadding;
    drawSymbol(p, QStringLiteral("person.2.fill"), QRectF(x, 0, kPeople, r.height()), kPeople, fg);
    x += kPeople + kSpacing;
    const double textWidth = QFontMetricsF(socialFont()).horizontalAdvance(text());
    drawPreparedText(p, QRectF(x, 0, textWidth, r.height()), Qt::AlignLeft, socialFont(), fg, text());
    x += textWidth + kSpacing;
    // The heart is centred vertically: (38 - 11) / 2 = 13.5 from the top.
    const QRectF heart(x, (r.height() - kHeart) / 2, kHeart, kHeart);
    // Only an unselected pill gets the gold blur behind its heart.
    if (!selected_)
        paintBlurredShape(p, heart, translucent(Palette::gold(), 0.8), 4, QStringLiteral("socialPillHeart"),
                          [](QPainter& painter, const QRectF& shape) {
                              drawSymbol(painter, QStringLiteral("heart.fill"), shape, kHeart, Qt::black);
                          });
    drawSymbol(p, QStringLiteral("heart.fill"), heart, kHeart, fg);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::blue(), 2));
        // The radius shrinks by 1 along with the 1-point inset, so the ring stays a capsule.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2 - 1, r.height() / 2 - 1);
    }
}

} // namespace quelm
