/*
 * Draws push buttons as capsules through a proxy style, and paints selectable tab and filter
 * pills. PillButtonStyle passes each push button's state, its symbol from setLabel and a
 * foreground colour kept as a dynamic property to PillButtonBody, which lays out and paints the
 * capsule; sizeFromContents sizes it with PillButtonBody::sizeFor. A PressAnimator, a child object
 * of the button, writes the press scale into another dynamic property that drawing reads back
 * through scaleOf. Pill draws itself and only shares the capsule helpers.
 */
#include "ui/views/Pill.h"

#include "ui/Palette.h"
#include "ui/TextMeasures.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Theme.h"

#include <QEnterEvent>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace quelm {

namespace {
// Dynamic property on the button holding its current press scale; when it is absent, scaleOf gives
// 1.
const char* kScaleProperty = "pillScale";
const char* kForegroundProperty = "pillForeground";
const double kNarrowMargin = 12; // the least margin of a button narrower than its label
const double kSmallestLabel = 13; // the least label size before the label is cut

// Animates the press scale of one push button.
class PressAnimator : public QObject {
public:
    // Parented to the button, so it is deleted with it; the QPointer members go null if the button
    // or the animation is gone first.
    PressAnimator(QPushButton* button, double pressedScale, std::function<void()> changed)
        : QObject(button),
          button_(button),
          changed_(std::move(changed)) {
        connect(button, &QPushButton::pressed, this, [this, pressedScale] { animateTo(pressedScale); });
        connect(button, &QPushButton::released, this, [this] { animateTo(1.0); });
    }

private:
    void set(double scale) {
        if (!button_) return;
        button_->setProperty(kScaleProperty, scale);
        button_->update();
        if (changed_) changed_();
    }
    void animateTo(double target) {
        // A disabled button keeps whatever scale it has at that moment.
        if (!button_ || !button_->isEnabled()) return;
        if (!Motion::enabled()) {
            set(target);
            return;
        }
        // Stopping the running animation deletes it (DeleteWhenStopped); the new one starts from
        // the scale reached so far, so a release mid-press turns back smoothly.
        if (animation_) animation_->stop();
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(PillButtonStyle::scaleOf(button_));
        animation_->setEndValue(target);
        // 0.12 s gives a 120 ms animation.
        animation_->setDuration(int(PillButtonStyle::kPressDuration * 1000));
        animation_->setEasingCurve(Motion::easeOut());
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { set(v.toDouble()); });
        animation_->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QPointer<QPushButton> button_;
    std::function<void()> changed_;
    QPointer<QVariantAnimation> animation_;
};
} // namespace

void PillButtonBody::paint(QPainter& painter, const QRectF& rect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled) painter.setOpacity(PillButtonStyle::kDisabledOpacity);
    const double s = isEnabled ? scale : 1.0; // a disabled button never shrinks
    painter.translate(rect.center());
    painter.scale(s, s);
    painter.translate(-rect.center());
    // The capsule is kHeight high, centred vertically in rect whatever rect's height, and spans
    // rect's full width.
    const QRectF body(rect.left(), rect.center().y() - PillButtonStyle::kHeight / 2.0, rect.width(),
                      PillButtonStyle::kHeight);
    fillCapsule(painter, body, primary ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.08f));
    strokeCapsuleInside(painter, body, primary ? QColor(Qt::transparent) : QColor::fromRgbF(1, 1, 1, 0.22f));
    QFont font = Fonts::system(15, QFont::Bold);
    const double symbolWidth = symbol.isEmpty() ? 0 : PillButtonBody::kSymbolSize + kSymbolSpacing;
    // A button laid out narrower than its label gives up some margin, then shrinks its label a little,
    // before the label is cut.
    double margin = PillButtonStyle::kMargin;
    const double needed = symbolWidth + QFontMetricsF(font).horizontalAdvance(label);
    // Example without a symbol: a label 200 wide in a body 220 wide needs 244 with margins; the
    // margin becomes max(12, 10) = 12, room is 196, and the font drops to max(13,
    // floor(15·196/200)) = 14; whatever still does not fit is elided below.
    if (needed + 2 * margin > body.width()) {
        margin = std::max(kNarrowMargin, (body.width() - needed) / 2);
        const double room = body.width() - 2 * margin - symbolWidth;
        const double labelWidth = needed - symbolWidth;
        if (labelWidth > room && labelWidth > 0)
            font = Fonts::system(std::max(kSmallestLabel, std::floor(15 * room / labelWidth)), QFont::Bold);
    }
    // A colour given through setForeground wins; otherwise dark on the white primary look and
    // light on the translucent one.
    const QColor colour = foreground.value_or(primary ? Palette::nearBlack() : Palette::nearWhite());
    painter.setFont(font);
    painter.setPen(colour);
    QRectF textRect = body.adjusted(margin, 0, -margin, 0);
    if (!symbol.isEmpty()) {
        // Symbol and label centred together.
        const double symbolSize = PillButtonBody::kSymbolSize;
        const double content = symbolSize + kSymbolSpacing + QFontMetricsF(font).horizontalAdvance(label);
        // The symbol and label are centred in the text area but never start left of it; when they
        // are wider, the label is elided after the symbol.
        const double left = textRect.center().x() - std::min(content, textRect.width()) / 2;
        drawSymbol(painter, symbol, QRectF(left, body.center().y() - symbolSize / 2, symbolSize, symbolSize),
                   symbolSize, colour);
        textRect.setLeft(left + symbolSize + kSymbolSpacing);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(font).elidedText(label, Qt::ElideRight, textRect.width()));
    } else {
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                         QFontMetricsF(font).elidedText(label, Qt::ElideRight, textRect.width()));
    }
    painter.restore();
}

QSize PillButtonBody::sizeFor(const QString& label, const QString& symbol) {
    // Pages made anew ask for the same labels' widths (kept), in whole pixels.
    const int labelWidth = qRound(keptAdvance(Fonts::system(15, QFont::Bold), label));
    const int symbolWidth = symbol.isEmpty() ? 0 : int(std::ceil(kSymbolSize + kSymbolSpacing));
    // One pixel of slack over the rounded label width. Example: an 80-pixel label with a symbol
    // gives 80 + 21 + 44 + 1 = 146 wide by 44 high.
    return {labelWidth + symbolWidth + 2 * PillButtonStyle::kMargin + 1, PillButtonStyle::kHeight};
}

PillButtonStyle::PillButtonStyle(bool primary)
    : QProxyStyle(),
      primary_(primary) {}

// One style object per look, shared by every button it is applied to and never deleted.
void PillButtonStyle::apply(QPushButton* button, bool primary) {
    static PillButtonStyle* primaryStyle = new PillButtonStyle(true);
    static PillButtonStyle* secondaryStyle = new PillButtonStyle(false);
    applyCapsuleStyle(button, primary ? primaryStyle : secondaryStyle, kHeight, kPressedScale);
}

void applyCapsuleStyle(QPushButton* button, QStyle* style, int height, double pressedScale,
                       std::function<void()> changed) {
    button->setStyle(style);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(height);
    installPressScale(button, pressedScale, std::move(changed));
    // The style changes the size hint, so the layout must ask for it again.
    button->updateGeometry();
    button->update();
}

void PillButtonStyle::setForeground(QPushButton* button, const QColor& colour) {
    button->setProperty(kForegroundProperty, colour);
    button->update();
}

void installPressScale(QPushButton* button, double pressedScale, std::function<void()> changed) {
    // Only the first call for a button installs anything; the pressedScale and changed of later
    // calls are ignored.
    if (button->findChild<QObject*>(QStringLiteral("pressAnimator"), Qt::FindDirectChildrenOnly)) return;
    auto* animator = new PressAnimator(button, pressedScale, std::move(changed));
    animator->setObjectName(QStringLiteral("pressAnimator"));
}

double PillButtonStyle::scaleOf(const QWidget* button) {
    const QVariant v = button ? button->property(kScaleProperty) : QVariant();
    return v.isValid() ? v.toDouble() : 1.0;
}

void PillButtonStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The capsule does not fill the button's corners, so what lies behind shows through there.
    widget->setAttribute(Qt::WA_TranslucentBackground);
}

// A push button's text as it reads: "&&" shows one "&", a single "&" marks a shortcut letter and is
// not shown.
static QString shownText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // On '&' it moves to the next character and keeps that; a lone trailing '&' ends the text.
        // Example: "Save && &Quit" reads "Save & Quit".
        if (text[i] == QLatin1Char('&') && ++i >= text.size()) break;
        out += text[i];
    }
    return out;
}

void PillButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    // Only the push button's body is drawn here; every other element falls to the base style.
    if (element != CE_PushButton) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button) return;
    PillButtonBody body;
    body.label = shownText(button->text);
    body.pressed = button->state & State_Sunken;
    body.primary = primary_;
    body.isEnabled = button->state & State_Enabled;
    // Read from the property PressAnimator keeps; 1 when there is no widget.
    body.scale = scaleOf(widget);
    if (widget) {
        body.symbol = labelSymbol(widget);
        const QVariant foreground = widget->property(kForegroundProperty);
        if (foreground.isValid()) body.foreground = foreground.value<QColor>();
    }
    body.paint(*painter, QRectF(option->rect));
}

QSize PillButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const {
    // The given contents size is ignored: the button's size comes from its text and symbol alone.
    if (type != CT_PushButton) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    return PillButtonBody::sizeFor(button ? button->text : QString(), widget ? labelSymbol(widget) : QString());
}

Pill::Pill(const QString& text, bool selected, int height, std::function<void()> action, QWidget* parent)
    : HoverButton(parent),
      selected_(selected),
      height_(height) {
    setText(text);
    // An empty action leaves clicks unconnected.
    if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A filter says whether it is the one in use.
    setAccessibleSelected(this, selected);
}

void Pill::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    setAccessibleSelected(this, selected);
    // Checked is reported only once setAccessibleChoice has been called.
    if (choice_) setAccessibleChecked(this, selected);
    // Selected text is bold and so wider, which changes the size hint.
    updateGeometry();
    update();
}

void Pill::setAccessibleChoice(QAccessible::Role role) {
    choice_ = true;
    setAccessibleRole(this, role);
    setAccessibleChecked(this, selected_);
}

QSize Pill::sizeHint() const {
    const QFontMetrics metrics(Fonts::system(14, selected_ ? QFont::Bold : QFont::Medium));
    // 16 of margin on each side, the most paintEvent uses, plus a pixel of slack.
    return {metrics.horizontalAdvance(text()) + 32 + 1, height_};
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    QColor fill = selected_ ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, hover() ? 0.10f : 0.04f);
    fillCapsule(painter, r, fill);
    strokeCapsuleInside(painter, r, selected_ ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.14f));
    // A pill laid out narrower than its text gives up some margin, then shrinks its text a little, before
    // the text is cut with "…".
    QFont font = Fonts::system(14, selected_ ? QFont::Bold : QFont::Medium);
    const double natural = QFontMetricsF(font).horizontalAdvance(text());
    // The margin is half the spare width, held between 8 and 16. Example: width 70 with text 80
    // wide gives margin 8 and room 54; the size becomes max(12, floor(14·54/80)) = 12 pixels and
    // the text is elided to 54.
    const double margin = std::clamp((r.width() - natural) / 2, 8.0, 16.0);
    const double room = r.width() - 2 * margin;
    if (natural > room && natural > 0) font.setPixelSize(std::max(12, int(std::floor(14 * room / natural))));
    painter.setFont(font);
    painter.setPen(selected_ ? Palette::nearBlack() : Palette::grey());
    painter.drawText(r.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, room));
}

} // namespace quelm
