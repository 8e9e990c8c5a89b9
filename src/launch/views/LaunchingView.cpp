/*
 * Draws the screen shown while a game starts and keeps it in step with the library's published
 * launch. LoadingBar paints from a time value alone. The private Progress block feeds it from a
 * looping animation that runs only while the view is shown, reading the view's elapsed() on every
 * frame. LaunchingView copies the launch record whenever it changes, rewrites the status line, and
 * rebuilds a blurred backdrop from the cover held in memory on a resize or when the covers change.
 * The controller is captured on the first show and released by hide() or the destructor.
 */
#include "launch/views/LaunchingView.h"

#include "guide/CancelLaunchAction.h"
#include "guide/GuideOverlay.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "launch/LaunchTexts.h"
#include "launch/views/LaunchWidgets.h"
#include "launch/views/OverlayCard.h"
#include "library/LibraryLaunch.h"
#include "media/ArtworkStore.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/HoverButton.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quelm {

// ---- LoadingBar -------------------------------------------------------------------------------------

LoadingBar::LoadingBar(const QColor& color, QWidget* parent)
    : QWidget(parent),
      color_(color) {
    // Fixed at the 360×8 hint, so no layout can stretch or squeeze the bar.
    setFixedSize(sizeHint());
    setAccessibleRole(this, QAccessible::ProgressBar);
}

void LoadingBar::setTime(double seconds) {
    time_ = seconds;
    update();
}

// Static, so the bar can be drawn from a time value without a LoadingBar widget. Clipping to the
// capsule keeps the moving segment inside the track's rounded ends, and the segment's position and
// width come from LaunchTexts.
void LoadingBar::paint(QPainter& painter, const QRectF& rect, double time, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(capsule, QColor::fromRgbF(1, 1, 1, 0.1f));
    painter.setClipPath(capsule);
    const LaunchTexts::LoadingBarSegment segment = LaunchTexts::loadingBarSegment(time, rect.width());
    const QRectF moving(rect.left() + segment.x, rect.top(), segment.width, rect.height());
    QLinearGradient gradient(moving.topLeft(), moving.topRight());
    QColor clear = color;
    clear.setAlphaF(0);
    // The segment fades from transparent at both ends to the full colour at its middle.
    gradient.setColorAt(0, clear);
    gradient.setColorAt(0.5, color);
    gradient.setColorAt(1, clear);
    QPainterPath piece;
    piece.addRoundedRect(moving, rect.height() / 2, rect.height() / 2);
    painter.fillPath(piece, gradient);
    painter.restore();
}

void LoadingBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), time_, color_);
}

// ---- The progress block -----------------------------------------------------------------------------

// The bar, the seconds and the note, redrawn at every frame while shown; each frame reads the clock.
class LaunchingView::Progress : public QWidget {
public:
    Progress(LaunchingView* view, const QColor& color)
        : QWidget(view),
          view_(view) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        bar_ = new LoadingBar(color, this);
        column->addWidget(bar_, 0, Qt::AlignHCenter);
        QFont seconds = Fonts::rounded(15, QFont::DemiBold);
        seconds_ = makeTextLabel(QString(), seconds, Palette::grey(), false, this);
        seconds_->setAlignment(Qt::AlignCenter);
        column->addWidget(seconds_, 0, Qt::AlignHCenter);
        note_ = makeTextLabel(localized(QStringLiteral("The first launch of an emulator can take a little longer.")),
                              Fonts::style(TextStyle::callout), Palette::grey(), false, this);
        note_->setAlignment(Qt::AlignCenter);
        // The note's place is kept, so the column does not jump when it comes in.
        QSizePolicy keep = note_->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        note_->setSizePolicy(keep);
        note_->hide();
        column->addWidget(note_, 0, Qt::AlignHCenter);
    }

    // This does nothing when motion is off, leaving the bar at whatever follow() last ticked, or
    // when an animation already runs, so repeated show events never stack. The animation's values
    // are ignored. Looping 0 to 1 every second without end, it serves only as a frame clock for
    // tick().
    void start() {
        if (!Motion::enabled() || frames_) return;
        frames_ = new QVariantAnimation(this);
        frames_->setStartValue(0.0);
        frames_->setEndValue(1.0);
        frames_->setDuration(1000);
        frames_->setLoopCount(-1);
        connect(frames_, &QVariantAnimation::valueChanged, this, [this] { tick(); });
        frames_->start();
    }
    // The animation is deleted rather than just stopped, so the next start() builds a fresh one.
    void stop() {
        if (frames_) frames_->stop();
        delete frames_;
        frames_ = nullptr;
    }

    // One frame of the timeline.
    void tick() {
        // Time is read from the view's launch start, not from the animation, so the bar, the
        // seconds and the note agree with the launch even after a hide and a show.
        const double t = view_->elapsed();
        bar_->setTime(t);
        seconds_->setText(LaunchTexts::elapsedText(t));
        // The isHidden check makes the show and fade happen only once, the first frame the note is
        // due.
        if (LaunchTexts::firstLaunchNoteShown(t) && note_->isHidden()) {
            note_->show();
            Motion::fadeIn(note_, 0.3);
        }
    }

    LoadingBar* bar() const { return bar_; }
    QLabel* note() const { return note_; }

private:
    LaunchingView* view_;
    LoadingBar* bar_;
    QLabel* seconds_;
    QLabel* note_;
    QVariantAnimation* frames_ = nullptr;
};

namespace {

// A plain button whose label is a controller hint, in callout size and the surrounding grey.
class HintButton : public HoverButton {
public:
    HintButton(const QString& button, const QString& text, QWidget* parent)
        : HoverButton(parent),
          button_(button),
          text_(text) {
        // Read as what it does; the pad's button it answers to is its description.
        setAccessibleName(text);
        setAccessibleDescription(hintAccessibleName(button, QString()));
        setToolTip(text);
        // Two pixels are added to the hint's size to leave the 1-pixel margin it is painted at.
        setFixedSize(hintSize(button_, text_, Fonts::style(TextStyle::callout)).toSize() + QSize(2, 2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintHint(p, QPointF(1, 1), button_, text_, Fonts::style(TextStyle::callout),
                  hover() ? Palette::nearWhite() : Palette::grey());
    }

private:
    QString button_;
    QString text_;
};

} // namespace

// ---- LaunchingView ----------------------------------------------------------------------------------

LaunchingView::LaunchingView(const GameEntry& game, LibraryStore* library, ArtworkStore* artwork,
                             ControllerInput* controller, GuideOverlay* guide, QWidget* parent)
    : QWidget(parent),
      game_(game),
      library_(library),
      artwork_(artwork),
      controller_(controller),
      guide_(guide),
      accent_(LaunchTexts::accentColor(game, artwork)) {
    setObjectName(QStringLiteral("LaunchingView"));
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(format(localized(QStringLiteral("Starting %@")), game_.title.toString()));
    setFocusPolicy(Qt::NoFocus);
    // The view starts from whatever launch is published; follow() later takes only launches whose
    // gameID matches this game.
    if (library_ && library_->launches().launching()) launching_ = *library_->launches().launching();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(26);
    QColor coverShadow = accent_;
    coverShadow.setAlphaF(0.6f);
    // The cover is 240×320 with corner 22, its shadow the accent at 60% alpha, blurred by radius
    // 40 and shifted 16 down.
    column->addWidget(makeShadowedCover(artwork, game_, 22, QSize(240, 320), coverShadow, 40, 16, this), 0,
                      Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    auto* title = new FittingLabel(format(localized(QStringLiteral("Starting %@")), game_.title.toString()),
                                   Fonts::rounded(30, QFont::Black), 2, 1.0, this);
    title->setAlignment(Qt::AlignHCenter);
    title->setMaximumWidth(900);
    // Centred in the column: in a window wider than the title's largest width, the room left over goes
    // to both sides alike.
    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    // The title's stretch of 1000 against 1 on each side gives it nearly all spare width up to its
    // 900 maximum; past that, the two equal stretches centre it.
    titleRow->addWidget(title, 1000);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    status_ = makeTextLabel(QString(), Fonts::style(TextStyle::title3), Palette::grey(), false, this);
    status_->setAlignment(Qt::AlignCenter);
    titles->addWidget(status_);
    column->addLayout(titles);

    progress_ = new Progress(this, accent_);
    // The progress bar is named like the dialog, so assistive tools announce what is loading.
    progress_->bar()->setAccessibleName(format(localized(QStringLiteral("Starting %@")), game_.title.toString()));
    column->addWidget(progress_, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(22);
    buttons->addStretch(1);
    auto* cancel = new HintButton(QStringLiteral("B"), localized(QStringLiteral("Cancel the launch")), this);
    cancel->setObjectName(QStringLiteral("cancelLaunch"));
    connect(cancel, &QAbstractButton::clicked, this, &LaunchingView::cancelLaunch);
    buttons->addWidget(cancel);
    auto* hideButton = new HintButton(QStringLiteral("X"), localized(QStringLiteral("Hide")), this);
    hideButton->setObjectName(QStringLiteral("hideLaunch"));
    connect(hideButton, &QAbstractButton::clicked, this, &LaunchingView::hide);
    buttons->addWidget(hideButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    outer->addLayout(column);
    outer->addStretch(1);

    // These connections are made only for stores that exist; without a library the view keeps its
    // first launch record.
    if (library_) connect(&library_->launches(), &LibraryLaunch::launchingChanged, this, &LaunchingView::follow);
    if (artwork_) connect(artwork_, &ArtworkStore::coversChanged, this, &LaunchingView::makeBackdrop);
    // This first call fills the status line and draws the first progress frame before any change
    // arrives.
    follow();
}

// Releasing here covers a view destroyed without hide() having run.
LaunchingView::~LaunchingView() { releaseControllerFromOverlay(controller_, token_); }

void LaunchingView::follow() {
    // The launch state changes (the emulator now loading, a note) redraw the view; a cleared launch
    // keeps the last state while the window root takes the view away.
    if (library_ && library_->launches().launching() && library_->launches().launching()->gameID == game_.id)
        launching_ = *library_->launches().launching();
    status_->setText(statusText());
    // Ticking here updates the seconds and note even when motion is off and no frame animation
    // runs.
    progress_->tick();
}

QString LaunchingView::statusText() const { return LaunchTexts::statusText(launching_); }

double LaunchingView::elapsed() const { return now().secondsSince(launching_.start); }

bool LaunchingView::noteShown() const { return !progress_->note()->isHidden(); }

void LaunchingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    progress_->start();
    // The controller is captured at most once per view; a show after hide() has released it does
    // not capture again.
    if (captured_) return;
    captured_ = true;
    // The QPointer guard makes a pad event arriving after the view is destroyed do nothing.
    QPointer<LaunchingView> self(this);
    // No keyboard focus: only the controller.
    token_ = captureControllerForOverlay(nullptr, controller_, [self](PadEvent e) {
        if (self) self->handlePad(e);
    });
}

void LaunchingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    progress_->stop();
}

void LaunchingView::handlePad(PadEvent event) {
    // Only the details event (X) hides; every other pad event is taken by the capture and does
    // nothing.
    if (event == PadEvent::details) hide();
}

void LaunchingView::hide() {
    releaseControllerFromOverlay(controller_, token_);
    // This does not hide the widget itself: it clears the published launch, whose change leads to
    // the view being taken away, while the launch goes on.
    if (library_) library_->launches().setLaunching(std::nullopt);
}

void LaunchingView::cancelLaunch() { cancelLaunchAction(guide_, library_); }

void LaunchingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    makeBackdrop();
}

void LaunchingView::makeBackdrop() {
    // The old picture is cleared first, so every early return leaves no stale backdrop.
    backdrop_ = QImage();
    if (!artwork_ || width() <= 0 || height() <= 0) return;
    const QImage cover = artwork_->covers().value(game_.id);
    if (cover.isNull()) return; // only a cover already in memory
    // Scaled to fill the window, then blurred (radius 70) by going through a small copy: a blur that
    // wide leaves nothing finer than about a seventieth of the window.
    const QSize filled = cover.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // Example: in a 1400×900 window, a 240×320 cover fills to 1400×1866, so the small copy is
    // 20×26, the middle one 80×104 and the final one 1400×1866. The max(1, …) keeps a tiny window
    // from asking for a zero-sized image.
    const QSize small(std::max(1, filled.width() / 70), std::max(1, filled.height() / 70));
    QImage tiny = cover.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The middle step at four times the small size softens the blocks before the large final
    // upscale.
    tiny = tiny.scaled(small * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    backdrop_ = tiny.scaled(filled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void LaunchingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor base = Palette::nearBlack();
    // The 94% near-black base keeps the screen dark, and the backdrop is drawn over it at 35%
    // opacity.
    base.setAlphaF(0.94f);
    p.fillRect(rect(), base);
    if (!backdrop_.isNull()) {
        p.setOpacity(0.35);
        // The filled image is at least the window's size, so centring crops its overflow equally
        // from both sides.
        p.drawImage(QPointF((width() - backdrop_.width()) / 2.0, (height() - backdrop_.height()) / 2.0), backdrop_);
    }
}

} // namespace quelm
