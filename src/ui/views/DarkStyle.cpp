/*
 * Qt proxy style over Fusion that reshapes push buttons, combo boxes, line edits, menu checks and
 * scroll bars for the dark look, and defers to Fusion for the rest. Buttons and combo boxes become
 * faint white capsules through paintCapsuleControl, whose brightness follows the state flags.
 * polish turns on hover events so those flags change under the pointer. Scroll bars lose their
 * arrows: subControlRect computes the thumb and page areas along the whole track, and
 * drawComplexControl asks for that same thumb rect, so hit-testing and painting agree.
 */
#include "ui/views/DarkStyle.h"

#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace quelm {

namespace {

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

// A faint capsule with a thin outline, brighter under the pointer and while pressed.
void paintCapsuleControl(QPainter& p, const QRectF& rect, const QStyle::State& state) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = state & QStyle::State_Enabled;
    // Checked in order: disabled wins over everything, and pressed wins over hovered.
    const double fill = !enabled                            ? 0.04
                        : (state & QStyle::State_Sunken)    ? 0.16
                        : (state & QStyle::State_MouseOver) ? 0.12
                                                            : 0.08;
    fillCapsule(p, rect, white(fill));
    strokeCapsuleInside(p, rect, white(enabled ? 0.22 : 0.1));
    // The blue ring appears only when focus arrived by keyboard, not after a mouse click.
    if (enabled && (state & QStyle::State_HasFocus) && (state & QStyle::State_KeyboardFocusChange))
        strokeCapsuleInside(p, rect, Palette::blue(), 2);
    p.restore();
}

} // namespace

// The proxy takes the created Fusion style as its base; every metric and drawing not overridden
// below comes from it.
DarkStyle::DarkStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int DarkStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return kScrollBarWidth;
    case PM_ScrollBarSliderMin: return 32;
    // Room around a push button's label, widening the capsule.
    case PM_ButtonMargin: return 28;
    case PM_DefaultFrameWidth:
        // The text fields' frame is drawn inside their rounded field.
        return widget && widget->inherits("QLineEdit") ? 4 : QProxyStyle::pixelMetric(metric, option, widget);
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int DarkStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    switch (hint) {
    // A click on the track moves the view to that place, as the scroll bars of other dark screens do.
    case SH_ScrollBar_LeftClickAbsolutePosition: return 1;
    // Scroll bars offer no context menu.
    case SH_ScrollBar_ContextMenu: return 0;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QRect DarkStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                const QWidget* widget) const {
    if (control != CC_ScrollBar) return QProxyStyle::subControlRect(control, option, sub, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar) return QProxyStyle::subControlRect(control, option, sub, widget);
    // No arrows: the track is the whole bar.
    const QRect track = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? track.width() : track.height();
    // Computed in 64 bits so maximum minus minimum cannot overflow for extreme int ranges.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int thumb = length;
    if (range > 0) {
        // The thumb is the visible fraction of the track. For length 400, range 900 and page step
        // 100, it gets 100 * 400 / 1000 = 40 pixels. With no range, the thumb fills the track.
        thumb = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
        // At least the 32-pixel minimum, but never longer than the track, so a bar shorter than 32
        // gets a full-length thumb.
        thumb = std::clamp(thumb, std::min(length, pixelMetric(PM_ScrollBarSliderMin, option, widget)), length);
    }
    // Maps the slider position into 0 to length minus thumb, honouring upsideDown. Position 450 of
    // 0 to 900 with 360 pixels of travel gives 180.
    const int at =
        sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(track.left() + from, track.top(), size, track.height())
                          : QRect(track.left(), track.top() + from, track.width(), size);
    };
    switch (sub) {
    case SC_ScrollBarAddLine:
    // Line buttons get empty rects, so no click ever lands on them.
    case SC_ScrollBarSubLine: return {};
    case SC_ScrollBarGroove: return track;
    case SC_ScrollBarSlider: return along(at, thumb);
    // The page areas are the track before and after the thumb.
    case SC_ScrollBarSubPage: return along(0, at);
    case SC_ScrollBarAddPage: return along(at + thumb, length - at - thumb);
    default: return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

void DarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const {
    if (control == CC_ScrollBar) {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!bar) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        // Nothing at all is painted when there is nothing to scroll or the thumb rect is empty,
        // and no groove is ever drawn. The thumb capsule is inset 2 pixels on each side.
        if (bar->maximum > bar->minimum && thumb.isValid()) {
            // Brighter only when the pointer is over the thumb itself or it is being dragged.
            const bool active =
                (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
            fillCapsule(*painter, QRectF(thumb).adjusted(2, 2, -2, -2), white(active ? 0.42 : 0.22));
        }
        painter->restore();
        return;
    }
    if (control == CC_ComboBox) {
        const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!box) return;
        paintCapsuleControl(*painter, QRectF(box->rect).adjusted(0.5, 0.5, -0.5, -0.5), box->state);
        const QRect arrow = subControlRect(control, option, SC_ComboBoxArrow, widget);
        // The arrow area comes from Fusion, since only scroll bars are recomputed here. The box's
        // current text is drawn separately by Qt's combo box label element.
        drawSymbol(*painter, QStringLiteral("chevron.up.chevron.down"), QRectF(arrow), 10, Palette::grey());
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void DarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
        paintCapsuleControl(*painter, QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), option->state);
        return;
    case PE_FrameFocusRect:
        // Each control draws its own ring in its own shape.
        return;
    case PE_PanelLineEdit: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        // The fill and the outline below use the same rounded path of radius 8.
        painter->fillPath(continuousRoundedRect(r, 8), white(0.06));
        const bool focused = option->state & State_HasFocus;
        // Focus shows as a blue 1.5-wide outline; otherwise the outline is faint and 1 wide.
        painter->setPen(QPen(focused ? Palette::blue() : white(0.14), focused ? 1.5 : 1));
        painter->drawPath(continuousRoundedRect(r, 8));
        painter->restore();
        return;
    }
    // The panel above draws the outline, and the 4-pixel frame width set in pixelMetric keeps the
    // text inside it.
    case PE_FrameLineEdit: return;
    case PE_IndicatorCheckBox:
        // A menu's choice shows a check mark beside the chosen entry and nothing beside the others, not a
        // box for each.
        if (qobject_cast<const QMenu*>(widget)) {
            // Unchecked entries draw nothing at all.
            if (option->state & State_On)
                drawSymbol(*painter, QStringLiteral("checkmark"), QRectF(option->rect), 12, Palette::nearWhite());
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void DarkStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    if (element == CE_PushButtonBevel) {
        // The bevel is sent to the same capsule primitive, so both paths Qt uses for button
        // backgrounds look alike.
        drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        return;
    }
    if (element == CE_PushButtonLabel) {
        // Near-white labels whatever the button's palette says about its light background.
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // A copy is changed so the caller's option and palette stay untouched.
            QStyleOptionButton copy(*button);
            copy.palette.setColor(QPalette::ButtonText,
                                  (option->state & State_Enabled) ? Palette::nearWhite() : Palette::grey());
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize DarkStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_PushButton || type == CT_ComboBox) {
        // Buttons and combo boxes are at least kControlHeight tall.
        s.setHeight(std::max(s.height(), kControlHeight));
        // Combo boxes get 12 extra pixels of width for the chevron.
        if (type == CT_ComboBox) s.rwidth() += 12;
    }
    return s;
}

void DarkStyle::polish(QWidget* widget) {
    // Fusion polishes first. Without WA_Hover the MouseOver state is never set, and the hover
    // brightness in paintCapsuleControl and on the scroll bar thumb would never show.
    QProxyStyle::polish(widget);
    // The capsules follow the pointer.
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) || qobject_cast<QScrollBar*>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

} // namespace quelm
