/*
 * Draws and sizes the gold capsule buttons. GoldButtonBody paints a gradient capsule with an
 * optional symbol and an elided label, scaled about its centre by the press scale, and sizeFor
 * returns the matching size. GoldButtonStyle sends CE_PushButton and CT_PushButton to that body
 * and passes every other element to the proxy. apply() installs one of two shared styles, adds a
 * blurred gold glow under each button once, and gives the capsule style a callback that repaints
 * that glow.
 */
#include "ui/views/GoldButtonStyle.h"

#include "ui/Palette.h"
#include "ui/Translucent.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <cmath>

namespace quelm {

namespace {

QFont goldButtonStyleLabelFont(bool large) {
    return Fonts::system(GoldButtonStyle::fontPoints(large), QFont::ExtraBold);
}

// The symbol is a square as wide as the label font's point size.
double symbolSize(bool large) { return GoldButtonStyle::fontPoints(large); }
constexpr double kSymbolSpacing = 6;

QColor deepGold() { return sRGBColor(1.0, 0.6, 0.22); }

} // namespace

double GoldButtonStyle::glowOpacity(double scale) {
    // held runs from 0 at scale 1 to 1 at kPressedScale, clamped; a scale halfway between gives
    // 0.5 and an opacity halfway between the two glow opacities.
    const double held = std::clamp((1.0 - scale) / (1.0 - kPressedScale), 0.0, 1.0);
    return kGlowOpacity + (kPressedGlowOpacity - kGlowOpacity) * held;
}

void GoldButtonBody::paint(QPainter& painter, const QRectF& rect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Translating to the centre, scaling and translating back shrinks the pressed button towards
    // its middle, not towards its corner.
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());
    const double h = GoldButtonStyle::height(large);
    // The body always has height(large) and is centred vertically, whatever the height of rect.
    const QRectF body(rect.left(), rect.center().y() - h / 2, rect.width(), h);
    QLinearGradient gradient(body.topLeft(), body.topRight());
    gradient.setColorAt(0, Palette::gold());
    gradient.setColorAt(1, deepGold());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    // A radius of half the height makes the ends round.
    painter.drawRoundedRect(body, h / 2, h / 2);
    const QFont font = goldButtonStyleLabelFont(large);
    const QColor ink = QColor::fromRgbF(0, 0, 0, 0.85f);
    painter.setFont(font);
    painter.setPen(ink);
    QRectF textRect = body.adjusted(GoldButtonStyle::kMargin, 0, -GoldButtonStyle::kMargin, 0);
    const double advance = QFontMetricsF(font).horizontalAdvance(label);
    const double size = symbolSize(large);
    // The symbol, the spacing and the label are centred as one block.
    const double content = symbol.isEmpty() ? advance : size + kSymbolSpacing + advance;
    // Capping content at the text width makes an over-long block start at the left margin; with a
    // centre of 50, a width of 100 and content of 60, left is 20.
    const double left = textRect.center().x() - std::min(content, textRect.width()) / 2;
    if (!symbol.isEmpty()) {
        drawSymbol(painter, symbol, QRectF(left, body.center().y() - size / 2, size, size), size, ink);
        textRect.setLeft(left + size + kSymbolSpacing);
    } else {
        textRect.setLeft(left);
    }
    // The label is elided to the width left after the symbol.
    const QString shown = QFontMetricsF(font).elidedText(label, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

QSize GoldButtonBody::sizeFor(const QString& label, const QString& symbol, bool large) {
    const QFontMetricsF metrics(goldButtonStyleLabelFont(large));
    const double symbolWidth = symbol.isEmpty() ? 0 : symbolSize(large) + kSymbolSpacing;
    // Rounding up and adding 1 keeps the width from falling short of the painted text; an advance
    // of 57.3 with no symbol gives 58 + 2 × kMargin + 1.
    return {int(std::ceil(metrics.horizontalAdvance(label) + symbolWidth)) + 2 * GoldButtonStyle::kMargin + 1,
            GoldButtonStyle::height(large)};
}

GoldButtonStyle::GoldButtonStyle(bool large)
    : QProxyStyle(),
      large_(large) {}

void GoldButtonStyle::apply(QPushButton* button, bool large) {
    // Both styles are created on the first call and shared by every button of that size.
    static GoldButtonStyle* largeStyle = new GoldButtonStyle(true);
    static GoldButtonStyle* smallStyle = new GoldButtonStyle(false);
    QPointer<Underlay> glow;
    // The property marks a button that already has a glow. A later apply on the same button adds
    // no second Underlay, and its glow pointer stays null, so its repaint callback does nothing.
    if (!button->property("goldGlow").isValid()) {
        // The glow is a sibling under the button: it reaches blurReach(14) beyond the capsule, dimming
        // while the button is held.
        QPointer<QPushButton> guarded = button;
        // The paint callback may run after the button is gone, so it checks the QPointer first.
        glow = new Underlay(button, blurReach(kGlowRadius), [guarded](QPainter& p, const QRectF& r) {
            if (!guarded) return;
            // The glow shrinks about the centre by the same press scale as the body.
            const double scale = PillButtonStyle::scaleOf(guarded);
            const QRectF capsule(r.center().x() - r.width() * scale / 2, r.center().y() - r.height() * scale / 2,
                                 r.width() * scale, r.height() * scale);
            paintBlurredShape(p, capsule, translucent(Palette::gold(), glowOpacity(scale)), kGlowRadius,
                              QStringLiteral("goldButtonGlow%1x%2").arg(capsule.width()).arg(capsule.height()),
                              [](QPainter& painter, const QRectF& shape) { fillCapsule(painter, shape, Qt::black); });
        });
        glow->setObjectName(QStringLiteral("goldButtonGlow"));
        button->setProperty("goldGlow", true);
    }
    // The callback repaints the glow; once the glow is deleted, the QPointer is null and the
    // callback does nothing.
    applyCapsuleStyle(button, large ? largeStyle : smallStyle, height(large), kPressedScale, [glow] {
        if (glow) glow->update();
    });
}

void GoldButtonStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // A translucent background lets the area outside the capsule show what is behind the button.
    widget->setAttribute(Qt::WA_TranslucentBackground);
}

void GoldButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (element != CE_PushButton) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Without a button option nothing is drawn.
    if (!button) return;
    GoldButtonBody body;
    body.label = button->text;
    body.large = large_;
    body.scale = PillButtonStyle::scaleOf(widget);
    if (widget) body.symbol = labelSymbol(widget);
    body.paint(*painter, QRectF(option->rect));
    if (widget && widget->hasFocus()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The 2-pixel outline is inset by 1, so its stroke stays inside the button's rect.
        const QRectF r = QRectF(option->rect).adjusted(1, 1, -1, -1);
        painter->setPen(QPen(Qt::white, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r, r.height() / 2, r.height() / 2);
        painter->restore();
    }
}

QSize GoldButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const {
    if (type != CT_PushButton) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // The size comes from the same text, symbol and size flag the painting uses, so the layout
    // matches what is drawn.
    return GoldButtonBody::sizeFor(button ? button->text : QString(), widget ? labelSymbol(widget) : QString(), large_);
}

} // namespace quelm
