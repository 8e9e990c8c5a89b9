/*
 * Paints the red power chip of the top bar and the full-screen card that asks whether to turn
 * Quelm off. The card is sized from its own text: `cardSize` measures the title, the line and the
 * two hints, and `paintEvent` lays them out in the same order with the same constants, fonts and
 * hint labels. A change to one of the two must be made in the other, or the content will overrun
 * or fall short of the card. Clicks on the card are accepted and do nothing.
 */
#include "bigpicture/views/BPPowerConfirm.h"

#include "l10n/Localization.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quelm {

namespace {
// Padding is added on every side, so the card is 100 px wider and taller than its content.
constexpr double kBPPowerConfirmCardPadding = 50;
constexpr double kBPPowerConfirmSpacing = 22;
constexpr double kBubble = 84;
constexpr double kBPPowerConfirmHintSpacing = 30;
constexpr double kHintsTopExtra = 6;
constexpr double kCardRadius = 30;

// These fonts are used both to measure the card and to draw it, so a change here also resizes the
// card.
QFont titleFont() { return Fonts::rounded(44, QFont::Black); }
QFont lineFont() { return Fonts::style(TextStyle::title3); }
QFont bpPowerConfirmHintFont() { return Fonts::style(TextStyle::title3, QFont::DemiBold); }
QString titleText() { return localized(QStringLiteral("Turn Quelm off?")); }
QString lineText() { return localized(QStringLiteral("Games still running keep going in their emulator.")); }
QString yesText() { return localized(QStringLiteral("Yes, turn off")); }
QString bpPowerConfirmCancelText() { return localized(QStringLiteral("Cancel")); }
} // namespace

PowerChip::PowerChip(std::function<void()> action, QWidget* parent)
    : HoverButton(parent) {
    setObjectName(QStringLiteral("PowerChip"));
    const QString name = localized(QStringLiteral("Turn Quelm off"));
    setToolTip(name);
    setAccessibleName(name);
    setFixedSize(40, 40);
    // The action is moved into the slot. An empty action makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void PowerChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kept_.draw(painter, *this, QString(), [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::red();
        fill.setAlphaF(0.8);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        drawSymbol(p, QStringLiteral("power"), QRectF(rect()), 16, Qt::white);
    });
}

BPPowerConfirm::BPPowerConfirm(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("BPPowerConfirm"));
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(titleText());
    // The description names both answers, since the card itself cannot be clicked.
    setAccessibleDescription(lineText() + QStringLiteral(" A: ") + yesText() + QStringLiteral(", B: ") +
                             bpPowerConfirmCancelText());
}

QSizeF BPPowerConfirm::cardSize() const {
    const QSizeF title = preparedText(titleFont(), titleText()).size;
    const QSizeF line = preparedText(lineFont(), lineText()).size;
    // Whether keys or controller buttons are shown changes the hint labels and therefore their
    // width. `paintEvent` makes the same choice, so the measured and drawn rows match.
    const bool keys = hintsShowKeys(this);
    const QString a = hintButtonShown(QStringLiteral("A"), keys);
    const QString b = hintButtonShown(QStringLiteral("B"), keys);
    const QSizeF yes = hintSize(a, yesText(), bpPowerConfirmHintFont());
    const QSizeF no = hintSize(b, bpPowerConfirmCancelText(), bpPowerConfirmHintFont());
    // The hint row is both hints plus the 30 px gap between them. The card's width is the widest
    // of the bubble, the title, the line and this row.
    const double hintsWidth = yes.width() + kBPPowerConfirmHintSpacing + no.width();
    const double hintsHeight = std::max(yes.height(), no.height());
    const double width = std::max({kBubble, title.width(), line.width(), hintsWidth});
    // The fixed part of the height is 84 + 3 × 22 + 6 = 156 px. With the padding it comes to 256
    // px, plus the heights of the title, the line and the tallest hint.
    const double height = kBubble + kBPPowerConfirmSpacing + title.height() + kBPPowerConfirmSpacing + line.height() +
                          kBPPowerConfirmSpacing + kHintsTopExtra + hintsHeight;
    return {width + 2 * kBPPowerConfirmCardPadding, height + 2 * kBPPowerConfirmCardPadding};
}

QRectF BPPowerConfirm::cardRect() const {
    const QSizeF size = cardSize();
    // The card is centred. A widget smaller than the card gives negative offsets, so the card
    // overflows evenly on both sides.
    return {(width() - size.width()) / 2.0, (height() - size.height()) / 2.0, size.width(), size.height()};
}

void BPPowerConfirm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The backdrop covers the whole widget at 70 % black before the card is drawn.
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.7f));

    const QRectF card = cardRect();
    const QPainterPath shape = continuousRoundedRect(card, kCardRadius);
    // The shadow's key carries the card's width and height, so each card size has its own key.
    paintBlurredShape(p, card, QColor::fromRgbF(0, 0, 0, 0.6f), 40,
                      QStringLiteral("BPPowerConfirm.shadow.%1x%2").arg(card.width()).arg(card.height()),
                      [](QPainter& painter, const QRectF& r) {
                          painter.setPen(Qt::NoPen);
                          painter.setBrush(Qt::black);
                          painter.drawPath(continuousRoundedRect(r, kCardRadius));
                      });
    QColor fill = Palette::nearBlack();
    fill.setAlphaF(0.96);
    p.fillPath(shape, fill);
    QColor line = Palette::red();
    line.setAlphaF(0.6);
    strokeContinuousRoundedRectInside(p, card, kCardRadius, QPen(line, 1.5));

    // `y` walks down the inner area in the order `cardSize` adds up: bubble, title, line, hints.
    const QRectF inner = card.adjusted(kBPPowerConfirmCardPadding, kBPPowerConfirmCardPadding,
                                       -kBPPowerConfirmCardPadding, -kBPPowerConfirmCardPadding);
    double y = inner.top();
    QColor bubble = Palette::red();
    bubble.setAlphaF(0.85);
    // The bubble is centred horizontally and sits at the top of the inner area.
    const QRectF bubbleRect(inner.center().x() - kBubble / 2, y, kBubble, kBubble);
    p.setPen(Qt::NoPen);
    p.setBrush(bubble);
    p.drawEllipse(bubbleRect);
    drawSymbol(p, QStringLiteral("power"), bubbleRect, 34, Qt::white);
    y += kBubble + kBPPowerConfirmSpacing;

    const PreparedText title = preparedText(titleFont(), titleText());
    drawPreparedText(p, QRectF(inner.left(), y, inner.width(), title.size.height()), Qt::AlignHCenter, titleFont(),
                     Palette::nearWhite(), title);
    y += title.size.height() + kBPPowerConfirmSpacing;
    const PreparedText line2 = preparedText(lineFont(), lineText());
    drawPreparedText(p, QRectF(inner.left(), y, inner.width(), line2.size.height()), Qt::AlignHCenter, lineFont(),
                     Palette::grey(), line2);
    // The extra 6 px above the hints matches `kHintsTopExtra` in `cardSize`.
    y += line2.size.height() + kBPPowerConfirmSpacing + kHintsTopExtra;

    const bool keys = hintsShowKeys(this);
    const QString a = hintButtonShown(QStringLiteral("A"), keys);
    const QString b = hintButtonShown(QStringLiteral("B"), keys);
    const QSizeF yes = hintSize(a, yesText(), bpPowerConfirmHintFont());
    const QSizeF no = hintSize(b, bpPowerConfirmCancelText(), bpPowerConfirmHintFont());
    // The row starts half its width left of the centre. For example, hints 150 and 120 wide give a
    // row of 150 + 30 + 120 = 300, so it starts 150 px left of the centre.
    double x = inner.center().x() - (yes.width() + kBPPowerConfirmHintSpacing + no.width()) / 2;
    const double rowHeight = std::max(yes.height(), no.height());
    // Each hint is centred vertically in the row's height. With heights 40 and 36, the shorter
    // hint moves down 2 px. `x` then advances by the width that `paintHint` returns.
    x += paintHint(p, QPointF(x, y + (rowHeight - yes.height()) / 2), a, yesText(), bpPowerConfirmHintFont(),
                   Palette::nearWhite());
    x += kBPPowerConfirmHintSpacing;
    paintHint(p, QPointF(x, y + (rowHeight - no.height()) / 2), b, bpPowerConfirmCancelText(), bpPowerConfirmHintFont(),
              Palette::nearWhite());
}

void BPPowerConfirm::mousePressEvent(QMouseEvent* event) {
    // The question is answered with the controller or the keyboard; a click answers nothing.
    event->accept();
}

} // namespace quelm
