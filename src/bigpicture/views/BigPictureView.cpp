/*
 * Builds the Big Picture screen from the shared stores: a model, the top bar and hints row, the
 * content pages, the console picker, the game page and overlays made by name when the state asks
 * for them. Each change the model reports runs refresh. Refresh renews the backdrop, shows either
 * the game page or the bar, hints and one page, adds, updates or fades out each overlay, and last
 * points assistive tools at the focused item. Keys reach the model only while the view holds the
 * focus, and no child takes focus. A new backdrop cross-fades over the last one by an animation.
 */
#include "bigpicture/views/BigPictureView.h"

#include "bigpicture/BPGamePageModel.h"
#include "bigpicture/BPSectionsModel.h"
#include "bigpicture/views/BPConsolePicker.h"
#include "bigpicture/views/BPControllerTest.h"
#include "bigpicture/views/BPGamePage.h"
#include "bigpicture/views/BPGamesSection.h"
#include "bigpicture/views/BPPowerConfirm.h"
#include "bigpicture/views/BPProfilePage.h"
#include "bigpicture/views/BPQuitConfirm.h"
#include "bigpicture/views/BPSettingsPage.h"
#include "bigpicture/views/BPSocialPage.h"
#include "bigpicture/views/BPThanksBanner.h"
#include "bigpicture/views/BPTopBar.h"
#include "bigpicture/views/BPUpdateOverlay.h"
#include "feedback/views/BPGuideOverlay.h"
#include "guide/views/ExitBigPictureChip.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "media/CoverBackdrops.h"
#include "media/ScreenshotStore.h"
#include "settings/DonationNudge.h"
#include "settings/views/DonationThanksBanner.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/ButtonBadge.h"
#include "ui/views/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace quelm {

namespace {
// How long things take to come and go.
constexpr double kSelectionFade = 0.25;
constexpr double kPageFade = 0.25;
constexpr double kSectionFade = 0.2;
constexpr double kOverlayFade = 0.2;
constexpr double kThanksFade = 0.3;
constexpr double kCoverFade = 0.25;
// The thanks banner's height. It is laid along the bottom edge across the whole width.
constexpr int kThanksHeight = 260;

} // namespace

// The notice of a section without games: a title over a subtitle, at the leading edge.
class BigPictureView::EmptyNotice final : public QWidget {
public:
    explicit EmptyNotice(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("emptyShelfMessage"));
        setAccessibleRole(this, QAccessible::StaticText);
    }
    void setTexts(const QString& title, const QString& subtitle) {
        title_ = title;
        subtitle_ = subtitle;
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        update();
    }
    const QString& title() const { return title_; }

protected:
    // The title and subtitle are centred as one block. A 40-high title and a 24-high subtitle make
    // a block 76 tall that starts at (height − 76) / 2.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont titleFont = Fonts::rounded(34, QFont::Black);
        const QFont subtitleFont = Fonts::style(TextStyle::title3);
        const PreparedText title = preparedText(titleFont, title_);
        const PreparedText subtitle = preparedText(subtitleFont, subtitle_);
        const double total = title.size.height() + 12 + subtitle.size.height();
        double y = (height() - total) / 2;
        drawPreparedText(p, QRectF(0, y, width(), title.size.height()), Qt::AlignLeft, titleFont, Palette::nearWhite(),
                         title);
        y += title.size.height() + 12;
        drawPreparedText(p, QRectF(0, y, width(), subtitle.size.height()), Qt::AlignLeft, subtitleFont, Palette::grey(),
                         subtitle);
    }

private:
    QString title_;
    QString subtitle_;
};

BigPictureView::BigPictureView(const RootStores& stores, QWidget* parent)
    : QWidget(parent),
      stores_(stores) {
    // These three are dereferenced below. The other stores may be null: screenshots decide whether
    // a profile page exists, and nudge whether thanks are followed.
    Q_ASSERT(stores.library && stores.appState && stores.controller);
    setObjectName(QStringLiteral("BigPictureView"));
    setAccessibleRole(this, QAccessible::Pane);
    setAccessibleName(localized(QStringLiteral("Big Picture")));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Handed none (a view made on its own), it keeps its backdrops for its own life.
    if (!stores_.coverBackdrops) stores_.coverBackdrops = new CoverBackdrops(this);
    model_ = std::make_unique<BigPictureModel>(*stores.library, *stores.appState, *stores.controller, stores.artwork);
    model_->setGuide(stores.guide);
    model_->sections().setScreenshots(stores.screenshots);

    topBar_ = new BPTopBar(*model_, this);
    hints_ = new BPHintsRow(this);
    grid_ = new BPGamesSection(*model_, stores.artwork, this);
    empty_ = new EmptyNotice(this);
    // Without a screenshot store there is no profile page; the profile section then shows the
    // empty notice.
    if (stores.screenshots)
        profile_ = new BPProfileSection(*model_, *stores.library, stores.artwork, *stores.screenshots, this);
    social_ = new BPSocialPage(*model_, stores.library, stores.artwork, stores.supporters, this);
    settings_ = new BPSettingsPage(*model_, this);
    picker_ = new BPConsolePicker(*model_, stores.artwork, this);
    gamePage_ = new BPGamePage(*model_, stores.artwork, this);
    // Both start hidden; refresh shows them from the model's state.
    picker_->hide();
    gamePage_->hide();
    setAccessibleCovering(picker_);
    // Only the view takes keys, so every child made so far is kept from the focus. Overlays made
    // later are set the same way in setOverlay.
    for (QWidget* child : findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    // After a key, the hints show the keys beside the pad's buttons: those the screen and its questions
    // paint, and the hints rows (told after the screen, so they are laid out with the screen's choice).
    // The exit chips show the key that leaves in place of the Menu button; the bars are laid out anew for
    // their new width.
    setHintsShowKeys(this, stores.controller->keyboardLast());
    for (ExitBigPictureChip* chip : findChildren<ExitBigPictureChip*>()) chip->keysChanged();
    connect(stores.controller, &ControllerInput::keyboardLastChanged, this, [this] {
        setHintsShowKeys(this, stores_.controller->keyboardLast());
        for (ExitBigPictureChip* chip : findChildren<ExitBigPictureChip*>()) chip->keysChanged();
        refresh();
    });
    for (BPHintsRow* row : findChildren<BPHintsRow*>()) row->followInput(stores.controller);

    connect(model_.get(), &BigPictureModel::changed, this, &BigPictureView::refresh);
    // A backdrop made in the background is used only if its game is still the one wanted; one that
    // arrives late for an earlier selection is dropped.
    connect(stores_.coverBackdrops, &CoverBackdrops::ready, this, [this](const QUuid& game) {
        if (game == wantedGame_) updateBackdrop(model_->selection());
    });
    if (stores.nudge) connect(stores.nudge, &DonationNudge::thanksChanged, this, &BigPictureView::refresh);
    // The animation runs fade_ from 0 to 1 and repaints on each step. paintEvent blends the
    // previous backdrop with the new one by that value.
    fadeAnimation_ = new QVariantAnimation(this);
    fadeAnimation_->setStartValue(0.0);
    fadeAnimation_->setEndValue(1.0);
    fadeAnimation_->setEasingCurve(Motion::easeInOut());
    connect(fadeAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        fade_ = v.toDouble();
        update();
    });
    // Fills the bar, hints and pages from the model's state before the first show.
    refresh();
}

BigPictureView::~BigPictureView() {
    // Assistive tools are let go before the model is told the screen is gone.
    setAccessibleFocus(nullptr);
    model_->onDisappear();
}

void BigPictureView::carryOver(const BigPictureView& previous) {
    // A view that replaces another keeps its selected index and console filter; notify is called
    // once both are copied.
    BigPictureState& s = model_->mutableState();
    s.itemIndex = previous.model().state().itemIndex;
    s.consoleFilter = previous.model().state().consoleFilter;
    model_->notify();
}

void BigPictureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show takes the focus and tells the model the screen appeared. A show after a
    // hide does neither.
    if (appeared_) return;
    appeared_ = true;
    setFocus(Qt::OtherFocusReason);
    model_->onAppear();
}

void BigPictureView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden, the view no longer points assistive tools at any of its items.
    setAccessibleFocus(nullptr);
}

QAccessibleInterface* BigPictureView::accessibleFocusItem() const {
    const BigPictureState& s = model_->state();
    // The topmost overlay that covers the screen (a question, the controller test, the help).
    const QObjectList& stack = children();
    // Children are listed bottom first, and raise moves a widget to the end, so walking backwards
    // finds the topmost.
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        auto* widget = qobject_cast<QWidget*>(stack[i]);
        // Overlays fading out carry the .leaving suffix, and the thanks banner does not cover the
        // screen; both are passed over.
        if (!widget || !widget->isVisible() || widget->objectName().endsWith(QStringLiteral(".leaving")) ||
            widget->objectName() == QLatin1String("thanksBanner"))
            continue;
        // A child counts only when overlays_ holds it under its own name, so pages and bars are
        // never taken for overlays.
        if (overlays_.value(widget->objectName()) != widget) continue;
        // The help guide: the article chosen in its list.
        if (auto* help = qobject_cast<BPGuideOverlay*>(widget))
            if (QAccessibleInterface* article = help->accessibleArticle()) return article;
        return QAccessible::queryAccessibleInterface(widget);
    }
    // With no overlay, the focus follows the state in this order: game page, picker cell, top-bar
    // item, the grid's selected cell, the settings row, then whichever page is visible.
    const std::optional<Selection> selection = model_->selection();
    QWidget* shown = nullptr;
    if (s.prelaunch && selection) {
        shown = gamePage_->accessibleFocusWidget();
    } else if (s.picker) {
        if (QAccessibleInterface* cell = picker_->accessibleCell(s.pickerIndex)) return cell;
        shown = picker_;
    } else if (s.topFocus) {
        shown = topBar_->itemWidget(*s.topFocus);
    } else if (grid_->isVisible() && selection) {
        if (QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(grid_->grid()))
            if (QAccessibleInterface* item = grid->child(selection->position)) return item;
    } else if (settings_->isVisible()) {
        // A settings row without an interface leaves shown empty, and the result is null.
        if (QAccessibleInterface* row = settings_->accessibleRow(settings_->focusedRow())) return row;
    } else {
        for (QWidget* page : pages())
            if (page->isVisible()) shown = page;
    }
    return shown ? QAccessible::queryAccessibleInterface(shown) : nullptr;
}

void BigPictureView::followAccessibleFocus() {
    // A hidden view does not move the assistive focus.
    if (!isVisible()) return;
    if (QAccessibleInterface* item = accessibleFocusItem()) setAccessibleFocus(item);
}

void BigPictureView::focusInEvent(QFocusEvent* event) {
    // keyPressEvent hands keys to the model only while this flag is set.
    model_->mutableState().focused = true;
    QWidget::focusInEvent(event);
    // Once the keys are back (a question gone, the window active again after a game), Qt tells assistive
    // tools that the view itself has the focus; the selected item is told after that, so a screen reader
    // reads the game or row that the keys move from, not the whole screen.
    followAccessibleFocusAfter(this, [this] { followAccessibleFocus(); });
}

void BigPictureView::focusOutEvent(QFocusEvent* event) {
    model_->mutableState().focused = false;
    QWidget::focusOutEvent(event);
}

void BigPictureView::keyPressEvent(QKeyEvent* event) {
    // Every key is noted on the controller first, whether or not the model handles it.
    if (stores_.controller) stores_.controller->noteKeyboardInput();
    if (model_->state().focused && model_->keyPress(event->key(), event->text())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The band between the bar and the hints row. The page is inset by its padding, then the bar's and
// the hints row's heights and a kRowSpacing each are taken off. A window too short gives 0 height,
// not a negative one.
QRect BigPictureView::contentRect() const {
    const QRect page = rect().adjusted(kPadSide, kPadTop, -kPadSide, -kPadBottom);
    const int top = page.top() + BPTopBar::kHeight + kRowSpacing;
    // QRect's bottom is one less than its lower edge, so +1 gives the real edge.
    const int bottom = page.bottom() + 1 - BPHintsRow::kHeight - kRowSpacing;
    return QRect(page.left(), top, page.width(), std::max(0, bottom - top));
}

void BigPictureView::resizeEvent(QResizeEvent*) {
    // Layout comes first so that refresh works on the new geometry, and the backdrop is made at
    // the new size.
    layoutPage();
    refresh();
}

void BigPictureView::layoutPage() {
    const QRect page = rect().adjusted(kPadSide, kPadTop, -kPadSide, -kPadBottom);
    // The bar reaches past the page by the room its focus rings glow in.
    topBar_->setGeometry(page.left() - BPTopBar::kRoom, page.top() - BPTopBar::kRoom,
                         page.width() + 2 * BPTopBar::kRoom, BPTopBar::kHeight + 2 * BPTopBar::kRoom);
    // The hints row sits on the page's lower edge, with no extra room around it.
    hints_->setGeometry(page.left(), page.bottom() + 1 - BPHintsRow::kHeight, page.width(), BPHintsRow::kHeight);
    const QRect content = contentRect();
    grid_->setGeometry(content);
    empty_->setGeometry(content);
    // The profile and social pages reach past the content's frame by the room their glows take.
    if (profile_) profile_->setGeometry(content.adjusted(-BPProfileSection::kRoom, 0, 0, 0));
    social_->setGeometry(content.adjusted(-BPSocialPage::kRoom, 0, BPSocialPage::kRoom, 0));
    settings_->setGeometry(content);
    // The picker and the game page cover the whole view, padding included.
    picker_->setGeometry(rect());
    gamePage_->setGeometry(rect());
    // Live overlays follow the new size. Those fading out have left the map and keep their old
    // geometry.
    for (const QPointer<QWidget>& overlay : overlays_) {
        if (!overlay) continue;
        if (overlay->objectName() == QLatin1String("thanksBanner"))
            overlay->setGeometry(0, height() - kThanksHeight, width(), kThanksHeight);
        else
            overlay->setGeometry(rect());
    }
}

void BigPictureView::refresh() {
    const BigPictureState& s = model_->state();
    const std::optional<Selection> selection = model_->selection();
    updateBackdrop(selection);

    // The game page replaces the whole screen, so the bar and the hints row are hidden and not
    // refreshed while it shows.
    const bool gamePage = s.prelaunch && selection.has_value();
    for (QWidget* w : {static_cast<QWidget*>(topBar_), static_cast<QWidget*>(hints_)}) w->setVisible(!gamePage);
    if (!gamePage) {
        topBar_->refresh();
        const BigPictureModel::Hints hints = model_->hints(selection);
        hints_->setHints(hints.leading, hints.trailing);
    }
    refreshContent(gamePage ? std::nullopt : selection);
    if (gamePage) {
        // refreshContent, given no selection, may have shown a page; every page is hidden again
        // under the game page.
        for (QWidget* w : pages()) w->hide();
        gamePage_->refresh(model_->accent(selection));
    }
    // A fade runs only when the game page comes or goes: the game page fades in as it appears, the
    // bar as it returns.
    if (gamePage != shownGamePage_) {
        gamePage_->setVisible(gamePage);
        Motion::fadeIn(gamePage ? gamePage_ : static_cast<QWidget*>(topBar_), kPageFade);
        shownGamePage_ = gamePage;
    }
    // The picker never shows over the game page. Raising it each time keeps it above the pages,
    // while overlays raised after it stay above it.
    const bool picker = s.picker && !gamePage;
    if (picker && picker_->isHidden()) Motion::fadeIn(picker_, kSectionFade);
    picker_->setVisible(picker);
    picker_->update();
    picker_->raise();
    refreshOverlays(selection);
    followAccessibleFocus();
}

// The profile page is listed only when it exists.
QList<QWidget*> BigPictureView::pages() const {
    QList<QWidget*> list{grid_, empty_, social_, settings_};
    if (profile_) list.append(profile_);
    return list;
}

void BigPictureView::refreshContent(const std::optional<Selection>& selection) {
    // Under the game page the pages keep their last state.
    if (model_->state().prelaunch && selection) return;
    const BPSection section = model_->state().section;
    QWidget* shown = nullptr;
    switch (section) {
    case BPSection::games:
    case BPSection::favorites:
        if (selection) {
            grid_->refresh(*selection);
            shown = grid_;
        } else {
            if (section == BPSection::games)
                empty_->setTexts(localized(QStringLiteral("No games yet")),
                                 localized(QStringLiteral("Add games from the Games tab, then come back here.")));
            else
                empty_->setTexts(localized(QStringLiteral("No favorites yet")),
                                 localized(QStringLiteral(
                                     "Press X on a game: a heart appears on its cover, and it shows up here.")));
            shown = empty_;
        }
        break;
    case BPSection::profile:
        if (profile_) {
            profile_->refresh();
            shown = profile_;
        } else {
            empty_->setTexts(localized(QStringLiteral("No screenshots yet")), QString());
            shown = empty_;
        }
        break;
    case BPSection::social:
        social_->refresh();
        shown = social_;
        break;
    case BPSection::settings:
        settings_->refresh();
        shown = settings_;
        break;
    }
    // The chosen page is shown and all the others are hidden.
    for (QWidget* w : pages()) w->setVisible(w == shown);
    if (shownSection_ != section) {
        // No fade on the first section shown, while shownSection_ is still empty.
        if (shownSection_) Motion::fadeIn(shown, kSectionFade);
        shownSection_ = section;
        // The screenshots folder is read again each time the profile comes on screen.
        if (section == BPSection::profile) model_->sections().profileShown();
    }
}

// Keeps at most one live overlay per name. An overlay that should be present and is missing is
// made by make; one that is present and should not be is renamed and faded out. The live one, if
// any, is then raised, so overlays handled later stack above earlier ones. make runs only within
// this call, so references it captures need to last only this call.
void BigPictureView::setOverlay(const QString& name, bool present, double fade, const std::function<QWidget*()>& make) {
    QPointer<QWidget>& slot = overlays_[name];
    if (present && !slot) {
        slot = make();
        slot->setObjectName(name);
        slot->setFocusPolicy(Qt::NoFocus);
        // Overlays never take the keys from the view.
        for (QWidget* child : slot->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
        if (name == QLatin1String("thanksBanner"))
            slot->setGeometry(0, height() - kThanksHeight, width(), kThanksHeight);
        else
            slot->setGeometry(rect());
        // What lies under a full-screen overlay is not read until it goes.
        if (name != QLatin1String("thanksBanner")) setAccessibleCovering(slot);
        slot->show();
        Motion::fadeIn(slot, fade);
    } else if (!present && slot) {
        // The slot is emptied before the fade, so an overlay of the same name can be made while
        // the old one fades. The suffix keeps accessibleFocusItem from choosing the old one.
        QWidget* leaving = slot;
        slot = nullptr;
        leaving->setObjectName(leaving->objectName() + QStringLiteral(".leaving"));
        if (name != QLatin1String("thanksBanner")) setAccessibleCovering(leaving, false);
        Motion::fadeOutAndDelete(leaving, fade);
    }
    if (slot) slot->raise();
}

void BigPictureView::refreshOverlays(const std::optional<Selection>&) {
    const BigPictureState& s = model_->state();
    // Each overlay is brought in line with the state in turn; the order of these calls is the
    // order in which they are raised.
    const std::optional<GameEntry> quitGame = model_->quitQuestionGame();
    const QColor accent = model_->accent(model_->selection());
    setOverlay(QStringLiteral("BPQuitConfirm"), quitGame.has_value(), kOverlayFade,
               [this, &quitGame, &accent] { return new BPQuitConfirm(*quitGame, accent, stores_.artwork, this); });
    // An open quit question that now concerns another game is updated in place rather than made
    // again.
    if (auto* card = qobject_cast<BPQuitConfirm*>(overlays_.value(QStringLiteral("BPQuitConfirm")).data());
        card && quitGame && (card->game() != *quitGame))
        card->setGame(*quitGame, accent);
    setOverlay(QStringLiteral("BPPowerConfirm"), s.confirmPowerOff, kOverlayFade,
               [this] { return new BPPowerConfirm(this); });
    setOverlay(QStringLiteral("BPControllerTest"), s.controllerTest, kOverlayFade, [this] {
        // The closing callback holds the model through a QPointer, so it does nothing once the
        // model is gone.
        QPointer<BigPictureModel> model(model_.get());
        return new BPControllerTest(
            [model] {
                if (model) model->page().leaveControllerTest();
            },
            this, stores_.controller);
    });
    setOverlay(QStringLiteral("BPGuideOverlay"), s.guideOpen, kOverlayFade,
               [this] { return new BPGuideOverlay(model_->state().guideIndex, this); });
    // The guide already open follows the chosen article's index.
    if (auto* help = qobject_cast<BPGuideOverlay*>(overlays_.value(QStringLiteral("BPGuideOverlay")).data()))
        help->setIndex(s.guideIndex);
    // The screenshot viewer and the delete confirmation, only while they point at a listed screenshot.
    const std::optional<BPSectionsModel::ShotPlace> viewed = model_->sections().viewerShot();
    ScreenshotStore* shots = stores_.screenshots;
    // The viewer exists only with a store and a listed shot. An open viewer is moved to the
    // current shot just below.
    setOverlay(QStringLiteral("BPShotViewer"), shots && viewed, kOverlayFade, [this, shots, &viewed] {
        return new BPShotViewer(model_->sections().profileGroups()[viewed->group], viewed->index, *shots, this);
    });
    if (auto* viewer = qobject_cast<BPShotViewer*>(overlays_.value(QStringLiteral("BPShotViewer")).data());
        viewer && viewed)
        viewer->setShot(model_->sections().profileGroups()[viewed->group], viewed->index);
    const std::optional<QUrl> toDelete = model_->sections().deleteShotURL();
    auto* confirm = qobject_cast<BPDeleteShotConfirm*>(overlays_.value(QStringLiteral("BPDeleteShotConfirm")).data());
    // A confirmation for another screenshot is removed at once, with no fade. The next call then
    // makes one for the current URL.
    if (confirm && toDelete && confirm->shot() != *toDelete)
        setOverlay(QStringLiteral("BPDeleteShotConfirm"), false, 0, {});
    setOverlay(QStringLiteral("BPDeleteShotConfirm"), shots && toDelete, kOverlayFade,
               [this, shots, &toDelete] { return new BPDeleteShotConfirm(*toDelete, *shots, this); });

    const std::optional<BPUpdateOffer> offer = model_->updateOffer();
    // The overlay needs both the open flag and an offer; an open overlay is refreshed with the
    // latest offer and game state.
    const bool update = s.updateOpen && offer.has_value();
    setOverlay(QStringLiteral("BPUpdateOverlay"), update, kOverlayFade,
               [this, &offer] { return new BPUpdateOverlay(*offer, model_->gameRunning(), this); });
    if (auto* card = qobject_cast<BPUpdateOverlay*>(overlays_.value(QStringLiteral("BPUpdateOverlay")).data());
        card && offer)
        card->setOffer(*offer, model_->gameRunning());
    // The thanks banner sits under the update overlay.
    const std::optional<DonationNudge::Thanks> thanks =
        stores_.nudge ? stores_.nudge->thanks() : std::optional<DonationNudge::Thanks>();
    auto* banner = qobject_cast<BPThanksBanner*>(overlays_.value(QStringLiteral("thanksBanner")).data());
    // A banner whose first line differs from the current thanks' title is dropped at once and made
    // again.
    if (banner && thanks && banner->firstLine() != thanksBannerTitle(*thanks))
        setOverlay(QStringLiteral("thanksBanner"), false, 0, {});
    setOverlay(QStringLiteral("thanksBanner"), thanks.has_value(), kThanksFade,
               [this, &thanks] { return new BPThanksBanner(*thanks, this); });
}

// The names of shown overlays, bottom first. A widget fading out is no longer in the map and is
// not listed.
QStringList BigPictureView::overlayNames() const {
    QStringList names;
    for (const QObject* child : children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || widget->isHidden()) continue;
        for (auto it = overlays_.cbegin(); it != overlays_.cend(); ++it)
            if (it.value() == widget) names.append(it.key());
    }
    return names;
}

QString BigPictureView::contentName() const {
    // The game page comes first; otherwise the first page not hidden, or an empty name.
    if (gamePage_->isVisible()) return gamePage_->objectName();
    for (QWidget* w : pages())
        if (!w->isHidden()) return w->objectName();
    return {};
}

// =====================================================================================================
// The backdrop
// =====================================================================================================

void BigPictureView::updateBackdrop(const std::optional<Selection>& selection) {
    // With no selection the wanted game is the null id, and the plain backdrop is used.
    const QUuid game = selection ? selection->game.id : QUuid();
    const QColor accent = model_->accent(selection);
    CoverBackdrops& backdrops = *stores_.coverBackdrops;
    QImage backdrop;
    if (selection && stores_.artwork) {
        const QImage cover = stores_.artwork->covers().value(game);
        // The cover's backdrop may not be ready yet. Then none comes back, and the ready signal
        // calls here again for the wanted game.
        if (const std::optional<QImage> made = backdrops.backdrop(game, size(), cover, accent)) backdrop = *made;
    }
    wantedGame_ = game;
    // Until the cover's backdrop is made, the layers without it.
    if (backdrop.isNull()) backdrop = backdrops.plain(size(), accent);
    // An image equal to the one shown (same cacheKey) changes nothing and starts no fade.
    if (backdrop.cacheKey() == backdrop_.cacheKey()) return;
    // The same game, as when its cover's backdrop arrives after the plain one, fades with
    // kCoverFade; a new selection fades with kSelectionFade. Both are 0.25 s, so 250 ms.
    const bool sameGame = game == backdropGame_;
    backdropGame_ = game;
    // A fade still running is cut short: with fade_ below 1 no previous image is kept, so the new
    // backdrop shows without a cross-fade.
    previousBackdrop_ = fade_ < 1 ? QImage() : backdrop_;
    backdrop_ = backdrop;
    fadeAnimation_->stop();
    if (Motion::enabled() && isVisible() && !previousBackdrop_.isNull()) {
        fade_ = 0;
        fadeAnimation_->setDuration(int((sameGame ? kCoverFade : kSelectionFade) * 1000));
        fadeAnimation_->start();
    } else {
        // Nothing fades: the backdrop before is not kept (its pixels can be reused).
        fade_ = 1;
        previousBackdrop_ = QImage();
    }
    update();
}

void BigPictureView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = rect();
    if (backdrop_.isNull()) {
        p.fillRect(event->rect(), Palette::nearBlack());
        return;
    }
    // During a fade, the whole area is drawn: the old image, then the new one at opacity fade_.
    if (fade_ < 1 && !previousBackdrop_.isNull()) {
        p.drawImage(area, previousBackdrop_);
        p.setOpacity(fade_);
        p.drawImage(area, backdrop_);
        return;
    }
    // Settled, only the damaged area is copied, with Source mode replacing the pixels outright.
    // The source and target rectangles match because the backdrop is made at the view's size.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(event->rect(), backdrop_, event->rect());
}

} // namespace quelm
