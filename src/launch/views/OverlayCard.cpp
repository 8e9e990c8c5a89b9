/*
 * Holds the pieces shared by the launch overlays: capturing and releasing the controller, showing
 * keys in hints, painting the card background, the OverlayCard widget and the DimmedOverlay
 * backdrop. A DimmedOverlay subclass builds an OverlayCard with a layout and passes it to setCard,
 * which centres it in a scroll area filling the overlay. Clicks on the card are accepted by the
 * card itself, so only clicks on the dimmed backdrop reach DimmedOverlay::mousePressEvent and its
 * backdrop action.
 */
#include "launch/views/OverlayCard.h"

#include "input/ControllerInput.h"
#include "ui/Palette.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/ScrollAreas.h"
#include "ui/views/Shadows.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelm {

OverlayToken captureControllerForOverlay(QWidget* overlay, ControllerInput* controller,
                                         std::function<void(PadEvent)> handler) {
    // Focus is taken even without a controller, so keys still reach the overlay. A null controller
    // then yields an empty token.
    if (overlay) overlay->setFocus(Qt::OtherFocusReason);
    if (!controller) return {};
    return captureController(*controller, std::move(handler));
}

void releaseControllerFromOverlay(ControllerInput* controller, OverlayToken& token) {
    if (controller) releaseController(*controller, token);
}

void showKeysInHintsAfterKeyboard(QWidget* overlay, ControllerInput* controller) {
    if (!overlay || !controller) return;
    // The current state is applied at once and then follows each change. Because the overlay is
    // the connection's context object, the connection ends when the overlay is destroyed.
    setHintsShowKeys(overlay, controller->keyboardLast());
    QObject::connect(controller, &ControllerInput::keyboardLastChanged, overlay,
                     [overlay, controller] { setHintsShowKeys(overlay, controller->keyboardLast()); });
}

void paintOverlayCardBackground(QPainter& painter, const QRectF& rect, const QColor& accent, double glow) {
    const QPainterPath shape = continuousRoundedRect(rect, OverlayCard::kRadius);
    QColor base = Palette::nearBlack();
    // The shape is filled twice: first an almost opaque dark base, then the accent gradient over
    // it. With glow 0.2 the accent is at 20% at the top-left corner and fades to clear at the
    // bottom-right.
    base.setAlphaF(0.97f);
    painter.fillPath(shape, base);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    QColor from = accent;
    from.setAlphaF(float(glow));
    QColor to = accent;
    to.setAlphaF(0);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillPath(shape, gradient);
}

OverlayCard::OverlayCard(const QColor& accent, double glow, QWidget* parent)
    : QWidget(parent),
      accent_(accent),
      glow_(glow) {
    const QColor shadow = QColor::fromRgbF(0, 0, 0, 0.5f);
    // The shadow is drawn through an Underlay reaching blurReach(40) past the card, so it can
    // extend beyond the card's own rectangle.
    new Underlay(this, blurReach(40), [this, shadow](QPainter& p, const QRectF& element) {
        paintBlurredRoundedRect(p, element, kRadius, shadow, 40);
    });
}

void OverlayCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintOverlayCardBackground(p, r, accent_, glow_);
    QColor border = accent_;
    border.setAlphaF(0.4f);
    // The border is stroked inside the edge, so the 1-pixel line is not clipped by the widget's
    // rectangle.
    strokeContinuousRoundedRectInside(p, r, kRadius, QPen(border, 1));
}

// Clicks on the card stay on the card: only the backdrop cancels.
void OverlayCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

DimmedOverlay::DimmedOverlay(QWidget* parent)
    : QWidget(parent) {}

void DimmedOverlay::setCard(QWidget* card) {
    auto* scroll = new QScrollArea(this);
    setUpScrollArea(*scroll);
    // The scroll area takes no focus, so the keys stay with the overlay's own keyPressEvent.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    auto* centre = new QGridLayout(holder);
    centre->setContentsMargins(20, 20, 20, 20);
    // The centred grid cell keeps the card at its own size, 20 pixels off every edge. A window
    // smaller than the card plus 40 in either direction scrolls instead of squeezing it.
    card->setParent(holder);
    centre->addWidget(card, 0, 0, Qt::AlignCenter);
    scroll->setWidget(holder);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
}

void DimmedOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.62f));
}

void DimmedOverlay::mousePressEvent(QMouseEvent* event) {
    // Every click is accepted, so none passes through to widgets behind the overlay. Only the left
    // button runs the backdrop action.
    event->accept();
    if (event->button() == Qt::LeftButton && onBackdrop_) onBackdrop_();
}

} // namespace quelm
