/*
 * Paints the popover rows and places the popover windows. A row is a hover button: it paints its
 * symbol, title, optional detail and check mark itself, and runs its action on click or Return. A
 * Popover is a frameless popup window parented to its anchor's window. It stacks rows in a column,
 * sits below the anchor or, failing that, above it, and stays inside the screen's available area.
 * Up and Down move the focus through its rows. onClosed runs when it is first hidden.
 */
#include "desktop/views/PopoverRow.h"

#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Theme.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quelm {

namespace {
// Row metrics in points: symbol size, the square box it is drawn in, the gap after it, horizontal
// and vertical insets, and the highlight's corner radius.
constexpr double kIconPoints = 15;
constexpr double kIconBox = 22;
constexpr double kSpacing = 12;
constexpr double kInsetX = 10;
constexpr double kInsetY = 8;
constexpr double kRadius = 10;

QFont titleFont() { return Fonts::system(14, QFont::DemiBold); }
QFont detailFont() { return Fonts::style(TextStyle::caption); }
} // namespace

PopoverRow::PopoverRow(const QString& icon, const QString& title, const std::optional<QString>& detail, bool checked,
                       std::function<void()> action, QWidget* parent)
    : HoverButton(parent),
      icon_(icon),
      title_(title),
      detail_(detail),
      checked_(checked) {
    setFocusPolicy(Qt::StrongFocus);
    // A popover's rows are its menu items; the row of the current choice is checked.
    setAccessibleRole(this, QAccessible::MenuItem);
    setAccessibleName(title);
    if (detail) setAccessibleDescription(*detail);
    // Never checkable: a click runs the action and never toggles anything; `checked` is fixed at
    // construction and only shown.
    setCheckable(false);
    if (checked) setAccessibleChecked(this, true);
    // The action is moved into the slot and runs on every click.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize PopoverRow::sizeHint() const {
    double height = QFontMetricsF(titleFont()).height();
    if (detail_) height += 2 + QFontMetricsF(detailFont()).height();
    // Width is always 260. Height example: a 17-point title with a 15-point detail gives 17 + 2 +
    // 15 + 2 × 8 = 50; without the detail it is 17 + 16 = 33.
    return {260, int(std::ceil(height + 2 * kInsetY))};
}

void PopoverRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Pointer hover and keyboard focus give the same highlight, so arrow-key navigation is
    // visible.
    if (hover() || hasFocus()) painter.fillPath(continuousRoundedRect(r, kRadius), Palette::white10());
    const QColor text = Palette::nearWhite();
    drawSymbol(painter, icon_, QRectF(kInsetX, r.center().y() - kIconBox / 2, kIconBox, kIconBox), kIconPoints, text);
    const double left = kInsetX + kIconBox + kSpacing;
    // With a check mark, the text stops 16.25 + 12 points earlier, so it never runs under the
    // mark.
    const double right = r.width() - kInsetX - (checked_ ? 13 * 1.25 + kSpacing : 0);
    const QFontMetricsF titleMetrics(titleFont());
    // The title and detail are centred together as one block in the row's height.
    const double block = titleMetrics.height() + (detail_ ? 2 + QFontMetricsF(detailFont()).height() : 0);
    double y = r.center().y() - block / 2;
    painter.setFont(titleFont());
    painter.setPen(text);
    painter.drawText(QRectF(left, y, right - left, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title_, Qt::ElideRight, right - left));
    if (detail_) {
        y += titleMetrics.height() + 2;
        painter.setFont(detailFont());
        painter.setPen(Palette::grey());
        painter.drawText(QRectF(left, y, right - left, QFontMetricsF(detailFont()).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, *detail_);
    }
    if (checked_) {
        const double side = 13 * 1.25;
        drawSymbol(painter, QStringLiteral("checkmark"),
                   QRectF(r.width() - kInsetX - side, r.center().y() - side / 2, side, side), 13, Palette::blue());
    }
}

Popover::Popover(QWidget* anchor, int width, int spacing, std::function<void()> onClosed)
    : QFrame(anchor->window(), Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      anchor_(anchor),
      onClosed_(std::move(onClosed)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // It deletes itself once closed, so whoever opens it keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleRole(this, QAccessible::PopupMenu);
    // Falls back to the anchor's "text" property when the anchor has no accessible name.
    setAccessibleName(anchor->accessibleName().isEmpty() ? anchor->property("text").toString()
                                                         : anchor->accessibleName());
    // In the tree under the button that opened it, while it is open.
    setAccessiblePopup(anchor, this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(10, 10, 10, 10);
    column_->setSpacing(spacing);
    setFixedWidth(width);
}

void Popover::addRow(QWidget* row) { column_->addWidget(row); }

void Popover::popUp() {
    // Sized to its rows first, because the placement below relies on height() and width().
    adjustSize();
    // Below the anchor, its trailing edge on the anchor's; above it where the screen has no room below,
    // and moved sideways into the screen's available area where it would reach past its edge.
    QPoint at = anchor_->mapToGlobal(QPoint(anchor_->width() - width(), anchor_->height() + 6));
    if (const QScreen* screen = anchor_->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::bottom is inclusive, hence +1. Example: area 0–799 and a popover 150 tall at y
        // 700 ends at 850 > 800, so it moves to 6 points above the anchor. If that is above the
        // screen's top, it is pinned at 800 − 150 = 650.
        if (at.y() + height() > area.bottom() + 1) {
            const int above = anchor_->mapToGlobal(QPoint(0, 0)).y() - 6 - height();
            at.setY(above >= area.top() ? above : area.bottom() + 1 - height());
        }
        // The upper bound never falls below area.left(), so the clamp stays valid when the popover
        // is wider than the area; it then starts at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        // A popover taller than the area keeps its top on screen.
        at.setY(std::max(at.y(), area.top()));
    }
    move(at);
    show();
    // Only a widget item can take focus; an empty column, or a spacer first, leaves the focus
    // where it is.
    if (QLayoutItem* first = column_->itemAt(0); first && first->widget())
        first->widget()->setFocus(Qt::PopupFocusReason);
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel outline falls on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(continuousRoundedRect(r, 14), QColor(0x1c, 0x1d, 0x24));
    strokeContinuousRoundedRectInside(painter, r, 14, QPen(Palette::white10(), 1));
}

void Popover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // std::exchange empties onClosed_ before calling it, so it runs only once, even if the popover
    // is hidden again or the callback hides it.
    if (onClosed_) std::exchange(onClosed_, nullptr)();
}

void PopoverRow::keyPressEvent(QKeyEvent* event) {
    // Return chooses the row as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    HoverButton::keyPressEvent(event);
}

void Popover::keyPressEvent(QKeyEvent* event) {
    // Up and Down move between the rows as Tab does.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // Down moves to the next row and Up to the previous one, as Tab and Shift+Tab would.
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace quelm
