/*
 * Builds the widgets and helpers that the donation views share. Two button factories connect a
 * clicked signal to a callback, and the donate button opens the donation page first. Layout
 * helpers make margin-free text columns and centre their items. fadeWidget drives an opacity
 * effect to show or hide a widget, and paintCardShape with diagonalGradient paints card
 * backgrounds. WrappedText lays its text out with QTextLayout through one routine that both
 * measures the height for a width and paints.
 */
#include "settings/views/DonationParts.h"

#include "l10n/Localization.h"
#include "settings/CommunityLinks.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/GoldButtonStyle.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace quelm {

QPushButton* makeDonateButton(std::function<void()> then, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("donateButton"));
    setLabel(button, localizedLabel(QStringLiteral("Support Quelm"), QStringLiteral("heart.fill")));
    GoldButtonStyle::apply(button, false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button is the connection's context, so the slot goes away with it; the page opens before
    // then runs, and an empty then is skipped.
    QObject::connect(button, &QPushButton::clicked, button, [then = std::move(then)] {
        openDonationPage();
        if (then) then();
    });
    return button;
}

QPushButton* makeQuietButton(const QString& text, std::function<void()> action, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Fonts::system(12, QFont::DemiBold));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QColor grey = Palette::grey();
    // The transparent 1px border reserves the space that the blue focus border later fills, so
    // gaining focus does not shift the text.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid transparent;"
                       " border-radius: 6px; padding: 2px 4px; }"
                       "QPushButton:hover { color: %2; }"
                       "QPushButton:focus { border-color: %3; }")
            .arg(grey.name(), Palette::nearWhite().name(), Palette::blue().name()));
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

void centreVertically(QVBoxLayout* column) {
    // Stretches of equal factor at index 0 and at the end split the spare height; call this after
    // the items are added, since addStretch appends behind whatever is already there.
    column->insertStretch(0, 1);
    column->addStretch(1);
}

QVBoxLayout* textColumn(int spacing) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

void fadeWidget(QWidget* widget, bool in, double seconds) {
    // Without motion the widget is shown or hidden at once, and no effect is installed.
    if (!Motion::enabled()) {
        widget->setVisible(in);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(in ? 0 : 1);
    widget->setGraphicsEffect(effect);
    // Shown before the first frame so the fade in is seen; a fade out keeps the widget shown, and
    // its room in a layout, until the last frame.
    if (in) widget->show();
    // The animation may outlive the widget, so each frame checks the pointer before touching it.
    QPointer<QWidget> guarded = widget;
    Motion::animate(widget, seconds, Motion::easeInOut(), [guarded, effect, in](double t) {
        if (!guarded) return;
        effect->setOpacity(in ? t : 1 - t);
        // On the last frame the effect is removed so the widget draws without it, and only a fade
        // out hides the widget.
        if (t >= 1) {
            guarded->setGraphicsEffect(nullptr);
            if (!in) guarded->hide();
        }
    });
}

void paintCardShape(QPainter& painter, const QRectF& rect, double radius, const QBrush& fill, const QColor& border,
                    double borderWidth) {
    // save and restore keep the antialiasing hint from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, radius), fill);
    // Stroked inside the edge, so a border laid on the widget's own rectangle is not half clipped.
    strokeContinuousRoundedRectInside(painter, rect, radius, QPen(border, borderWidth));
    painter.restore();
}

QBrush diagonalGradient(const QRectF& rect, const QColor& from, const QColor& to) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return QBrush(gradient);
}

MakerAvatar::MakerAvatar(double side, double points, QColor ink, bool badge, QWidget* parent)
    : QWidget(parent),
      side_(side),
      points_(points),
      ink_(std::move(ink)),
      badge_(badge) {
    setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(QStringLiteral("Olvan"));
    // The badge sits 4 points out of the circle's bottom-trailing corner.
    const int extra = badge ? 4 : 0;
    // A 50-point side with a badge gives a 54 by 54 widget, which sizeHint returns as is.
    setFixedSize(int(side) + extra, int(side) + extra);
}

QSize MakerAvatar::sizeHint() const { return size(); }

void MakerAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, side_, side_);
    p.setPen(Qt::NoPen);
    p.setBrush(diagonalGradient(circle, Palette::blue(), Palette::purple()));
    p.drawEllipse(circle);
    drawPreparedText(p, circle, Qt::AlignHCenter, Fonts::rounded(points_, QFont::ExtraBold), ink_,
                     QString::fromLatin1(kMakerInitials));
    if (badge_) {
        // A 12-point heart padded 4 on a near-black disc, its centre on the circle's corner moved 4 out.
        const double disc = 12 + 8;
        // For side 50 the disc is 20 wide and spans 34 to 54 on both axes, ending at the widget's
        // bottom-right edge that the extra 4 points made room for.
        const QRectF badge(side_ + 4 - disc, side_ + 4 - disc, disc, disc);
        p.setBrush(Palette::nearBlack());
        p.drawEllipse(badge);
        drawSymbol(p, QStringLiteral("heart.fill"), badge, 12, Palette::gold());
    }
}

GoldHeartIcon::GoldHeartIcon(double side, double points, double glowOpacity, double glowRadius, QWidget* parent)
    : QWidget(parent),
      points_(points) {
    setAccessibleRole(this, QAccessible::Graphic);
    setFixedSize(int(side), int(side));
    QColor glow = Palette::gold();
    // glowOpacity sets only the glow colour's alpha; the icon itself is painted in full gold.
    glow.setAlphaF(float(glowOpacity));
    const QString key = QStringLiteral("goldHeartGlow%1").arg(side);
    new Underlay(this, blurReach(glowRadius), [glow, glowRadius, key](QPainter& p, const QRectF& r) {
        paintBlurredShape(p, r, glow, glowRadius, key, [](QPainter& painter, const QRectF& shape) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawEllipse(shape);
        });
    });
}

void GoldHeartIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::gold());
    p.drawEllipse(QRectF(rect()));
    drawSymbol(p, QStringLiteral("heart.fill"), QRectF(rect()), points_, QColor::fromRgbF(0, 0, 0, 0.85f));
}

WrappedText::WrappedText(const QString& text, const QFont& font, const QColor& color, double lineSpacing,
                         QWidget* parent)
    : QWidget(parent),
      text_(text),
      color_(color),
      lineSpacing_(lineSpacing) {
    setFont(font);
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(text);
    // Not a fixed height: that would hold it to its height at its preferred width, and a narrower
    // column would cut its last lines. Its height follows the width it is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString& text) {
    // Equal text returns early and spares a relayout; otherwise updateGeometry makes the layout
    // ask heightForWidth again.
    if (text_ == text) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Measures by running the layout without a painter and rounding up, so a fractional total never
// cuts the last line.
int WrappedText::heightForWidth(int width) const { return int(std::ceil(layOut(width, nullptr))); }

QSize WrappedText::sizeHint() const { return {420, heightForWidth(420)}; }

// At least one line high: its real height follows the width it is given (heightForWidth), and the
// narrowest width's height would make the page that holds it taller than its content.
QSize WrappedText::minimumSizeHint() const { return {120, heightForWidth(100000)}; }

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color_);
    layOut(width(), &p);
}

// One routine measures and draws, which keeps the painted lines and the reported height in step.
// Lines stack from y 0, with lineSpacing_ added only between them: two 17-point lines with spacing
// 4 give 17 + 4 + 17 = 38.
double WrappedText::layOut(int width, QPainter* painter) const {
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (!first) y += lineSpacing_;
        first = false;
        // A width of 0 or less is treated as 1, so every line gets a positive width.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (painter) layout.draw(painter, QPointF(0, 0));
    return y;
}

CircleSymbolButton::CircleSymbolButton(const QString& symbol, double points, int side, const QString& name,
                                       QWidget* parent)
    : HoverButton(parent),
      symbol_(symbol),
      points_(points) {
    setAccessibleRole(this, QAccessible::Button);
    setFixedSize(side, side);
    // Tab focus only, so a mouse click does not leave the focus ring on.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(name);
    setAccessibleName(name);
}

void CircleSymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The disc brightens from 0.08 to 0.14 white under the pointer.
    p.setBrush(QColor::fromRgbF(1, 1, 1, hover() ? 0.14f : 0.08f));
    const QRectF r(rect());
    p.drawEllipse(r);
    drawSymbol(p, symbol_, r, points_, Palette::nearWhite());
    // The focus ring's radius is half the height, so it follows the circle.
    if (hasFocus()) paintKeyboardFocus(p, r, r.height() / 2);
}

} // namespace quelm
