#include "settings/views/SettingsButton.h"

#include "l10n/Localization.h"
#include "library/AppState.h"
#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QPointer>

namespace quelm {

namespace {
constexpr int kSocialHeight = 38;
constexpr double kSocialSymbol = 15;
QString socialTitle() { return localized(QStringLiteral("Social")); }
} // namespace

SettingsButton::SettingsButton(AppState* appState, QWidget* parent)
    : HoverButton(parent) {
    setObjectName(QStringLiteral("SettingsButton"));
    setFixedSize(34, 34);
    setToolTip(localized(QStringLiteral("Settings")));
    QPointer<AppState> state = appState;
    connect(this, &QAbstractButton::clicked, this, [state] {
        if (state) state->setSettings(SettingsSection::general);
    });
}

void SettingsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, hover() ? 0.14 : 0.07));
    p.drawEllipse(QRectF(rect()));
    drawSymbol(p, QStringLiteral("gearshape.fill"), QRectF(rect()), 16, Palette::nearWhite());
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
