#include "settings/views/SettingsButton.h"

#include "feedback/Notices.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "settings/SettingsSections.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <numbers>

namespace quelm {

namespace {
constexpr int kSocialHeight = 38;
constexpr double kSocialSymbol = 15;
QString socialTitle() { return localized(QStringLiteral("Social")); }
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
    QPointer<AppState> state = appState;
    connect(this, &QAbstractButton::clicked, this, [state] {
        if (state) state->setSettings(gearSection());
    });
    if (appState) connect(appState, &AppState::settingsChanged, this, qOverload<>(&QWidget::update));
}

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
    if (animation_) animation_->stop();
    if (!Motion::enabled()) {
        hoverProgress_ = target;
        update();
        return;
    }
    animation_ = new QVariantAnimation(this);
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
    p.setBrush(QColor::fromRgbF(1, 1, 1, float(0.07 + 0.07 * hoverProgress_)));
    p.drawEllipse(circle);
    p.save();
    p.translate(circle.center());
    p.rotate(45.0 * hoverProgress_);
    drawSymbol(p, QStringLiteral("gearshape.fill"),
               QRectF(-circle.width() / 2, -circle.height() / 2, circle.width(), circle.height()), 16,
               Palette::nearWhite());
    p.restore();
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::blue(), 2));
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    if (badgeShown()) {
        // 11 points, its frame's top-right corner on the circle's, moved 4 right and 3 up.
        const QRectF badge(circle.right() + 4 - 12, circle.top() - 3, 12, 12);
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
    setText(socialTitle());
    setFixedHeight(kSocialHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

void SocialPill::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    updateGeometry();
    update();
}

QSize SocialPill::sizeHint() const {
    const QFontMetrics metrics(Fonts::system(14, selected_ ? QFont::Bold : QFont::Medium));
    return {16 + int(kSocialSymbol) + 6 + metrics.horizontalAdvance(text()) + 16 + 1, kSocialHeight};
}

void SocialPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    // The Social tab's own colour: purple, filled when selected.
    QColor fill = Palette::purple();
    fill.setAlphaF(selected_ ? 1.0f : (hover() ? 0.28f : 0.16f));
    fillCapsule(p, r, fill);
    QColor edge = Palette::purple();
    edge.setAlphaF(selected_ ? 1.0f : 0.55f);
    strokeCapsuleInside(p, r, edge);
    const QColor fg = selected_ ? QColor(Qt::white) : Palette::nearWhite();
    drawSymbol(p, QStringLiteral("person.2.fill"), QRectF(16, 0, kSocialSymbol, height()), kSocialSymbol, fg);
    p.setFont(Fonts::system(14, selected_ ? QFont::Bold : QFont::Medium));
    p.setPen(fg);
    p.drawText(QRectF(16 + kSocialSymbol + 6, 0, width(), height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace quelm
