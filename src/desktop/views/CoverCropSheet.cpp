/*
 * Lets the user frame a game's cover image by dragging, pinching, scrolling or using a slider,
 * then crops the picture and hands the result to the artwork store. Every kind of input changes
 * the shared CoverFraming and then calls `framingChanged`, which moves the slider to match
 * (guarded so that the move does not feed back) and repaints the frame. The frame paints from the
 * sheet's shown zoom and offset. These are normally the framing's own values, but after Reset they
 * spring back from the old values while the framing is already reset. While the sheet is visible
 * it filters every application event, so it can zoom on wheel events over the frame and tighten
 * its layout when the window is resized.
 */
#include "desktop/views/CoverCropSheet.h"

#include "l10n/Localization.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/Pill.h"
#include "ui/views/Shadows.h"
#include "ui/views/Sheet.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include <cmath>

namespace quelm {

namespace {

// Slider value equals zoom × 1000. Example: zoom 1 is 1000 and zoom 2.5 is 2500.
constexpr int kSliderSteps = 1000; // slider units per zoom unit
constexpr double kSpringResponse = 0.3;
constexpr double kSpringDamping = 0.825;
// A pinch has to move the accumulated magnification at least 0.01 away from 1 before it changes
// the framing, so small jitter at the start of a gesture is ignored.
constexpr double kPinchMinimum = 0.01;

// A symbol in a fixed square.
class Glyph final : public QWidget {
public:
    Glyph(const QString& symbol, const QColor& color, QWidget* parent)
        : QWidget(parent),
          symbol_(symbol),
          color_(color) {
        setFixedSize(20, 20);
        // Mouse events pass through the glyph to the zoom row beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        drawSymbol(p, symbol_, QRectF(rect()), 15, color_);
    }

private:
    QString symbol_;
    QColor color_;
};

} // namespace

// ---- The frame ----------------------------------------------------------------------------------------

CoverCropFrame::CoverCropFrame(CoverCropSheet& sheet, QWidget* parent)
    : QWidget(parent),
      sheet_(sheet) {
    setObjectName(QStringLiteral("CoverCropSheet.frame"));
    setFixedSize(int(CoverFraming::kFrameWidth), int(CoverFraming::kFrameHeight));
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(localized("Frame the cover"));
    setAccessibleDescription(localized("Drag to move the image. Pinch, scroll or use the slider to zoom."));
}

void CoverCropFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    const QPainterPath shape = continuousRoundedRect(r, kRadius);
    const CoverFraming& framing = sheet_.framing();
    const QImage& image = sheet_.request().image;
    p.save();
    p.setClipPath(shape);
    p.fillRect(r, Palette::nearBlack());
    if (!image.isNull()) {
        // Image pixels are scaled by the shown zoom times the framing's fill scale and centred on
        // the frame's centre moved by the offset. Example: 600×400 pixels at s = 0.5 are drawn
        // 300×200 around that point.
        const double s = sheet_.shownZoom() * framing.fillScale();
        const QSizeF pixels = framing.pixels();
        const QSizeF drawn(pixels.width() * s, pixels.height() * s);
        const QSizeF offset = sheet_.shownOffset();
        const QPointF centre = r.center() + QPointF(offset.width(), offset.height());
        p.drawImage(QRectF(centre - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), image);
    }
    // The rule of thirds.
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 1));
    for (int i = 1; i < 3; ++i) {
        // Rounding and adding 0.5 puts each one-pixel line on a pixel centre so it stays sharp.
        // Example: a width of 300 gives x = 100.5 and x = 200.5.
        const double x = std::round(r.width() * i / 3) + 0.5;
        const double y = std::round(r.height() * i / 3) + 0.5;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    // Restoring first removes the clip, so the 2-point border is drawn over the rounded edge
    // rather than being clipped away.
    p.restore();
    strokeContinuousRoundedRectInside(p, r, kRadius, QPen(QColor::fromRgbF(1, 1, 1, 0.8f), 2));
}

void CoverCropFrame::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    QWidget::enterEvent(event);
}

void CoverCropFrame::leaveEvent(QEvent* event) {
    hovering_ = false;
    QWidget::leaveEvent(event);
}

void CoverCropFrame::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a possible drag. A new press clears `dragging_`, so a drag
    // starts again only after the movement threshold is crossed.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position();
    event->accept();
}

void CoverCropFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return QWidget::mouseMoveEvent(event);
    const QPointF moved = event->position() - pressAt_;
    // `moved` is measured from the press point, so the framing receives the total translation
    // since the press. Movements shorter than the threshold count as a click and do nothing.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < CoverCropSheet::kDragThreshold) return;
    if (!dragging_) {
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    sheet_.framing().dragChanged(QSizeF(moved.x(), moved.y()));
    sheet_.framingChanged();
}

void CoverCropFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
        // The framing receives the end of the drag only if a drag actually started; a plain click
        // leaves it unchanged.
        sheet_.framing().dragEnded();
        sheet_.framingChanged();
    }
}

bool CoverCropFrame::event(QEvent* event) {
    // Pinch: the touchpad's zoom gesture where the window system delivers it.
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            magnification_ = 1;
            pinching_ = false;
            return true;
        case Qt::ZoomNativeGesture:
            // Gesture values are deltas that are summed onto 1. Example: 0.004 + 0.004 gives
            // 1.008, still ignored; one more gives 1.012, and `pinchChanged(1.012)` is called.
            magnification_ += gesture->value();
            if (!pinching_ && std::abs(magnification_ - 1) < kPinchMinimum) return true;
            pinching_ = true;
            sheet_.framing().pinchChanged(magnification_);
            sheet_.framingChanged();
            return true;
        case Qt::EndNativeGesture:
            // The end of a pinch is reported only when a pinch actually started; the state is then
            // reset for the next gesture.
            if (pinching_) {
                sheet_.framing().pinchEnded();
                sheet_.framingChanged();
            }
            pinching_ = false;
            magnification_ = 1;
            return true;
        default: break;
        }
    }
    return QWidget::event(event);
}

// ---- The sheet ----------------------------------------------------------------------------------------

CoverCropSheet::CoverCropSheet(const CropRequest& request, ArtworkStore* artwork, QWidget* parent)
    : QWidget(parent),
      request_(request),
      artwork_(artwork),
      framing_(request.cg.size()) {
    setObjectName(QStringLiteral("CoverCropSheet"));
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(localized("Frame the cover"));
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(18);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    QLabel* title = makeTextLabel(localized("Frame the cover"), Fonts::rounded(26, QFont::Black), Palette::nearWhite(),
                                  false, this);
    title->setAlignment(Qt::AlignCenter);
    QLabel* line = makeTextLabel(localized("Drag to move the image. Pinch, scroll or use the slider to zoom."),
                                 Fonts::style(TextStyle::callout), Palette::grey(), true, this);
    line->setAlignment(Qt::AlignCenter);
    subtitle_ = line;
    titles->addWidget(title);
    titles->addWidget(line);
    column->addLayout(titles);

    // The frame keeps a reference to this sheet and reads its framing and shown values on every
    // paint; it is created as the sheet's child.
    frame_ = new CoverCropFrame(*this, this);
    frame_->setObjectName(QStringLiteral("CoverCropSheet.frame"));
    column->addWidget(frame_, 0, Qt::AlignHCenter);

    auto* zoomRow = new QWidget(this);
    zoomRow->setFixedWidth(int(CoverFraming::kFrameWidth));
    auto* zoomLayout = new QHBoxLayout(zoomRow);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->setSpacing(12);
    zoomLayout->addWidget(new Glyph(QStringLiteral("minus.magnifyingglass"), Palette::grey(), zoomRow));
    slider_ = new QSlider(Qt::Horizontal, zoomRow);
    slider_->setObjectName(QStringLiteral("CoverCropSheet.zoom"));
    slider_->setAccessibleName(localized("Zoom"));
    slider_->setAccessibleDescription(localized("Drag to move the image. Pinch, scroll or use the slider to zoom."));
    // The minimum of 1000 is zoom 1, so the slider can never zoom out below the fill.
    slider_->setRange(kSliderSteps, int(CoverFraming::kMaxZoom * kSliderSteps));
    slider_->setValue(kSliderSteps);
    zoomLayout->addWidget(slider_, 1);
    zoomLayout->addWidget(new Glyph(QStringLiteral("plus.magnifyingglass"), Palette::grey(), zoomRow));
    column->addWidget(zoomRow, 0, Qt::AlignHCenter);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // `framingChanged` sets the slider value itself. Without this guard, that change would
        // send the zoom back into the framing, rounded to 1/1000.
        if (syncing_) return;
        framing_.sliderChanged(double(value) / kSliderSteps);
        framingChanged();
    });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    reset_ = makeLabelledButton(QStringLiteral("Reset"), QStringLiteral("arrow.counterclockwise"), false, this);
    reset_->setObjectName(QStringLiteral("CoverCropSheet.reset"));
    cancel_ = new QPushButton(this);
    PillButtonStyle::apply(cancel_, false);
    cancel_->setText(localized("Cancel"));
    cancel_->setObjectName(QStringLiteral("CoverCropSheet.cancel"));
    use_ = makeLabelledButton(QStringLiteral("Use this cover"), QStringLiteral("checkmark"), true, this);
    use_->setObjectName(QStringLiteral("CoverCropSheet.use"));
    buttons->addWidget(reset_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(use_);
    column->addLayout(buttons);
    connect(reset_, &QPushButton::clicked, this, &CoverCropSheet::resetFraming);
    connect(cancel_, &QPushButton::clicked, this, &CoverCropSheet::cancel);
    connect(use_, &QPushButton::clicked, this, &CoverCropSheet::useCover);
    // Measured with the full margins and subtitle, before any compacting; `fitWindow` compares the
    // window against this height.
    fullHeight_ = layout()->sizeHint().height();
    setTabOrder(slider_, reset_);
    setTabOrder(reset_, cancel_);
    setTabOrder(cancel_, use_);
}

// Removes the application-wide event filter if it is still installed.
CoverCropSheet::~CoverCropSheet() { setWatching(false); }

QSize CoverCropSheet::sizeHint() const { return {kWidth, layout()->sizeHint().height()}; }

bool CoverCropSheet::hovering() const { return frame_->hovering(); }

double CoverCropSheet::shownZoom() const { return shownZoom_.value_or(framing_.zoom()); }

// While a reset spring runs, `shownZoom_` is set and the offset comes from the same spring.
// Otherwise both values come straight from the framing.
QSizeF CoverCropSheet::shownOffset() const { return shownZoom_ ? shownOffset_ : framing_.offset(); }

void CoverCropSheet::framingChanged() {
    // Any new input stops a running reset spring from overriding what is drawn.
    shownZoom_.reset();
    syncing_ = true;
    slider_->setValue(int(std::lround(framing_.zoom() * kSliderSteps)));
    syncing_ = false;
    frame_->update();
}

void CoverCropSheet::resetFraming() {
    const double fromZoom = framing_.zoom();
    const QSizeF fromOffset = framing_.offset();
    framing_.reset();
    framingChanged();
    // Nothing is animated when motion is off or when the framing was already at zoom 1 with no
    // offset.
    if (!Motion::enabled() || (fromZoom == 1 && fromOffset.isNull())) return;
    // The framing is already back; what is drawn springs from where it was.
    shownZoom_ = fromZoom;
    shownOffset_ = fromOffset;
    Motion::animate(this, Motion::springDuration(kSpringResponse, kSpringDamping),
                    Motion::spring(kSpringResponse, kSpringDamping), [this, fromZoom, fromOffset](double progress) {
                        // If the user changes the framing during the spring, the spring stops
                        // overriding it. Example: with fromZoom 2 at progress 0.5, the drawn zoom
                        // is 1.5 and the offset is half its old value.
                        const bool moved = framing_.zoom() != 1 || !framing_.offset().isNull();
                        if (moved || progress >= 1) {
                            shownZoom_.reset();
                        } else {
                            shownZoom_ = fromZoom + (1 - fromZoom) * progress;
                            shownOffset_ = fromOffset * (1 - progress);
                        }
                        frame_->update();
                    });
}

void CoverCropSheet::useCover() {
    // `closed_` stops a second Return or click from applying the crop twice. An empty crop
    // rectangle or a missing store just closes the sheet.
    if (closed_) return;
    const QRect rect = framing_.cropRect();
    if (!rect.isEmpty() && artwork_) {
        const QImage cropped = request_.cg.copy(rect);
        if (!cropped.isNull()) artwork_->applyCrop(cropped, request_.game.id);
    }
    close();
}

void CoverCropSheet::cancel() {
    if (closed_) return;
    close();
}

void CoverCropSheet::close() {
    // Marking the sheet closed and removing the filter before emitting `finished` means that no
    // wheel events or later `showEvent` calls can reactivate the sheet during its dismissal.
    closed_ = true;
    setWatching(false);
    Q_EMIT finished();
    SheetPanel::dismiss(this);
}

void CoverCropSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inside the sheet's rounded card, leaving its edge line.
    p.fillPath(continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15), Palette::nearBlack());
    // The frame's shadow: black at 0.5, radius 30, 16 points down.
    const QRectF frame = QRectF(frame_->geometry()).translated(0, 16);
    paintBlurredRoundedRect(p, frame, CoverCropFrame::kRadius, QColor::fromRgbF(0, 0, 0, 0.5f), 30);
}

void CoverCropSheet::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    // Return and Enter both behave like "Use this cover"; Escape behaves like Cancel.
    case Qt::Key_Enter: useCover(); return;
    case Qt::Key_Escape: cancel(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void CoverCropSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitWindow();
    // A sheet that has already closed does not start watching again if it is shown once more.
    if (!closed_) setWatching(true);
}

void CoverCropSheet::fitWindow() {
    // A sheet keeps 40 points above and below it; in a window too short for the whole sheet the margins
    // and gaps tighten and the instructions line goes (it stays the frame's description).
    QWidget* top = window();
    // The sheet becomes compact when its window minus the 80 points of margin is shorter than the
    // full sheet. Example: with `fullHeight_` 620, a 680-point window leaves 600, so the sheet
    // compacts. A sheet that is its own window never compacts.
    const bool compact = top && top != this && top->height() - 80 < fullHeight_;
    // The layout is redone only when the compact state changes, not on every resize.
    if (compact == compact_) return;
    compact_ = compact;
    auto* column = static_cast<QVBoxLayout*>(layout());
    const int margin = compact ? kCompactMargin : kMargin;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(compact ? 10 : 18);
    subtitle_->setVisible(!compact);
    updateGeometry();
}

void CoverCropSheet::hideEvent(QHideEvent* event) {
    setWatching(false);
    QWidget::hideEvent(event);
}

void CoverCropSheet::setWatching(bool on) {
    // Calling this again with the same value does nothing, so the filter is installed at most
    // once; without a QApplication nothing is installed.
    if (on == watching_ || !qApp) return;
    watching_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool CoverCropSheet::eventFilter(QObject* watched, QEvent* event) {
    // Resizing the sheet's top-level window refits the layout while the filter is active.
    if (event->type() == QEvent::Resize && watched == window() && watched != this) fitWindow();
    // Every scroll of the application passes here while the sheet is up: over the frame it zooms and
    // goes no further; anywhere else it passes on unchanged.
    if (event->type() == QEvent::Wheel && watching_ && frame_->hovering()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A pixel delta, as sent by touchpads, is passed to the framing as a precise scroll;
        // otherwise only the wheel's angle delta is used.
        const bool precise = !wheel->pixelDelta().isNull();
        framing_.scrolled(precise ? std::optional<double>(wheel->pixelDelta().y()) : std::nullopt,
                          wheel->angleDelta().y());
        framingChanged();
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quelm
