/*
 * Sizes and paints the on/off switch. sizeHint and paintEvent keep the label's layout in step:
 * both use kGap and the same callout font, and both show the label only when it is not hidden and
 * not empty.
 */
#include "ui/views/ToggleSwitch.h"

#include "ui/Palette.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quelm {

namespace {
constexpr int kGap = 8;
QFont toggleSwitchLabelFont() { return Fonts::style(TextStyle::callout); }
} // namespace

ToggleSwitch::ToggleSwitch(const QString& label, bool labelHidden, QWidget* parent)
    : QAbstractButton(parent),
      labelHidden_(labelHidden) {
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    // The 4 extra points leave 2 on each side of the track for the focus ring drawn 2 points
    // outside it; with no label the hint is 36 x 22.
    double w = kTrackWidth + 4;
    if (!labelHidden_ && !text().isEmpty())
        w += kGap + QFontMetricsF(toggleSwitchLabelFont()).horizontalAdvance(text());
    return {int(std::ceil(w)), kTrackHeight + 4};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The track keeps 2 points from the right edge and is centred vertically, so any width beyond
    // the hint goes to the label's side.
    const QRectF track(width() - kTrackWidth - 2, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    if (!labelHidden_ && !text().isEmpty()) {
        p.setFont(toggleSwitchLabelFont());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(0, 0, track.left() - kGap, height()), Qt::AlignRight | Qt::AlignVCenter, text());
    }
    fillCapsule(p, track, isChecked() ? Palette::green() : QColor::fromRgbF(1, 1, 1, 0.18f));
    const double knob = kTrackHeight - 4;
    // The knob is 14 points across (18 - 4) and sits 2 points in from the left end when off, or
    // from the right end when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) strokeCapsuleInside(p, track.adjusted(-2, -2, 2, 2), Palette::blue(), 1.5);
}

} // namespace quelm
