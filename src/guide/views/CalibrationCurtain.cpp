/*
 * Draws the screen-covering curtain shown while a launched game's window is placed, together with
 * its cancel button and its window. CurtainWindow owns one CalibrationCurtain sized to the whole
 * window, and the curtain lays out a single centred column of logo, spinner, title, line and
 * button in layout(). Both paintEvent and placeChildren take their rectangles from that layout, so
 * the painted items and the child widgets line up. A click on the button runs the cancel callback,
 * which the window forwards to GuidePlacement::cancelLaunch only while that object still exists.
 * The window fades by animating its own opacity from 1 to 0, and show always restores full
 * opacity.
 */
#include "guide/views/CalibrationCurtain.h"

#include "guide/GuidePlacement.h"
#include "l10n/Localization.h"
#include "ui/ControllerButtons.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/KeptInFront.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace quelm {

namespace {

// Measures, in points.
constexpr double kCalibrationCurtainSpacing = 26;
constexpr double kLogoSide = 110;
constexpr double kLogoShadowRadius = 30;
constexpr double kSpinnerSide = 32; // a large spinner
constexpr double kGlowRadius = 600;
constexpr double kTitlePoints = 34;
constexpr double kButtonGap = 10; // more above the button
constexpr double kButtonHeight = 44;
constexpr double kButtonPadding = 16;
constexpr double kBadgeSide = 26;
constexpr double kBadgeGap = 10;
constexpr double kButtonTextPoints = 15;
constexpr double kBadgePoints = 13;

QFont titleFont() { return Fonts::rounded(kTitlePoints, QFont::ExtraBold); } // heavy, rounded
QFont lineFont() { return Fonts::style(TextStyle::title3); }
QFont buttonFont() { return Fonts::system(kButtonTextPoints, QFont::DemiBold); }

QString titleText() { return localized(QStringLiteral("Setting the game up on this screen…")); }
QString lineText() { return localized(QStringLiteral("Don't touch anything: it takes a few seconds.")); }
QString buttonText() { return localized(QStringLiteral("Cancel the launch")); }

// White at the given opacity, from 0 to 1; used for the button's fill and outline.
QColor white(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

// The size the text takes in the given font, as preparedText measures it; sizeHint and layout both
// rely on it.
QSizeF textSize(const QFont& font, const QString& text) { return preparedText(font, text).size; }

} // namespace

// ---- the button ----

CurtainCancelButton::CurtainCancelButton(QWidget* parent)
    : QPushButton(parent) {
    setText(buttonText());
    setAccessibleName(buttonText());
    setFocusPolicy(Qt::NoFocus); // the curtain never takes the keyboard
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

// Width is padding, badge, gap, text width and padding, rounded up; the height is fixed. For
// example, a text 120 wide gives 16 + 26 + 10 + 120 + 16 = 188 by 44.
QSize CurtainCancelButton::sizeHint() const {
    const double width =
        kButtonPadding + kBadgeSide + kBadgeGap + textSize(buttonFont(), buttonText()).width() + kButtonPadding;
    return QSizeF(std::ceil(width), kButtonHeight).toSize();
}

void CurtainCancelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    // The fill brightens from 8 % to 16 % white while the button is held down.
    fillCapsule(painter, frame, white(isDown() ? 0.16 : 0.08));
    strokeCapsuleInside(painter, frame, white(0.20), 1);

    // The badge sits at the left padding, centred vertically.
    const QRectF badge(kButtonPadding, (frame.height() - kBadgeSide) / 2, kBadgeSide, kBadgeSide);
    painter.setPen(Qt::NoPen);
    // Falls back to the palette's red when buttonColor has no colour for "B".
    painter.setBrush(buttonColor(QStringLiteral("B")).value_or(Palette::red()));
    painter.drawEllipse(badge);
    // The badge's letter is the controller's, never translated.
    drawPreparedText(painter, badge, Qt::AlignCenter, Fonts::rounded(kBadgePoints, QFont::ExtraBold), Qt::white,
                     QStringLiteral("B"));

    // The label takes the width left between the badge's gap and the right padding, at full
    // height.
    const QRectF label(badge.right() + kBadgeGap, 0, frame.width() - badge.right() - kBadgeGap - kButtonPadding,
                       frame.height());
    drawPreparedText(painter, label, Qt::AlignLeft | Qt::AlignVCenter, buttonFont(), Palette::nearWhite(),
                     buttonText());
}

// ---- the curtain ----

CalibrationCurtain::CalibrationCurtain(std::function<void()> cancel, QWidget* parent)
    : QWidget(parent),
      cancel_(std::move(cancel)) {
    // The two sentences are painted rather than child widgets, so they reach accessibility only
    // through this name and description.
    setAccessibleName(titleText());
    setAccessibleDescription(lineText());
    setAccessibleRole(this, QAccessible::Pane);
    setFocusPolicy(Qt::NoFocus);
    button_ = new CurtainCancelButton(this);
    button_->setObjectName(QStringLiteral("curtainCancel"));
    // The check avoids calling an empty std::function, which would throw.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (cancel_) cancel_();
    });
    spinner_ = new ProgressSpinner(kSpinnerSide, this);
    spinner_->setColor(Qt::white);
}

CalibrationCurtain::Layout CalibrationCurtain::layout() const {
    const QSizeF title = textSize(titleFont(), titleText());
    const QSizeF line = textSize(lineFont(), lineText());
    const QSizeF button = button_->sizeHint();
    const double height = kLogoSide + kCalibrationCurtainSpacing + kSpinnerSide + kCalibrationCurtainSpacing +
                          title.height() + kCalibrationCurtainSpacing + line.height() + kCalibrationCurtainSpacing +
                          kButtonGap + button.height();
    const double cx = width() / 2.0;
    double y = (this->height() - height) / 2.0;
    Layout l;
    // Returns a rectangle centred on cx at the current y, then moves y past it and one spacing;
    // the spacing added after the button is never used.
    auto centred = [&](QSizeF size) {
        const QRectF r(cx - size.width() / 2, y, size.width(), size.height());
        y += size.height() + kCalibrationCurtainSpacing;
        return r;
    };
    l.logo = centred(QSizeF(kLogoSide, kLogoSide));
    l.spinner = centred(QSizeF(kSpinnerSide, kSpinnerSide));
    l.title = centred(title);
    l.line = centred(line);
    y += kButtonGap;
    l.button = centred(button);
    return l;
}

void CalibrationCurtain::placeChildren() {
    const Layout l = layout();
    // The button keeps its own sizeHint size, placed at the rounded top-left of its layout
    // rectangle.
    button_->setGeometry(QRect(QPoint(qRound(l.button.x()), qRound(l.button.y())), button_->sizeHint()));
    spinner_->setGeometry(l.spinner.toAlignedRect());
}

// Child placement depends only on the widget's size, so it is redone on each resize.
void CalibrationCurtain::resizeEvent(QResizeEvent*) { placeChildren(); }

void CalibrationCurtain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = QRectF(rect());
    // Source mode replaces the pixels instead of blending, so the translucent window holds exactly
    // this black (0.94 × 255 = 239.7, rounded to 240).
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, QColor(0, 0, 0, int(std::lround(0.94 * 255))));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintGlow(painter, area, area.center(), kGlowRadius, Palette::splashBlue(), 0.30);

    const Layout l = layout();
    QColor shadow = Palette::splashBlue();
    shadow.setAlphaF(0.8f);
    // The logo drawn blurred in blue at 80 % with a 30-point radius forms its shadow, and the
    // sharp logo is then drawn over it.
    paintBlurredShape(painter, l.logo, shadow, kLogoShadowRadius, QStringLiteral("curtain-logo-shadow"),
                      [](QPainter& p, const QRectF& r) { drawNamedImage(p, QStringLiteral("Logo"), r); });
    drawNamedImage(painter, QStringLiteral("Logo"), l.logo);

    drawPreparedText(painter, l.title, Qt::AlignCenter, titleFont(), Palette::nearWhite(), titleText());
    drawPreparedText(painter, l.line, Qt::AlignCenter, lineFont(), Palette::grey(), lineText());
}

// ---- the window ----

CurtainWindow::CurtainWindow(GuidePlacement& placement)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus) {
    // Together with WindowDoesNotAcceptFocus, this leaves the game active while the curtain is
    // shown.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(localized(QStringLiteral("Setting the game up on this screen…")));
    // Guarded so a click after the placement object is destroyed does nothing.
    QPointer<GuidePlacement> owner(&placement);
    content_ = new CalibrationCurtain(
        [owner] {
            if (owner) owner->cancelLaunch();
        },
        this);
    // Runs from opaque to transparent; fade sets the duration on each call.
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(1.0);
    fade_->setEndValue(0.0);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
    inFront_ = KeptInFront::install(this, false); // above the game entering full screen behind it
}

// Stopping the fade first means a curtain caught mid-fade reappears fully opaque. The screen
// rectangle is widened to whole pixels and the content covers all of it.
void CurtainWindow::show(const QRectF& screen) {
    fade_->stop();
    const QRect area = screen.toAlignedRect();
    setGeometry(area);
    content_->setGeometry(0, 0, area.width(), area.height());
    setWindowOpacity(1.0);
    const bool wasVisible = QWidget::isVisible();
    QWidget::show();
    raise();
    // On an already visible window, QWidget::show changes nothing, so the front placement is
    // asserted again through KeptInFront.
    if (wasVisible) inFront_->bringForward();
    update();
}

// With motion off or a non-positive time it returns at once, so the curtain stays opaque until
// orderOut. The time becomes whole milliseconds, for example 0.25 s gives 250.
void CurtainWindow::fade(double seconds) {
    if (!Motion::enabled() || seconds <= 0) return;
    fade_->stop();
    fade_->setDuration(int(std::lround(seconds * 1000)));
    fade_->start();
}

// The fade is stopped so it cannot keep changing the opacity of the hidden window; the next show
// resets the opacity to 1.
void CurtainWindow::orderOut() {
    fade_->stop();
    hide();
}

// Forwards to QWidget, answering the GuideCurtain query with the widget's own visibility.
bool CurtainWindow::isVisible() const { return QWidget::isVisible(); }

// Each call of the returned factory makes a new curtain window bound to the given placement.
GuideCurtainFactory curtainFactory() {
    return [](GuidePlacement& placement) -> std::unique_ptr<GuideCurtain> {
        return std::make_unique<CurtainWindow>(placement);
    };
}

} // namespace quelm
