/*
 * Runs the Big Picture screen: its state lives in one BigPictureState, seeded from AppState's
 * bigPictureReturn, with a game-page model and a sections model that share it through this object.
 * Pad events and mapped keys pass through handle, which gives each event to the topmost open layer
 * (controller test, update offer, guide, power question, top bar, quit question, sections, game
 * page, grid) and then emits changed once. onAppear takes over the controller and starts the
 * delayed update offer and the repeating clock on the shared scheduler. onDisappear hands the
 * controller back and stops the clock. Library, session, controller and cover changes feed back
 * into the same changed signal.
 */
#include "bigpicture/BigPictureModel.h"

#include "bigpicture/BPGamePageModel.h"
#include "bigpicture/BPSectionsModel.h"
#include "feedback/GuideArticles.h"
#include "guide/GuideOverlay.h"
#include "guide/GuidePlacement.h"
#include "guide/GuideQuit.h"
#include "input/ControllerInput.h"
#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/BigPictureSwitch.h"
#include "library/Console.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "media/ArtworkStore.h"
#include "platform/AppActivation.h"
#include "platform/AppWindows.h"
#include "platform/NotificationCenter.h"
#include "platform/RunningApplications.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"

#include <Qt>

namespace quelm {

namespace {

// Index of the section in kAllSections; 0 when it is absent, so switchSection then steps from the
// first tab.
int positionOf(BPSection section) {
    for (int i = 0; i < int(kAllSections.size()); ++i)
        if (kAllSections[size_t(i)] == section) return i;
    return 0;
}

} // namespace

// English title of each tab; the empty string after the switch is reached only for a value outside
// the enum.
QString sectionTitleText(BPSection section) {
    switch (section) {
    case BPSection::games: return QStringLiteral("Games");
    case BPSection::favorites: return QStringLiteral("Favorites");
    case BPSection::profile: return QStringLiteral("Profile");
    case BPSection::social: return QStringLiteral("Social");
    case BPSection::settings: return QStringLiteral("Settings");
    }
    return {};
}

QString sectionIcon(BPSection section) {
    switch (section) {
    case BPSection::games: return QStringLiteral("square.grid.3x3.fill");
    case BPSection::favorites: return QStringLiteral("heart.fill");
    case BPSection::profile: return QStringLiteral("person.crop.circle.fill");
    case BPSection::social: return QStringLiteral("person.2.fill");
    case BPSection::settings: return QStringLiteral("gearshape.fill");
    }
    return {};
}

// Lower-case name for each tab, a fixed literal that is not passed through localized() here.
QString sectionName(BPSection section) {
    switch (section) {
    case BPSection::games: return QStringLiteral("games");
    case BPSection::favorites: return QStringLiteral("favorites");
    case BPSection::profile: return QStringLiteral("profile");
    case BPSection::social: return QStringLiteral("social");
    case BPSection::settings: return QStringLiteral("settings");
    }
    return {};
}

// =====================================================================================================
// Creation (where the screen was left is kept in AppState::bigPictureReturn)
// =====================================================================================================

BigPictureModel::BigPictureModel(LibraryStore& library, AppState& appState, ControllerInput& controller,
                                 ArtworkStore* artwork, QObject* parent)
    : QObject(parent),
      library_(library),
      appState_(appState),
      controller_(controller),
      artwork_(artwork) {
    // The section and settings row come back from bigPictureReturn, where rememberSection and
    // rememberSettingsIndex store them, so a new screen resumes where the last one was left.
    state_.section = BPSection(appState_.bigPictureReturn().section);
    state_.settingsIndex = appState_.bigPictureReturn().settingsIndex;
    // Both submodels are given this model, and they are made only after the restored fields are in
    // state_.
    page_ = std::make_unique<BPGamePageModel>(*this);
    sections_ = std::make_unique<BPSectionsModel>(*this);
    // A library change goes through libraryChanged, which also fixes the quit question, the
    // screenshot groups and the page game; session and controller-name changes only redraw.
    connect(&library_, &LibraryStore::gamesChanged, this, &BigPictureModel::libraryChanged);
    connect(&library_.sessions(), &PlaySessions::runningChanged, this, &BigPictureModel::changed);
    connect(&controller_, &ControllerInput::controllerNameChanged, this, &BigPictureModel::changed);
    // Without an artwork store there are no cover updates to follow; coversChanged also checks
    // artwork_ itself.
    if (artwork) connect(artwork, &ArtworkStore::coversChanged, this, &BigPictureModel::coversChanged);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Activation and screen-parameter changes each reassert full screen after their own delay,
    // through reassertFullScreen.
    center.observe(appDidBecomeActiveName(), this,
                   [this] { reassertFullScreen(kReassertAfterActivation, &keepBigPictureFullScreen); });
    center.observe(screenParametersChangedName(), this,
                   [this] { reassertFullScreen(kReassertAfterScreenChange, &keepBigPictureFullScreen); });
}

// Cancels every pending timer and the clock, so that no scheduled callback is left waiting when
// the model goes away.
BigPictureModel::~BigPictureModel() { cancelTimers(); }

void BigPictureModel::cancelTimers() {
    // The timers live on the scheduler that was shared when they were made.
    if (!timerScheduler_) return;
    for (Scheduler::TimerId id : timers_) timerScheduler_->cancel(id);
    if (clockTimer_) timerScheduler_->cancel(clockTimer_);
    // The ids are dropped once cancelled, and clockTimer_ goes back to 0, which onAppear reads as
    // no clock running.
    timers_.clear();
    clockTimer_ = 0;
}

// Slot form of emitting changed, so it can be the target of a connect, as in setGuide.
void BigPictureModel::notify() { Q_EMIT changed(); }

void BigPictureModel::setGuide(GuideOverlay* guide) {
    // Disconnects every signal that the previous guide object sends to this model.
    if (guide_) disconnect(guide_, nullptr, this, nullptr);
    guide_ = guide;
    // The hints follow an emulator's start-up question as it is handed over and answered.
    if (guide_) connect(&guide_->capsule(), &GuideCapsule::hudChanged, this, &BigPictureModel::notify);
}

// Negative counts become 0, and the scroll is pulled back within the new count; e.g. 3 steps with
// pageScroll at 5 leaves pageScroll at 3.
void BigPictureModel::setPageScrollSteps(int steps) {
    pageScrollSteps_ = std::max(0, steps);
    state_.pageScroll = std::min(state_.pageScroll, pageScrollSteps_);
}

void BigPictureModel::coversChanged() {
    // Covers come in one by one while a grid scrolls. The tiles repaint themselves; the screen around
    // them shows only the selected game's cover (its backdrop, its page), so only that one redraws it.
    const std::optional<Selection> shown = selection();
    // A default ShownCover stands for no selection or no artwork store; otherwise it holds the
    // game id, the cover image's cacheKey and whether the cover is square.
    ShownCover cover;
    if (shown && artwork_) {
        cover.game = shown->game.id;
        cover.picture = artwork_->covers().value(cover.game).cacheKey();
        cover.square = artwork_->squareCovers().contains(cover.game);
    }
    // Nothing the screen draws has changed (e.g. a cover came in for another game), so no changed
    // signal is sent.
    if (cover == shownCover_) return;
    shownCover_ = cover;
    Q_EMIT changed();
}

void BigPictureModel::libraryChanged() {
    // A quit question whose game left the library is drawn nowhere: it closes with its game.
    if (state_.confirmQuitID && !library_.index(*state_.confirmQuitID)) state_.confirmQuitID.reset();
    // The screenshot groups are matched to the games.
    sections_->libraryChanged();
    page_->followPageGame();
    // One changed signal covers the quit question, the groups and the page.
    notify();
}

// =====================================================================================================
// Lifecycle
// =====================================================================================================

void BigPictureModel::onAppear() {
    // Marks this screen as the active one; onDisappear acts only while this mark still names it,
    // so a newer screen's setup is not undone.
    appState_.bigPictureReturn().activeScreen = state_.me;
    state_.focused = true;
    controller_.hidesCursor = true;
    AppActivation::shared().hideCursorUntilMouseMoves();
    controller_.overlayHandler = nullptr;
    // The callbacks hold a QPointer, so a callback that outlives the model does nothing and
    // accepts nothing in the background.
    QPointer<BigPictureModel> self(this);
    controller_.onEvent = [self](PadEvent event) {
        if (self) self->handle(event);
    };
    controller_.acceptsInBackground = [self] { return self && self->acceptsInBackground(); };
    AppActivation::shared().activateIgnoringOtherApps();
    // The top bar loses focus, and shown is set before the timers start, because offerUpdate
    // returns at once unless the screen is shown.
    state_.topFocus.reset();
    state_.shown = true;

    Scheduler& scheduler = Scheduler::shared();
    // A scheduler other than the recorded one means the old ids belong to it: they are cancelled
    // there before switching.
    if (timerScheduler_ && timerScheduler_ != &scheduler) cancelTimers();
    timerScheduler_ = &scheduler;
    // The update offer is checked once, after kOfferDelay; each appearance adds another one-shot
    // id to timers_.
    timers_.append(scheduler.after(kOfferDelay, [self] {
        if (self) self->offerUpdate();
    }));
    // The clock starts only if none is running, so repeated appearances keep a single repeating
    // timer emitting clockTick every kClockPeriod.
    if (!clockTimer_)
        clockTimer_ = scheduler.every(kClockPeriod, [self] {
            if (self) Q_EMIT self->clockTick();
        });
    notify();
}

void BigPictureModel::onDisappear() {
    // Ignored when another screen has become active since, so the controller setup it made stays
    // in place.
    if (appState_.bigPictureReturn().activeScreen != state_.me) return;
    controller_.hidesCursor = false;
    controller_.acceptsInBackground = nullptr;
    AppActivation::shared().showCursor();
    controller_.onEvent = menuOpensBigPicture(appState_);
    state_.shown = false;
    // Only the clock stops; one-shot timers stay, and offerUpdate checks shown when it fires.
    if (clockTimer_ && timerScheduler_) timerScheduler_->cancel(clockTimer_);
    clockTimer_ = 0;
    notify();
}

// The main window must be visible on the active desktop. With no current game the answer is yes;
// otherwise it is yes unless the frontmost app is the game's own app, found by comparing process
// ids (a missing frontmost app or a game without an app also gives yes).
bool BigPictureModel::acceptsInBackground() const {
    AppWindows::Window* window = AppWindows::shared().mainWindow();
    if (!window || !window->isVisibleOnActiveDesktop()) return false;
    const RunningApp front = RunningApplications::shared().frontmostApplication();
    const std::optional<PlaySessions::CurrentGame> current = library_.sessions().currentGame();
    if (!current) return true;
    return !front || !current->app || current->app->processIdentifier() != front->processIdentifier();
}

// Opens the update overlay only when the screen is shown, a version is offered, it is not the
// dismissed one, no game runs and no other overlay or question is open.
void BigPictureModel::offerUpdate() {
    if (!state_.shown) return;
    const std::optional<QString> version = offeredVersion();
    if (!version) return;
    const std::optional<QString> dismissed = hooks_.dismissedVersion ? hooks_.dismissedVersion() : std::nullopt;
    // Optionals are compared here: a missing dismissed version never equals an offered one, and an
    // equal pair means the user already turned it down.
    if (dismissed == version) return;
    if (!library_.sessions().running().isEmpty()) return;
    const BigPictureState& s = state_;
    if (s.guideOpen || s.controllerTest || s.confirmPowerOff || s.confirmQuitID || s.profileViewer || s.profileDelete)
        return;
    state_.updateOpen = true;
    notify();
}

void BigPictureModel::releaseChanged(const std::optional<QString>& version) {
    // A new release runs the offer checks again; losing the release closes an open overlay unless
    // its offer is in the failed phase.
    if (version) {
        offerUpdate();
        return;
    }
    // Nothing to close when the overlay is not open.
    if (!state_.updateOpen) return;
    // A failed download or installation takes the release away; the overlay stays on it to say so.
    if (const std::optional<BPUpdateOffer> offer = updateOffer(); offer && offer->phase == BPUpdateOffer::Phase::failed)
        return notify();
    state_.updateOpen = false;
    notify();
}

// Stored in AppState so that the next BigPictureModel constructor restores the tab.
void BigPictureModel::rememberSection(BPSection section) { appState_.bigPictureReturn().section = int(section); }

void BigPictureModel::rememberSettingsIndex(int index) { appState_.bigPictureReturn().settingsIndex = index; }

// Runs the action on AppState after the given number of seconds. The callback holds a QPointer to
// AppState, not to this model, and does nothing once AppState is gone. Its id joins timers_, so
// cancelTimers stops it too.
void BigPictureModel::reassertFullScreen(double seconds, std::function<void(AppState&)> action) {
    Scheduler& scheduler = Scheduler::shared();
    if (timerScheduler_ && timerScheduler_ != &scheduler) cancelTimers();
    timerScheduler_ = &scheduler;
    QPointer<AppState> appState(&appState_);
    timers_.append(scheduler.after(seconds, [appState, action = std::move(action)] {
        if (appState) action(*appState);
    }));
}

// Does nothing when Big Picture is already off or a switch is pending, so repeated presses do not
// apply the switch twice.
void BigPictureModel::exitBigPicture() {
    if (!appState_.bigPicture() || appState_.bigPictureSwitch().pending) return;
    applyBigPicture(appState_, false);
}

// Opens the power-off question, which handle then routes to handlePower.
void BigPictureModel::powerAction() {
    state_.confirmPowerOff = true;
    notify();
}

// =====================================================================================================
// Shelves and selection
// =====================================================================================================

QList<Shelf> BigPictureModel::shelves() const {
    // At most one shelf: either the console's games or all games by title, or else the favourites.
    // Its id carries the filter, e.g. "games:all", so each filter keeps its own itemIndex entry.
    // Empty lists and the other sections give no shelf.
    switch (state_.section) {
    case BPSection::games: {
        QList<GameEntry> games =
            state_.consoleFilter ? library_.consoleGames(*state_.consoleFilter) : library_.titleSortedGames();
        if (games.isEmpty()) return {};
        const QString id = QStringLiteral("games:") + state_.consoleFilter.value_or(QStringLiteral("all"));
        return {Shelf{id, localized(QStringLiteral("Games")), std::move(games)}};
    }
    case BPSection::favorites: {
        QList<GameEntry> games = library_.favorites();
        if (games.isEmpty()) return {};
        return {Shelf{QStringLiteral("fav"), localized(QStringLiteral("Favorites")), std::move(games)}};
    }
    case BPSection::profile:
    case BPSection::social:
    case BPSection::settings: return {};
    }
    return {};
}

// Reads only the first shelf. The stored index defaults to 0 and is capped at the last game
// without writing the cap back; e.g. a stored 9 with 4 games selects 3.
std::optional<Selection> BigPictureModel::selection(const QList<Shelf>& shelves) const {
    if (shelves.isEmpty()) return std::nullopt;
    const Shelf& shelf = shelves.first();
    if (shelf.games.isEmpty()) return std::nullopt;
    const int position = std::min(state_.itemIndex.value(shelf.id, 0), int(shelf.games.size()) - 1);
    return Selection{shelf, position, shelf.games[position]};
}

// Wraps both ways: from position 0, a step of -1 over 5 games gives ((-1 % 5) + 5) % 5 = 4; the
// added n undoes C++'s negative remainder.
void BigPictureModel::moveSelection(int step, const Selection& selection) {
    const int n = int(selection.shelf.games.size());
    if (n == 0) return;
    state_.itemIndex[selection.shelf.id] = ((selection.position + step) % n + n) % n;
}

// =====================================================================================================
// Pad dispatch
// =====================================================================================================

void BigPictureModel::handle(PadEvent event) {
    // The guide button is never handled here.
    if (event == PadEvent::guide) return;
    const BigPictureState& s = state_;
    // The layers are checked in priority order, so only the topmost open one sees the event.
    if (s.controllerTest) {
        // The controller test reads the controller itself.
    } else if (s.updateOpen) {
        handleUpdate(event);
    } else if (s.guideOpen) {
        handleGuide(event);
    } else if (s.confirmPowerOff) {
        handlePower(event);
    } else if (s.topFocus) {
        handleTopBar(event);
    } else if (s.confirmQuitID && quitQuestionGame()) {
        handleQuitQuestion(event);
    } else if (!s.prelaunch && sections_->handle(event)) {
        // taken by the section
    } else if (const std::optional<Selection> selected = selection(); !selected) {
        handleEmptyPage(event);
    } else if (s.prelaunch) {
        page_->handle(event);
    } else {
        handleGrid(event, *selected);
    }
    // Each event ends with one changed signal, whichever branch ran.
    notify();
}

void BigPictureModel::handleGuide(PadEvent event) {
    // Up and down clamp the index to 0...n-1; with no articles n-1 is -1, and the outer max keeps
    // the index at 0.
    const int n = int(guideArticles().size());
    switch (event) {
    case PadEvent::up: state_.guideIndex = std::max(state_.guideIndex - 1, 0); break;
    case PadEvent::down: state_.guideIndex = std::max(std::min(state_.guideIndex + 1, n - 1), 0); break;
    case PadEvent::confirm:
    case PadEvent::back:
    case PadEvent::menu: state_.guideOpen = false; break;
    default: break;
    }
}

void BigPictureModel::handlePower(PadEvent event) {
    switch (event) {
    case PadEvent::confirm:
        state_.confirmPowerOff = false;
        // The closed question is announced before quitApp runs; handle notifies once more
        // afterwards.
        notify();
        if (hooks_.quitApp) hooks_.quitApp();
        break;
    case PadEvent::back:
    case PadEvent::menu: state_.confirmPowerOff = false; break;
    default: break;
    }
}

void BigPictureModel::handleTopBar(PadEvent event) {
    const QList<BPTopItem> items = topItems();
    // A focus that is not among the items (e.g. the picker after leaving Games) is treated as the
    // first item.
    const int at = int(items.indexOf(*state_.topFocus));
    const int i = at < 0 ? 0 : at;
    switch (event) {
    // Left and right stop at the ends rather than wrapping.
    case PadEvent::left: state_.topFocus = items[std::max(i - 1, 0)]; break;
    case PadEvent::right: state_.topFocus = items[std::min(i + 1, int(items.size()) - 1)]; break;
    case PadEvent::down:
    case PadEvent::back: state_.topFocus.reset(); break;
    case PadEvent::confirm: {
        const BPTopItem item = *state_.topFocus;
        switch (item.kind) {
        case BPTopItem::Kind::tab: selectSection(item.section); break;
        case BPTopItem::Kind::picker: sections_->openPicker(); break;
        case BPTopItem::Kind::exit:
            state_.topFocus.reset();
            exitBigPicture();
            break;
        case BPTopItem::Kind::power: state_.confirmPowerOff = true; break;
        }
        break;
    }
    case PadEvent::prevShelf:
    case PadEvent::nextShelf:
        // LB and RB change the tab and move the focus onto the new tab.
        switchSection(event == PadEvent::prevShelf ? -1 : 1);
        state_.topFocus = BPTopItem::tab(state_.section);
        break;
    case PadEvent::menu: exitBigPicture(); break;
    default: break;
    }
}

void BigPictureModel::handleQuitQuestion(PadEvent event) {
    switch (event) {
    case PadEvent::confirm: {
        // The question is cleared and announced before quitting, and the quit needs a guide;
        // without one the game keeps running.
        const QUuid id = *state_.confirmQuitID;
        state_.confirmQuitID.reset();
        notify();
        if (guide_) guide_->quitting().quitGame(id);
        break;
    }
    case PadEvent::back:
    case PadEvent::menu: state_.confirmQuitID.reset(); break;
    default: break;
    }
}

// With nothing selected, back and menu leave Big Picture and up reaches the tab bar; other events
// do nothing.
void BigPictureModel::handleEmptyPage(PadEvent event) {
    if (event == PadEvent::back || event == PadEvent::menu)
        exitBigPicture();
    else if (event == PadEvent::up)
        state_.topFocus = BPTopItem::tab(state_.section);
}

void BigPictureModel::handleGrid(PadEvent event, const Selection& selection) {
    // At least 1, so the row divisions below never divide by zero.
    const int cols = std::max(state_.gridColumns, 1);
    const int i = selection.position;
    const int n = int(selection.shelf.games.size());
    const QString& key = selection.shelf.id;
    const GameEntry& game = selection.game;
    switch (event) {
    case PadEvent::left:
    case PadEvent::right:
        // With a single column left and right do nothing; otherwise they wrap across the whole
        // shelf.
        if (cols >= 2) moveSelection(event == PadEvent::left ? -1 : 1, selection);
        break;
    case PadEvent::up:
        // Up moves one row; from the first row it moves the focus to the current tab.
        if (i - cols >= 0)
            state_.itemIndex[key] = i - cols;
        else
            state_.topFocus = BPTopItem::tab(state_.section);
        break;
    case PadEvent::down:
        // Down moves one row; when the row below is only partly filled, it picks the last game.
        // E.g. 4 columns, 10 games, index 6: 10 is past the end, but row 1 is above row 2, so the
        // index becomes 9. From the last row nothing happens.
        if (i + cols < n)
            state_.itemIndex[key] = i + cols;
        else if (i / cols < (n - 1) / cols)
            state_.itemIndex[key] = n - 1;
        break;
    case PadEvent::confirm: page_->openGame(game); break;
    // X toggles the favourite, as its hint says.
    case PadEvent::details: library_.toggleFavorite(game.id); break;
    case PadEvent::favorite:
        if (state_.section == BPSection::games) sections_->openPicker();
        break;
    case PadEvent::back: exitBigPicture(); break;
    case PadEvent::menu:
        // Menu on a running game asks whether to quit it; otherwise it leaves Big Picture.
        if (library_.sessions().running().contains(game.id))
            state_.confirmQuitID = game.id;
        else
            exitBigPicture();
        break;
    default: break;
    }
}

QList<BPTopItem> BigPictureModel::topItems() const {
    // Tabs in kAllSections order, the console picker only in Games, then exit and power at the
    // end.
    QList<BPTopItem> items;
    for (BPSection s : kAllSections) items.append(BPTopItem::tab(s));
    if (state_.section == BPSection::games) items.append(BPTopItem::picker());
    items.append(BPTopItem::exit());
    items.append(BPTopItem::power());
    return items;
}

void BigPictureModel::switchSection(int step) {
    const int p = positionOf(state_.section);
    const int n = int(kAllSections.size());
    // Wraps like moveSelection: stepping back from the first tab lands on the last.
    selectSection(kAllSections[size_t(((p + step) % n + n) % n)]);
}

void BigPictureModel::selectSection(BPSection section) {
    // Every section layer (picker, settings menu, profile viewer and delete) is closed so that
    // none carries over into the new tab, and the tab is stored for the next opening.
    state_.section = section;
    state_.picker = false;
    state_.settingsMenu.reset();
    state_.profileViewer = false;
    state_.profileDelete = false;
    state_.profileDeleteURL.reset();
    state_.profileShot.reset();
    state_.topFocus.reset();
    rememberSection(section);
    notify();
}

// =====================================================================================================
// Update overlay
// =====================================================================================================

std::optional<BPUpdateOffer> BigPictureModel::updateOffer() const {
    // The hook's offer wins; otherwise a bare offer carries only the version and the default
    // phase.
    if (hooks_.updateOffer) return hooks_.updateOffer();
    if (const std::optional<QString> version = offeredVersion()) {
        BPUpdateOffer offer;
        offer.version = *version;
        return offer;
    }
    return std::nullopt;
}

bool BigPictureModel::gameRunning() const { return !library_.sessions().running().isEmpty(); }

void BigPictureModel::handleUpdate(PadEvent event) {
    const std::optional<BPUpdateOffer> offer = updateOffer();
    const bool available = offer && offer->phase == BPUpdateOffer::Phase::available;
    switch (event) {
    case PadEvent::confirm:
        // Installing needs an available, unblocked offer, no running game and an install hook;
        // otherwise A does nothing.
        if (available && !offer->installBlocked && !gameRunning() && hooks_.installUpdate) hooks_.installUpdate();
        break;
    case PadEvent::favorite:
        // Y skips only an offer that is still available.
        if (!available) break;
        if (hooks_.skipUpdate) hooks_.skipUpdate();
        state_.updateOpen = false;
        break;
    case PadEvent::back:
    case PadEvent::menu:
        // B and menu record the offer's version as dismissed, or none without an offer, so
        // offerUpdate does not open it again for that version.
        if (hooks_.setDismissedVersion)
            hooks_.setDismissedVersion(offer ? std::optional(offer->version) : std::nullopt);
        state_.updateOpen = false;
        break;
    default: break;
    }
}

// =====================================================================================================
// Keyboard
// =====================================================================================================

std::optional<PadEvent> BigPictureModel::padEventForKey(int key, const QString& text) {
    // Arrows, Return, Enter, Space and Escape map directly; letters are compared lower-cased from
    // the typed text, so "F" and "f" both mean favourite.
    switch (key) {
    case Qt::Key_Left: return PadEvent::left;
    case Qt::Key_Right: return PadEvent::right;
    case Qt::Key_Up: return PadEvent::up;
    case Qt::Key_Down: return PadEvent::down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return PadEvent::confirm;
    case Qt::Key_Escape: return PadEvent::back;
    case Qt::Key_Menu:
        return PadEvent::menu; // so that a running game can be asked to quit
    // The triggers' other game, so that the hint "LT RT" has keys to name.
    case Qt::Key_PageUp: return PadEvent::prevGame;
    case Qt::Key_PageDown: return PadEvent::nextGame;
    default: break;
    }
    const QString letter = text.toLower();
    if (letter == QLatin1String("f") || letter == QLatin1String("y")) return PadEvent::favorite;
    if (letter == QLatin1String("x") || letter == QLatin1String("i")) return PadEvent::details;
    if (letter == QLatin1String("q")) return PadEvent::prevShelf;
    if (letter == QLatin1String("e")) return PadEvent::nextShelf;
    return std::nullopt;
}

bool BigPictureModel::keyPress(int key, const QString& text) {
    // Escape leaves the controller test, as it does over the desktop; every pad event stays dropped.
    if (state_.controllerTest && key == Qt::Key_Escape) {
        page_->leaveControllerTest();
        return true;
    }
    const std::optional<PadEvent> event = padEventForKey(key, text);
    // Returns false only for keys that map to no pad event.
    if (!event) return false;
    handle(*event);
    return true;
}

// =====================================================================================================
// What the screen shows
// =====================================================================================================

QColor BigPictureModel::accent(const std::optional<Selection>& selection) const {
    // The artwork's tint wins, then the colour of the console's maker; the palette's blue is left,
    // which is also the colour without a selection.
    if (selection) {
        if (artwork_)
            if (const std::optional<QColor> tint = artwork_->tint(selection->game.id)) return *tint;
        if (const std::optional<Console> console = Console::find(selection->game.consoleID))
            return color(console->maker);
    }
    return Palette::blue();
}

BigPictureModel::Hints BigPictureModel::hints(const std::optional<Selection>& selection) const {
    Hints out;
    auto add = [&out](const char* button, const char* text) {
        // Each leading hint pairs a button glyph with its translated text.
        out.leading.append({QString::fromUtf8(button), localized(QString::fromUtf8(text))});
    };
    // False without a selection, so the quit hint then never shows.
    const bool running = selection && library_.sessions().running().contains(selection->game.id);
    // An emulator's question waits for its answer: the chord brings it back in front.
    if (guide_ && guide_->placement().launchQuestionPID()) {
        const QString name = guide_->placement().launchQuestionName();
        // An emulator without a name is called "The emulator".
        out.leading.append(
            {QStringLiteral("⧉ ≡"),
             GuidePlacement::questionText(guide_->placement().launchQuestionAbout(),
                                          name.isEmpty() ? localized(QStringLiteral("The emulator")) : name)});
    }
    switch (state_.section) {
    case BPSection::games:
    case BPSection::favorites:
        if (selection) {
            add("A", running ? "Resume" : "Set up and play");
            add("X", selection->game.isFavorite() ? "Remove from favorites" : "Favorite");
        }
        if (state_.section == BPSection::games) add("Y", "Consoles");
        if (running) add("≡", "Quit game");
        break;
    case BPSection::profile:
        // With a screenshot chosen the hints are about that shot; otherwise they are about the
        // list of games.
        if (state_.profileShot) {
            add("A", "Full screen");
            add("Y", "Delete");
            add("◀", "Back to the games");
        } else {
            add("▲ ▼", "Choose a game");
            add("▶", "Its screenshots");
        }
        break;
    case BPSection::social: add("◀ ▶ ▲ ▼", "Browse"); break;
    case BPSection::settings:
        // An open option menu replaces the row hints with its own choose, confirm and close.
        if (state_.settingsMenu) {
            add("▲ ▼", "Choose");
            add("A", "Confirm");
            add("B", "Close");
        } else {
            add("▲ ▼", "Choose");
            add("A", "Open / switch");
            add("◀ ▶", "Change");
        }
        break;
    }
    // The tab and top-bar hints close every section's list, and B is kept apart as the trailing
    // hint.
    add("LB RB", "Tabs");
    add("▲", "Turn off / exit");
    out.trailing = {QStringLiteral("B"), localized(QStringLiteral("Exit"))};
    return out;
}

QString BigPictureModel::clockText() { return shortTimeText(now()); }

std::optional<QString> BigPictureModel::controllerLine() const {
    const QString name = controller_.controllerName();
    // An empty controller name means no controller line is shown.
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> BigPictureModel::offeredVersion() const {
    // Without the hook nothing is offered, so offerUpdate never opens the overlay.
    return hooks_.offeredVersion ? hooks_.offeredVersion() : std::nullopt;
}

std::optional<GameEntry> BigPictureModel::quitQuestionGame() const {
    if (!state_.confirmQuitID) return std::nullopt;
    // Also none when the id is no longer in the library, which lets handle skip the question.
    return library_.game(*state_.confirmQuitID);
}

} // namespace quelm
