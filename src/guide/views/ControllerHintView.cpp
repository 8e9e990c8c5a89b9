/*
 * Draws and shows the amber-edged capsule that asks whether the controller responds in the named
 * emulator. ControllerHintView paints the capsule with its controller bubble, the title and a help
 * line holding the share glyph. It opens help when clicked and dismisses through its round close
 * button. ControllerHintWindow hosts the view in a frameless panel that takes no focus and follows
 * GuideCapsule's controller hint: each hintChanged signal calls refresh, which hides the panel,
 * places and fades it in, or fades it out, by the hint's phase. Both callbacks reach the
 * GuideOverlay through a QPointer, so they do nothing once it is gone.
 */
#include "guide/views/ControllerHintView.h"

#include "guide/GuideLayout.h"
#include "l10n/Localization.h"
#include "platform/AppWindows.h"
#include "platform/TextFormat.h"
#include "platform/WindowSystem.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/GuideShortcutChip.h"
#include "ui/views/KeptInFront.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace quelm {

namespace {

constexpr double kPaddingX = 18;
constexpr double kPaddingY = 12;
constexpr double kControllerHintViewSpacing = 14;
constexpr double kBubble = 44;
constexpr double kClose = 28;
constexpr double kControllerHintViewGlyphSize = 11;

QFont controllerHintViewTitleFont() { return Fonts::system(16, QFont::Bold); }
QFont controllerHintViewLineFont() { return Fonts::system(13, QFont::Medium); }
// The round close button: "xmark" on a white 0.1 disc; named like its tooltip.
class CloseButton final : public QAbstractButton {
public:
    // A fixed 28-point square that takes no focus; the accessible name copies the tooltip, so both
    // read the localized "Close".
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(int(kClose), int(kClose));
        setToolTip(localized(QStringLiteral("Close")));
        setAccessibleName(toolTip());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The disc goes from 10 % to 20 % white while pressed.
        p.setBrush(QColor::fromRgbF(1, 1, 1, isDown() ? 0.2f : 0.1f));
        p.drawEllipse(QRectF(rect()));
        drawSymbol(p, QStringLiteral("xmark"), QRectF(rect()), 12, Palette::nearWhite());
    }
};

} // namespace

// The dismiss callback lives only in the close button's connection; open_ is kept for clicks on
// the view itself.
ControllerHintView::ControllerHintView(const QString& emulator, std::function<void()> open,
                                       std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent),
      emulator_(emulator),
      open_(std::move(open)) {
    setAccessibleRole(this, QAccessible::Button);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    close_ = new CloseButton(this);
    close_->setObjectName(QStringLiteral("controllerHintClose"));
    connect(close_, &QAbstractButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss) dismiss();
    });
    setEmulator(emulator);
}

QString ControllerHintView::title() const {
    // format puts the emulator's name in place of "%@".
    return format(localized(QStringLiteral("Controller not responding in %@?")), emulator_);
}

void ControllerHintView::setEmulator(const QString& emulator) {
    emulator_ = emulator;
    setAccessibleName(title());
    // The tooltip joins the two localized halves around the untranslated " View + Menu ", where
    // the painted line shows the glyph.
    setToolTip(localized(QStringLiteral("Click here, or")) + QStringLiteral(" View + Menu ") +
               localized(QStringLiteral("for the steps")));
    update();
}

// A capsule with a radius of half the height, turned into a polygon region; the window uses it as
// its mask when no compositor runs.
QRegion ControllerHintView::shape() const {
    QPainterPath path;
    const QRectF r(rect());
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return QRegion(path.toFillPolygon().toPolygon());
}

void ControllerHintView::resizeEvent(QResizeEvent*) {
    // Keeps the close button inside the right padding, centred vertically: in a 620 × 92 view it
    // lands at 574, 32.
    close_->move(int(width() - kPaddingX - kClose), int((height() - kClose) / 2));
}

void ControllerHintView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    fillCapsule(p, r, QColor::fromRgbF(0, 0, 0, 0.88f));
    strokeCapsuleInside(p, r, withAlpha(Palette::amber(), 0.6), 1.5);

    double x = kPaddingX;
    // The bubble starts at the left padding, centred vertically.
    const QRectF bubble(x, (r.height() - kBubble) / 2, kBubble, kBubble);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Palette::amber(), 0.22));
    p.drawEllipse(bubble);
    drawSymbol(p, QStringLiteral("gamecontroller.fill"), bubble, 20, Palette::amber());
    x += kBubble + kControllerHintViewSpacing;

    // The text stops before the close button with a gap of at least 8 points, here 14: in a
    // 620-wide view it ends at 560.
    const double textRight = width() - kPaddingX - kClose - std::max(8.0, kControllerHintViewSpacing);
    const QFontMetricsF tm(controllerHintViewTitleFont()), lm(controllerHintViewLineFont());
    const double spacing = 3;
    // Title and line stack with 3 points between them, and the block is centred vertically.
    const double block = tm.height() + spacing + lm.height();
    double y = (r.height() - block) / 2;
    p.setFont(controllerHintViewTitleFont());
    p.setPen(Palette::nearWhite());
    // The title is cut with an ellipsis at the right when it is too long for its space.
    p.drawText(QRectF(x, y, textRight - x, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title(), Qt::ElideRight, textRight - x));
    y += tm.height() + spacing;
    p.setFont(controllerHintViewLineFont());
    p.setPen(Palette::grey());
    const QString before = localized(QStringLiteral("Click here, or"));
    const QString after = localized(QStringLiteral("for the steps"));
    const double beforeWidth = lm.horizontalAdvance(before);
    // Drawn one point wider than its measured advance, so its rectangle does not cut it short.
    p.drawText(QRectF(x, y, beforeWidth + 1, lm.height()), Qt::AlignLeft | Qt::AlignVCenter, before);
    // Six points separate the glyph from the text on each side.
    double lx = x + beforeWidth + 6;
    const QSizeF glyph = ShareGlyph::extent(kControllerHintViewGlyphSize);
    ShareGlyph::paint(p, QPointF(lx, y + (lm.height() - glyph.height()) / 2), kControllerHintViewGlyphSize,
                      Palette::nearWhite());
    lx += glyph.width() + 6;
    p.setPen(Palette::grey());
    // Clamped to zero so the width never goes negative when the glyph already reaches past
    // textRight.
    p.drawText(QRectF(lx, y, std::max(0.0, textRight - lx), lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               lm.elidedText(after, Qt::ElideRight, std::max(0.0, textRight - lx)));
}

void ControllerHintView::mouseReleaseEvent(QMouseEvent* event) {
    // Help opens only on a left-button release inside the view, so a press dragged outside and
    // released there does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_) open_();
}

// ---- the panel ----

ControllerHintWindow::ControllerHintWindow(GuideOverlay& guide)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus),
      guide_(guide) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Quelm"));
    // Creating the native window first gives windowHandle a window to carry the floating-panel
    // property.
    create();
    windowHandle()->setProperty(AppWindows::floatingPanelProperty(), true);
    // A first size only; refresh replaces it with the frame for the hint's screen.
    setGeometry(0, 0, 620, 92);
    QPointer<GuideOverlay> guarded(&guide_);
    view_ = new ControllerHintView(
        QString(),
        [guarded] {
            if (guarded) guarded->openControllerHelp();
        },
        [guarded] {
            if (guarded) guarded->capsule().hideControllerHint();
        },
        this);
    view_->setGeometry(rect());
    connect(&fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
    // Every change of the capsule's controller hint goes through refresh.
    connect(&guide_.capsule(), &GuideCapsule::hintChanged, this, &ControllerHintWindow::refresh);
    KeptInFront::install(this, false);
    refresh();
}

void ControllerHintWindow::refresh() {
    const ControllerHint& hint = guide_.capsule().controllerHint();
    // The previous phase is kept so a repeated fadingOut signal does not restart the fade.
    const HintPhase was = shownPhase_;
    shownPhase_ = hint.phase;
    switch (hint.phase) {
    // The hidden phase hides at once, with no fade.
    case HintPhase::hidden: hide(); return;
    case HintPhase::shown: {
        QRectF screen = hint.screen;
        // An empty hint screen falls back to the main display, and to 1280 × 800 when that is
        // unknown.
        if (screen.isEmpty()) screen = WindowSystem::shared().mainDisplayBounds().value_or(QRectF(0, 0, 1280, 800));
        setGeometry(hintPanelFrame(screen).toAlignedRect());
        view_->setGeometry(rect());
        view_->setEmulator(hint.emulator);
        setAccessibleName(view_->accessibleName());
        // With a compositor, the translucent background shows the rounded edge; without one, the
        // mask cuts the window to the capsule.
        if (WindowSystem::shared().compositorRunning())
            clearMask();
        else
            setMask(view_->shape());
        // Each shown refresh starts from transparent and fades in, even when the panel was already
        // visible.
        setWindowOpacity(0);
        show();
        raise();
        fadeTo(1, GuideCapsule::kHintFadeIn);
        return;
    }
    case HintPhase::fadingOut:
        if (was != HintPhase::fadingOut) fadeTo(0, GuideCapsule::kHintFadeOut);
        return;
    }
}

// A running fade is stopped and the new one starts from the current opacity; with motion off the
// opacity jumps straight to the end value. The time is truncated to whole milliseconds.
void ControllerHintWindow::fadeTo(double opacity, double seconds) {
    fade_.stop();
    if (!Motion::enabled()) {
        setWindowOpacity(opacity);
        return;
    }
    fade_.setStartValue(windowOpacity());
    fade_.setEndValue(opacity);
    fade_.setDuration(int(seconds * 1000));
    fade_.setEasingCurve(Motion::easeInOut());
    fade_.start();
}

} // namespace quelm
