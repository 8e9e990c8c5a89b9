/*
 * Shows one game at a time from a HeroCarouselModel as a full-width slide over a blurred, shaded
 * backdrop, with page dots and hover arrows, plus a welcome panel for an empty library. The model
 * owns the game list, the shown index, the hover state and the timer. HeroCarousel changes that
 * state only through model calls (arrows, dots, keys, enter and leave) and redraws when the model
 * signals back: indexChanged replaces the HeroSlide, and hoverChanged refreshes the dots and
 * arrows. Each HeroSlide is built for one game and never updated, so a new game always means a new
 * slide. The model is told it is awake only while the carousel is visible in an active,
 * unminimised window.
 */
#include "desktop/views/HeroCarousel.h"

#include "desktop/HeroBackdrops.h"
#include "emulators/views/QualityTag.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"
#include "library/views/GameBadges.h"
#include "media/ArtworkStore.h"
#include "media/views/CoverArt.h"
#include "switchbuild/views/PageParts.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/HoverButton.h"
#include "ui/views/LocalizedLabel.h"
#include "ui/views/Pill.h"
#include "ui/views/Shadows.h"
#include "ui/views/Tag.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/Underlay.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quelm {

namespace {

// A page dot: a white capsule, long for the page shown, short and faint for the others.
class PageDot : public HoverButton {
public:
    // The shown page's dot is 26 wide and the others 8; the name doubles as accessible name and
    // tooltip, and dots are rebuilt rather than updated when the page changes.
    PageDot(bool current, const QString& name, QWidget* parent)
        : HoverButton(parent),
          current_(current) {
        setFixedSize(current ? 26 : 8, 8);
        setAccessibleName(name);
        setToolTip(name);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The current dot is always opaque white; others are white at 0.5 alpha under the pointer
        // and 0.3 otherwise.
        fillCapsule(p, rect(), current_ ? QColor(Qt::white) : withAlpha(Qt::white, hover() ? 0.5 : 0.3));
    }

private:
    // Fixed for the dot's life; rebuildDots makes new dots instead of changing this.
    bool current_;
};

// Previous or next: a bold chevron on a dark circle, 14 points in from the carousel's edge.
class PageArrow : public HoverButton {
public:
    PageArrow(const QString& symbol, const QString& name, QWidget* parent)
        : HoverButton(parent),
          symbol_(symbol) {
        // The button is kArrowWidth wide, and refreshChrome uses the same width as the slide's
        // side margin, so the title and cover stay out of the arrow's area.
        setFixedSize(HeroCarousel::kArrowWidth, 40);
        setAccessibleName(name);
        setToolTip(name);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The circle sits at x 14 in the button's own coordinates, for both the previous and the
        // next arrow.
        const QRectF circle(14, 0, 40, 40);
        p.setPen(Qt::NoPen);
        // The circle darkens under the pointer, from alpha 115 to 150.
        p.setBrush(QColor(0, 0, 0, hover() ? 150 : 115));
        p.drawEllipse(circle);
        drawSymbol(p, symbol_, circle, 16, Qt::white);
    }

private:
    QString symbol_;
};

} // namespace

// ---- HeroSlide --------------------------------------------------------------------------------------

HeroSlide::HeroSlide(const GameEntry& game, LibraryStore& library, AppState& appState, ArtworkStore& artwork,
                     QWidget* parent)
    : QWidget(parent),
      game_(game),
      library_(&library),
      appState_(&appState) {
    setObjectName(QStringLiteral("HeroSlide"));
    auto* row = new QHBoxLayout(this);
    // Side margins start at kSlideInset; refreshChrome replaces them with kArrowWidth when there
    // are two or more pages.
    row->setContentsMargins(HeroCarousel::kSlideInset, 40, HeroCarousel::kSlideInset, 40);
    row->setSpacing(40);

    auto* info = new QVBoxLayout;
    info->setSpacing(16);
    // This stretch and the one added after the buttons centre the info column vertically.
    info->addStretch(1);

    // heroTags decides which tags apply; each shown tag's text is also recorded in tags_, in
    // display order, for tagTexts.
    const HeroTags tags = heroTags(game);
    auto* tagRow = new QHBoxLayout;
    tagRow->setSpacing(8);
    if (tags.console) {
        tagRow->addWidget(new ConsoleTag(*tags.console, this));
        tags_ << tags.console->shownName().toUpper();
        auto* quality = new QualityTag(*tags.console, this);
        tagRow->addWidget(quality);
        // The quality tag always goes into the row, but its text is recorded only when it reports
        // itself offered.
        if (quality->offered()) tags_ << quality->content().text;
    }
    if (tags.favorite) {
        const QString text = localized(QStringLiteral("FAVORITE"));
        tagRow->addWidget(new Tag(text, withAlpha(sRGBColor(1.0, 0.36, 0.45), 0.25), sRGBColor(1.0, 0.7, 0.75),
                                  QStringLiteral("heart.fill"), this));
        tags_ << text;
    }
    if (tags.fps60) {
        tagRow->addWidget(new Tag(QStringLiteral("60 FPS"), Palette::amber(), Qt::black, std::nullopt, this));
        tags_ << QStringLiteral("60 FPS");
    }
    tagRow->addStretch(1);
    info->addLayout(tagRow);

    auto* title = new FittingLabel(game.title.toString(), Fonts::rounded(54, QFont::Black), 2, 0.55, this);
    title->setObjectName(QStringLiteral("title"));
    title->setColor(Palette::nearWhite());
    info->addWidget(title);

    // statusText reads back from this label, so it reports exactly what is drawn.
    status_ = plainLabel(heroStatusLine(game), Fonts::style(TextStyle::body), Palette::grey(), false, this);
    status_->setObjectName(QStringLiteral("status"));
    info->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(12);
    play_ = new QPushButton(this);
    play_->setObjectName(QStringLiteral("play"));
    setLabel(play_, localizedLabel(QStringLiteral("Play"), QStringLiteral("play.fill")));
    PillButtonStyle::apply(play_, true);
    // 16 points wider than the label needs, giving the primary button extra padding.
    play_->setMinimumWidth(play_->sizeHint().width() + 16);
    connect(play_, &QPushButton::clicked, this, [this] {
        // Launches with the default options; when library_ is null the click does nothing.
        if (library_) library_->launches().launch(game_, std::nullopt, false);
    });
    buttons->addWidget(play_);
    details_ = new QPushButton(this);
    details_->setObjectName(QStringLiteral("details"));
    setLabel(details_, localizedLabel(QStringLiteral("Details"), QStringLiteral("info.circle")));
    PillButtonStyle::apply(details_, false);
    connect(details_, &QPushButton::clicked, this, &HeroSlide::openDetails);
    buttons->addWidget(details_);
    buttons->addStretch(1);
    info->addLayout(buttons);
    info->addStretch(1);
    row->addLayout(info, 1);

    // The cover is fixed at 255 by 340. The event filter installed below turns a click on it into
    // the Details action.
    auto* cover = new CoverArt(artwork, game, 20, this);
    cover->setObjectName(QStringLiteral("cover"));
    cover->setFixedSize(255, 340);
    cover->setCursor(Qt::PointingHandCursor);
    cover->setAccessibleName(game.title.toString());
    cover->installEventFilter(this);
    // The shadow is drawn 14 points below the cover, so its reach is the blur's reach plus that
    // 14-point offset.
    new Underlay(cover, blurReach(26) + 14, [](QPainter& p, const QRectF& r) {
        paintBlurredRoundedRect(p, r.translated(0, 14), 20, QColor(0, 0, 0, 128), 26);
    });
    cover_ = cover;
    row->addWidget(cover, 0, Qt::AlignVCenter);
}

// Returns the texts recorded while the tag row was built, not text read back from the widgets.
QStringList HeroSlide::tagTexts() const { return tags_; }
QString HeroSlide::statusText() const { return status_->text(); }

void HeroSlide::openDetails() {
    // Opens the game by id through the app state; does nothing without one.
    if (appState_) appState_->openGame(game_.id);
}

// Only a left-button release that is still inside the cover opens the details, so pressing and
// then dragging off the cover cancels. The event is consumed when handled.
bool HeroSlide::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cover_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        cover_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        openDetails();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- HeroCarousel -----------------------------------------------------------------------------------

HeroCarousel::HeroCarousel(LibraryStore& library, AppState& appState, ArtworkStore& artwork, QWidget* parent)
    : QWidget(parent),
      library_(&library),
      appState_(&appState),
      artwork_(&artwork),
      model_(new HeroCarouselModel(&appState, this)),
      backdrops_(HeroBackdrops::create(artwork, HeroBackdrops::Look{}, this)) {
    setObjectName(QStringLiteral("HeroCarousel"));
    setAccessibleRole(this, QAccessible::Grouping);
    setFixedHeight(kHeight);
    // Strong focus lets the carousel receive the arrow and Enter keys handled in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    previous_ = new PageArrow(QStringLiteral("chevron.left"), localized(QStringLiteral("Back")), this);
    previous_->setObjectName(QStringLiteral("previous"));
    // The arrows only move the model; the slide changes when the model sends indexChanged back.
    connect(previous_, &QAbstractButton::clicked, model_, &HeroCarouselModel::previous);
    next_ = new PageArrow(QStringLiteral("chevron.right"), localized(QStringLiteral("Next")), this);
    next_->setObjectName(QStringLiteral("next"));
    connect(next_, &QAbstractButton::clicked, model_, &HeroCarouselModel::next);
    dotsRow_ = new QWidget(this);
    dotsRow_->setObjectName(QStringLiteral("dots"));
    auto* dots = new QHBoxLayout(dotsRow_);
    dots->setContentsMargins(0, 0, 0, 0);
    dots->setSpacing(8);

    // The accent shadow under the carousel.
    new Underlay(this, blurReach(40) + 20, [this](QPainter& p, const QRectF& r) {
        const std::optional<GameEntry> game = model_->shownGame();
        const QColor accent = game ? heroAccent(*game) : Palette::blue();
        paintBlurredRoundedRect(p, r.translated(0, 20), kCorner, withAlpha(accent, 0.35), 40);
    });

    // Every index change, whether from arrows, dots, keys or the model's timer, rebuilds the
    // slide, passing through the model's animated flag.
    connect(model_, &HeroCarouselModel::indexChanged, this, [this](int, int, bool animated) { showPage(animated); });
    connect(model_, &HeroCarouselModel::hoverChanged, this, &HeroCarousel::refreshChrome);
    // Backdrops come from covers, so new covers or finished backdrops trigger a repaint.
    connect(&artwork, &ArtworkStore::coversChanged, this, qOverload<>(&QWidget::update));
    connect(backdrops_, &CoverPictures::ready, this, qOverload<>(&QWidget::update));
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &HeroCarousel::updateAwake);
    // Before the widget is shown isVisible is false, so updateAwake reports asleep until showEvent
    // runs.
    model_->startTimer();
    updateAwake();
}

// The dots are rebuilt only when the page count changes. The slide is replaced only when there is
// none, no game is shown, or the shown entry differs, so refreshing with the same first game keeps
// the current slide without a flash.
void HeroCarousel::setGames(const QList<GameEntry>& games) {
    const int oldCount = model_->pageCount();
    model_->setGames(games);
    if (model_->pageCount() != oldCount) rebuildDots();
    const std::optional<GameEntry> shown = model_->shownGame();
    if (!slide_ || !shown || slide_->game() != *shown) showPage(false);
    refreshChrome();
}

void HeroCarousel::showPage(bool animated) {
    const std::optional<GameEntry> game = model_->shownGame();
    // The old slide is detached before the new one is built, so slide_ stays null if no slide can
    // be made.
    HeroSlide* old = slide_;
    slide_ = nullptr;
    // A slide needs a shown game and all three stores; otherwise only the painted background
    // remains.
    if (game && library_ && appState_ && artwork_) {
        slide_ = new HeroSlide(*game, *library_, *appState_, *artwork_, this);
        slide_->setGeometry(rect());
        slide_->show();
        setAccessibleName(game->title.toString());
        // The cover is requested so that paintEvent can derive the backdrop once coversChanged
        // fires.
        if (artwork_) artwork_->loadCover(*game);
    }
    // The animation runs only when asked for, when motion is enabled, and between two slides with
    // different game ids; a changed entry for the same game swaps in place.
    const bool moving = animated && Motion::enabled() && old && slide_ && old->game().id != slide_->game().id;
    if (old) {
        if (moving) {
            // The old slide fades and deletes itself over the same duration the new one takes to
            // come in.
            Motion::fadeOutAndDelete(old, HeroCarouselModel::kSelectSeconds);
        } else {
            old->hide();
            old->deleteLater();
        }
    }
    if (moving) {
        // The new slide moves in from 40 points to the right while it fades in.
        auto* effect = new QGraphicsOpacityEffect(slide_);
        effect->setOpacity(0);
        slide_->setGraphicsEffect(effect);
        slide_->move(40, 0);
        // The guard stops the step from touching a slide that was deleted mid-animation, for
        // example by a quick second page change.
        QPointer<HeroSlide> guarded(slide_);
        Motion::animate(slide_, HeroCarouselModel::kSelectSeconds, Motion::easeInOut(), [guarded, effect](double t) {
            if (!guarded) return;
            guarded->move(int(std::lround(40 * (1 - t))), 0);
            effect->setOpacity(t);
            if (t >= 1) guarded->setGraphicsEffect(nullptr);
        });
    }
    rebuildDots();
    refreshChrome();
    update();
}

void HeroCarousel::rebuildDots() {
    auto* row = static_cast<QHBoxLayout*>(dotsRow_->layout());
    // deleteLater rather than delete, because the dot whose click selected the page may still be
    // emitting when select leads back here through showPage.
    for (QAbstractButton* dot : std::as_const(dots_)) dot->deleteLater();
    dots_.clear();
    const int count = model_->pageCount();
    const int shown = model_->shownIndex();
    for (int i = 0; i < count; ++i) {
        auto* dot = new PageDot(i == shown, model_->games()[i].title.toString(), dotsRow_);
        // Each dot captures its own index and selects that page in the model.
        connect(dot, &QAbstractButton::clicked, model_, [this, i] { model_->select(i); });
        row->addWidget(dot);
        dots_ << dot;
    }
    // The row is resized to its new dot count before placeChildren anchors it to the bottom left.
    dotsRow_->adjustSize();
    placeChildren();
}

void HeroCarousel::refreshChrome() {
    // With a single page there are no dots or arrows, and the slide keeps its narrower kSlideInset
    // margins.
    const bool several = model_->pageCount() >= 2;
    dotsRow_->setVisible(several);
    previous_->setVisible(several && model_->hover());
    next_->setVisible(several && model_->hover());
    if (slide_) {
        // The title and the cover stay clear of the arrows the pointer brings up.
        const int side = several ? kArrowWidth : kSlideInset;
        slide_->layout()->setContentsMargins(side, 40, side, 40);
        // The slide is kept below the dots and arrows, which are also raised in placeChildren.
        slide_->lower();
    }
}

void HeroCarousel::placeChildren() {
    // A slide that still carries its opacity effect is mid-animation, and resetting its geometry
    // would snap it out of its slide-in position.
    if (slide_ && !slide_->graphicsEffect()) slide_->setGeometry(rect());
    previous_->move(0, (height() - previous_->height()) / 2);
    next_->move(width() - next_->width(), (height() - next_->height()) / 2);
    dotsRow_->adjustSize();
    // The dots sit 44 points from the left and 26 above the bottom edge.
    dotsRow_->move(44, height() - 26 - dotsRow_->height());
    dotsRow_->raise();
    previous_->raise();
    next_->raise();
}

void HeroCarousel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the size is set here, so a sliding slide keeps its position during the animation.
    if (slide_) slide_->resize(size());
    placeChildren();
}

void HeroCarousel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->appear();
    placeChildren();
    updateAwake();
}

void HeroCarousel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateAwake();
}

// The base handler runs first; the awake state is then rechecked whenever the window gains or
// loses activation.
bool HeroCarousel::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The window passes its activation on to its children; a minimised window hides them.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) updateAwake();
    return handled;
}

void HeroCarousel::updateAwake() { model_->setAwake(isVisible() && isActiveWindow() && !window()->isMinimized()); }

// The backdrop is rescaled only when its cacheKey, the target pixel size or the device ratio
// changes, so hover and focus repaints reuse the scaled copy. The returned reference stays valid
// until the next rescale.
const QImage& HeroCarousel::scaledBackdrop(const QImage& backdrop, const QSize& pixels, qreal ratio) {
    if (scaledKey_ != backdrop.cacheKey() || scaled_.size() != pixels || scaled_.devicePixelRatio() != ratio) {
        scaled_ = backdrop.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Setting the ratio makes drawImage place the image at its logical size on high-density
        // screens.
        scaled_.setDevicePixelRatio(ratio);
        scaledKey_ = backdrop.cacheKey();
    }
    return scaled_;
}

void HeroCarousel::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The model's hoverChanged signal brings up the arrows through refreshChrome.
    model_->setHover(true);
}

void HeroCarousel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    model_->setHover(false);
}

void HeroCarousel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The ring shows for the keyboard's focus, not for the focus the page gives its first control.
    const Qt::FocusReason reason = event->reason();
    // Focus from a mouse click or from the page's own focus handling leaves the ring off.
    keyboardFocus_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
}

void HeroCarousel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    keyboardFocus_ = false;
    update();
}

void HeroCarousel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        // Using the arrow keys turns the ring on even when focus came from the mouse.
        keyboardFocus_ = true;
        model_->previous();
        return;
    case Qt::Key_Right:
        keyboardFocus_ = true;
        model_->next();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes through the Play button, so it launches the game the same way a click does.
        if (slide_) slide_->playButton()->click();
        return;
    // Other keys go to the base class, which passes them on to the parent.
    default: QWidget::keyPressEvent(event);
    }
}

void HeroCarousel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    // Background, backdrop and shade are clipped to the rounded shape; restore comes before the
    // border so the border is not clipped.
    const QPainterPath shape = continuousRoundedRect(r, kCorner);
    p.save();
    p.setClipPath(shape);
    const std::optional<GameEntry> game = model_->shownGame();
    const QColor accent = game ? heroAccent(*game) : Palette::blue();
    p.fillRect(r, withAlpha(accent, 0.35));
    if (game && artwork_) {
        const QImage cover = artwork_->covers().value(game->id);
        const QImage backdrop = backdrops_->picture(game->id, cover).value_or(QImage());
        if (!backdrop.isNull()) {
            // Stretched to fill, its proportions kept, the overflow cut.
            const QSizeF size = QSizeF(backdrop.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
            const QPoint topLeft(int(std::floor(r.center().x() - size.width() / 2)),
                                 int(std::floor(r.center().y() - size.height() / 2)));
            const qreal ratio = devicePixelRatioF();
            const QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
            p.setOpacity(0.85);
            p.drawImage(topLeft, scaledBackdrop(backdrop, pixels, ratio));
            p.setOpacity(1);
        }
    }
    // The shade runs from 0.92 on the left, behind the text, through 0.55 in the middle to 0.10 on
    // the right, where the cover sits.
    QLinearGradient shade(r.topLeft(), r.topRight());
    shade.setColorAt(0, withAlpha(Palette::nearBlack(), 0.92));
    shade.setColorAt(0.5, withAlpha(Palette::nearBlack(), 0.55));
    shade.setColorAt(1, withAlpha(Palette::nearBlack(), 0.10));
    p.fillRect(r, shade);
    p.restore();
    const bool ring = hasFocus() && keyboardFocus_;
    strokeContinuousRoundedRectInside(p, r, kCorner,
                                      QPen(ring ? Palette::blue() : withAlpha(Qt::white, 0.08), ring ? 2 : 1));
}

// ---- EmptyHero --------------------------------------------------------------------------------------

EmptyHero::EmptyHero(AppState& appState, QWidget* parent)
    : QWidget(parent),
      appState_(&appState) {
    setObjectName(QStringLiteral("EmptyHero"));
    // The panel stays at least 340 tall so it keeps a hero-like height.
    setMinimumHeight(340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addStretch(1);
    auto* title = plainLabel(localized(QStringLiteral("Welcome to Quelm")), Fonts::rounded(56, QFont::Black),
                             Palette::nearWhite(), false, this);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    column->addWidget(plainLabel(localized(QStringLiteral("All your games, all your consoles, in one place.")),
                                 Fonts::style(TextStyle::title3), Palette::grey(), true, this));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("addGames"));
    setLabel(add_, localizedLabel(QStringLiteral("Add games"), QStringLiteral("plus")));
    PillButtonStyle::apply(add_, true);
    connect(add_, &QPushButton::clicked, this, [this] {
        // Both buttons only switch the app's tab: Add games goes to the Games tab and Install
        // emulators to the essentials tab.
        if (appState_) appState_->setTab(AppTab::games);
    });
    buttons->addWidget(add_);
    install_ = new QPushButton(this);
    install_->setObjectName(QStringLiteral("installEmulators"));
    setLabel(install_, localizedLabel(QStringLiteral("Install emulators"), QStringLiteral("shippingbox")));
    PillButtonStyle::apply(install_, false);
    connect(install_, &QPushButton::clicked, this, [this] {
        if (appState_) appState_->setTab(AppTab::essentials);
    });
    buttons->addWidget(install_);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void EmptyHero::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the panel appears it sets the app's glow to blue, since there is no game accent to
    // use.
    if (appState_) appState_->setGlow(Palette::blue());
}

} // namespace quelm
