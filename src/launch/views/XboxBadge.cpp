/*
 * Draws and sizes two top-bar controls: the controller badge and the round help button. The
 * badge's sizeHint and paintEvent use the same constants and caption widths, so the drawn layout
 * fits the width the badge asks for. setCompact switches between the picture alone and the picture
 * with captions and arrow. The help button keeps open_ and a guarded pointer to its sheet: setOpen
 * builds a SheetPanel over the "RootView" ancestor, and the sheet's callback clears open_, so the
 * next click opens it again.
 */
#include "launch/views/XboxBadge.h"

#include "feedback/views/GuideCenterView.h"
#include "l10n/Localization.h"
#include "platform/Browser.h"
#include "platform/NotificationCenter.h"
#include "ui/Palette.h"
#include "ui/WhyXbox.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/Panels.h"
#include "ui/views/Sheet.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

namespace quelm {

namespace {
// Horizontal layout in pixels, shared by sizeHint and paintEvent: the margin before the picture,
// the picture's frame, the margin after it in full or compact form, and the gap between the
// picture, the captions and the arrow.
constexpr double kPictureWidth = 44;
constexpr double kPictureHeight = 30;
constexpr double kLeading = 4;
constexpr double kTrailing = 12;
constexpr double kTrailingCompact = 6;
constexpr double kSpacing = 8;

QString captionTop() { return localized(QStringLiteral("PLAYS BEST WITH")); }
QString captionBottom() { return localized(QStringLiteral("Xbox Controller")); }
QFont topFont() {
    QFont f = Fonts::system(8, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}
QFont bottomFont() { return Fonts::system(12, QFont::Bold); }
constexpr double kArrowSide = 10;

// Both caption lines start at the same x, so their column is as wide as the wider caption. The
// width is measured again on every call.
double textWidth() {
    return std::max(QFontMetricsF(topFont()).horizontalAdvance(captionTop()),
                    QFontMetricsF(bottomFont()).horizontalAdvance(captionBottom()));
}

// The picture scaled to fill its frame, shown only in its soft round middle.
void paintBadgePicture(QPainter& painter, const QRectF& frame) {
    // The centre is given in the frame's own coordinates, because the drawing lambda receives a
    // local rect. The radius of 22 is half the 44-pixel width, so the picture is solid out to 6
    // points from its middle and fades to nothing at its left and right edges. Its corners, about
    // 26.6 points out, are fully hidden.
    QRadialGradient mask(QPointF(frame.width() / 2, frame.height() / 2), 22);
    mask.setColorAt(0, Qt::black);
    mask.setColorAt(6.0 / 22, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    paintMasked(
        painter, frame,
        [](QPainter& p, const QRectF& local) { drawNamedImageFilling(p, QStringLiteral("XboxController"), local); },
        mask);
}

} // namespace

// The fixed height and Fixed size policy make layouts keep the badge at exactly its sizeHint.
XboxBadge::XboxBadge(bool compact, QWidget* parent)
    : HoverButton(parent),
      compact_(compact) {
    setObjectName(QStringLiteral("XboxBadge"));
    setAccessibleRole(this, QAccessible::Link);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The tooltip also serves as the accessible name, so screen readers announce where a click
    // leads.
    const QString tip = localized(QStringLiteral("Get an Xbox Wireless Controller on Microsoft's website"));
    setToolTip(tip);
    setAccessibleName(tip);
    connect(this, &QAbstractButton::clicked, this, [] { Browser::shared().openURL(controllerPageURL()); });
}

// Returning early on no change avoids a needless relayout. updateGeometry is needed because the
// width from sizeHint changes and layouts must ask for it again.
void XboxBadge::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    updateGeometry();
    update();
}

// Compact: 4 + 44 + 6 = 54, giving 54 x 38. Full: 4 + 44 + 8 + caption width + 8 + 10 + 12, so a
// 100-pixel caption column gives 186.
QSize XboxBadge::sizeHint() const {
    double w = kLeading + kPictureWidth;
    if (compact_) {
        w += kTrailingCompact;
    } else {
        w += kSpacing + textWidth() + kSpacing + kArrowSide + kTrailing;
    }
    // Rounding up keeps a fractional caption width from clipping the last pixel.
    return {int(std::ceil(w)), kHeight};
}

void XboxBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    QColor fill = Palette::splashBlue();
    fill.setAlphaF(hover() ? 0.22f : 0.12f);
    fillCapsule(p, r, fill);
    QColor edge = Palette::splashBlue();
    edge.setAlphaF(0.5f);
    strokeCapsuleInside(p, r, edge);
    // The picture is centred vertically: (38 - 30) / 2 = 4 pixels from the top.
    paintBadgePicture(p, QRectF(kLeading, (height() - kPictureHeight) / 2, kPictureWidth, kPictureHeight));
    if (compact_) return;
    const double x = kLeading + kPictureWidth + kSpacing;
    const QFontMetricsF top(topFont());
    const QFontMetricsF bottom(bottomFont());
    // The two caption lines are stacked and centred together, not each on its own.
    const double y = (height() - top.height() - bottom.height()) / 2;
    p.setFont(topFont());
    p.setPen(Palette::splashBlue());
    // The 4 spare pixels keep drawText from clipping a caption at its exactly measured width.
    p.drawText(QRectF(x, y, textWidth() + 4, top.height()), Qt::AlignLeft | Qt::AlignVCenter, captionTop());
    p.setFont(bottomFont());
    p.setPen(Palette::nearWhite());
    p.drawText(QRectF(x, y + top.height(), textWidth() + 4, bottom.height()), Qt::AlignLeft | Qt::AlignVCenter,
               captionBottom());
    // The arrow sits one kSpacing after the caption column, across the full height, matching the
    // terms in sizeHint.
    drawSymbol(p, QStringLiteral("arrow.up.right"), QRectF(x + textWidth() + kSpacing, 0, kArrowSide, height()), 9,
               Palette::grey());
}

WhyXboxButton::WhyXboxButton(AppState* appState, QWidget* parent)
    : QAbstractButton(parent),
      appState_(appState) {
    setObjectName(QStringLiteral("WhyXboxButton"));
    setCursor(Qt::PointingHandCursor);
    // Tab-only focus means a click doesn't take focus, so the focus ring in paintEvent appears
    // only for keyboard users.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(kSide, kSide);
    const QString tip = localized(QStringLiteral("Guide: every feature explained"));
    setToolTip(tip);
    setAccessibleName(tip);
    connect(this, &QAbstractButton::clicked, this, &WhyXboxButton::toggle);
    // Any window-wide request to close menus also closes the guide. close() does nothing when it
    // is already closed.
    NotificationCenter::defaultCenter().observe(closeWindowMenusName(), this, [this] { close(); });
}

void WhyXboxButton::toggle() { setOpen(!open_); }
void WhyXboxButton::close() { setOpen(false); }

// The guard means toggling to the current state neither builds a second sheet nor closes a missing
// one.
void WhyXboxButton::setOpen(bool open) {
    if (open_ == open) return;
    open_ = open;
    if (open) {
        // The sheet covers the window root (the top-level content), whatever holds the button.
        QWidget* root = this;
        while (root->parentWidget() && root->objectName() != QLatin1String("RootView")) root = root->parentWidget();
        // The sheet's callback may run after this button is destroyed, so it holds a guarded
        // pointer.
        QPointer<WhyXboxButton> self(this);
        auto* guide = new GuideCenterView(appState_, GuideCenterView::startArticle());
        sheet_ = new SheetPanel(
            guide,
            [self] {
                // Only the flag is cleared here, without going through setOpen, so the sheet that
                // is already closing isn't asked to close again.
                if (self) self->open_ = false;
            },
            root);
        sheet_->setObjectName(QStringLiteral("GuideSheet"));
        sheet_->setGeometry(root->rect());
        sheet_->show();
        // Raising the sheet puts it above the root's other children, which it covers.
        sheet_->raise();
    } else if (sheet_) {
        // open_ is already false at this point.
        sheet_->closeSheet();
    }
}

// A 30-pixel circle with a faint fill. The edge is inset by half a pixel so its 1-pixel stroke
// stays inside the widget.
void WhyXboxButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    QColor fill = Palette::splashBlue();
    fill.setAlphaF(0.18f);
    p.setBrush(fill);
    p.drawEllipse(r);
    QColor edge = Palette::splashBlue();
    edge.setAlphaF(0.5f);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    drawSymbol(p, QStringLiteral("questionmark"), r, 13, palette().color(QPalette::WindowText));
    if (hasFocus()) {
        p.setPen(QPen(Palette::nearWhite(), 1.5));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
}

} // namespace quelm
