// The game page of Big Picture: opening and closing it, its tabs, rows and neighbours, the per-game
// settings changed from its rows, the 60 FPS patch lookup, the controller set-up mark, starting the
// game, the page's branch of the pad handler and its hints.

#include "bigpicture/BPGamePageModel.h"

#include "bigpicture/BigPictureModel.h"
#include "emulators/ControllerGuideLook.h"
#include "emulators/ControllerSetup.h"
#include "emulators/Emulators.h"
#include "emulators/FPSPatch.h"
#include "l10n/Localization.h"
#include "library/Console.h"
#include "library/GameOnDisk.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"

namespace quelm {

namespace {

// Tabs are reached in this order, both with the shoulder buttons and in the top strip.
constexpr std::array<BPTab, 4> kTabs = {BPTab::play, BPTab::controller, BPTab::stats, BPTab::info};
constexpr std::array<QualityPreset, 3> kPresets = {QualityPreset::minimum, QualityPreset::medium,
                                                   QualityPreset::maximum};

// An unknown tab counts as position 0, the play tab.
int tabPosition(BPTab tab) {
    for (int i = 0; i < 4; ++i)
        if (kTabs[size_t(i)] == tab) return i;
    return 0;
}

// Wraps in both directions: -1 gives ((-1 % 4) + 4) % 4 = 3 (info), and 4 gives 0 (play).
BPTab tabAt(int position) { return kTabs[size_t(((position % 4) + 4) % 4)]; }

// A preset not in the list counts as medium, position 1.
int presetPosition(QualityPreset preset) {
    for (int i = 0; i < 3; ++i)
        if (kPresets[size_t(i)] == preset) return i;
    return 1;
}

} // namespace

// Keeps references to the model's mutable state and its library, so the model must outlive this
// object.
BPGamePageModel::BPGamePageModel(BigPictureModel& model)
    : model_(model),
      state_(model.mutableState()),
      library_(model.library()) {}

// =====================================================================================================
// Opening, following and closing the page
// =====================================================================================================

void BPGamePageModel::openGame(const GameEntry& game) {
    // A game already running is handed to launch() at once. The page does not open and none of its
    // state changes.
    if (library_.sessions().isRunning(game.id)) {
        library_.launches().launch(game);
        return;
    }
    // A click on a tile can open the page while the top bar holds the focus: the page takes it.
    state_.topFocus.reset();
    state_.launchFocus = BPLaunchRow::play;
    state_.launchStatus.reset();
    state_.tab = BPTab::play;
    state_.pageScroll = 0;
    state_.prelaunch = true;
    state_.pageGame = game.id;
    state_.launchTop.reset();
    // Bumping the token makes any FPS patch reply still pending for an earlier page be ignored.
    ++patchToken_;
    // The grid behind shows the page's game selected.
    if (const QList<Shelf> all = model_.shelves(); !all.isEmpty())
        for (qsizetype i = 0; i < all.first().games.size(); ++i)
            if (all.first().games[i].id == game.id) state_.itemIndex[all.first().id] = int(i);
    // This runs after pageGame is set, because the patch reply is accepted only while the page
    // shows this game.
    checkFPSPatch(game);
    model_.notify();
}

// The page's game is searched for only in the first shelf. A closed page, no shelves, or a game
// missing from that shelf all give nullopt.
std::optional<Selection> BPGamePageModel::pageSelection() const {
    if (!state_.prelaunch) return std::nullopt;
    if (!state_.pageGame) return model_.selection(); // a page opened without a game stands for the selection
    const QList<Shelf> all = model_.shelves();
    if (all.isEmpty()) return std::nullopt;
    const Shelf& shelf = all.first();
    for (qsizetype i = 0; i < shelf.games.size(); ++i)
        if (shelf.games[i].id == *state_.pageGame) return Selection{shelf, int(i), shelf.games[i]};
    return std::nullopt;
}

std::optional<GameEntry> BPGamePageModel::pageGame() const {
    const std::optional<Selection> selected = pageSelection();
    if (!selected) return std::nullopt;
    // The library's current entry is preferred, so changed settings show; the shelf's copy is the
    // fallback.
    return library_.game(selected->game.id).value_or(selected->game);
}

std::optional<GameEntry> BPGamePageModel::neighbour(int step) const {
    const std::optional<Selection> selected = pageSelection();
    if (!selected) return std::nullopt;
    const int n = int(selected->shelf.games.size());
    if (n < 2) return std::nullopt;
    // Wraps both ways: with 5 games at position 0, a step of -1 gives ((0 - 1) % 5 + 5) % 5 = 4.
    // With fewer than two games there is no neighbour, so the hints drop "Other game".
    return selected->shelf.games[((selected->position + step) % n + n) % n];
}

void BPGamePageModel::followPageGame() {
    if (!state_.prelaunch) return;
    const std::optional<Selection> selected = pageSelection();
    if (!selected) {
        // The game left the shelf (removed, or no longer a favourite): the page closes.
        closePage();
        return;
    }
    // Games added or removed meanwhile move it: the grid behind follows the game, not the position.
    state_.itemIndex[selected->shelf.id] = selected->position;
}

// Does not notify; callers that need a redraw call notify themselves. The token bump drops pending
// patch replies.
void BPGamePageModel::closePage() {
    state_.prelaunch = false;
    state_.pageGame.reset();
    state_.launchStatus.reset();
    ++patchToken_;
}

void BPGamePageModel::flipGame(int step) {
    const std::optional<Selection> selected = pageSelection();
    if (!selected) return;
    const int n = int(selected->shelf.games.size());
    if (n < 2) return;
    // Wraps like neighbour(). The target becomes both the page's game and the grid's selected
    // item.
    const int p = ((selected->position + step) % n + n) % n;
    const GameEntry target = selected->shelf.games[p];
    state_.launchDirection = step;
    state_.itemIndex[selected->shelf.id] = p;
    state_.pageGame = target.id;
    state_.pageScroll = 0;
    // The focused row is kept if the new game has it; otherwise focus returns to Play.
    if (!launchRows(target).contains(state_.launchFocus)) state_.launchFocus = BPLaunchRow::play;
    state_.launchStatus.reset();
    ++patchToken_;
    checkFPSPatch(target);
    model_.notify();
}

void BPGamePageModel::setTab(BPTab tab) {
    // The scroll resets only when the tab really changes, so choosing the current tab keeps its
    // position.
    if (tab != state_.tab) state_.pageScroll = 0;
    state_.tab = tab;
    model_.notify();
}

void BPGamePageModel::play() {
    const std::optional<GameEntry> game = pageGame();
    if (!game) return;
    // The page is closed and the model notified before the launch starts, so the launch no longer
    // sees an open page.
    closePage();
    model_.notify();
    library_.launches().launch(*game, std::nullopt, true);
}

void BPGamePageModel::leaveControllerTest() {
    if (!state_.controllerTest) return;
    state_.controllerTest = false;
    model_.notify();
}

// =====================================================================================================
// Rows and settings
// =====================================================================================================

QList<BPLaunchRow> BPGamePageModel::launchRows(const GameEntry& game) {
    // Play is always the first row. A console that cannot be found gets only that row; otherwise
    // each supported setting adds its row in this order.
    QList<BPLaunchRow> rows{BPLaunchRow::play};
    const std::optional<Console> console = Console::find(game.consoleID);
    if (!console) return rows;
    const Emulators::SettingsSupport support = Emulators::settingsSupport(*console);
    if (support.quality) rows.append(BPLaunchRow::quality);
    if (support.fps) rows.append(BPLaunchRow::fps);
    if (support.hud) rows.append(BPLaunchRow::hud);
    return rows;
}

void BPGamePageModel::changeSettings(const GameEntry& game, const std::function<void(GameSettings&)>& change) {
    // Does nothing when the game is no longer in the library. Changes start from
    // effectiveSettings, so unset values begin at their defaults. The result is saved at once,
    // with no notify here.
    const std::optional<qsizetype> at = library_.index(game.id);
    if (!at) return;
    GameEntry current = library_.games()[*at];
    GameSettings settings = current.effectiveSettings();
    change(settings);
    current.settings = settings;
    library_.setGame(*at, current);
    library_.save();
}

void BPGamePageModel::stepQuality(const GameEntry& game, int step) {
    changeSettings(game, [step](GameSettings& s) {
        const int k = presetPosition(s.quality.value_or(defaultQualityPreset()));
        // The clamp stops at the ends: at maximum (2), a step of +1 stays at 2. An unset preset
        // starts from the default's position.
        s.quality = kPresets[size_t(std::clamp(k + step, 0, 2))];
    });
}

void BPGamePageModel::cycleQuality(const GameEntry& game) {
    changeSettings(game, [](GameSettings& s) {
        const int k = presetPosition(s.quality.value_or(defaultQualityPreset()));
        // Confirm cycles minimum, medium, maximum, then back to minimum.
        s.quality = kPresets[size_t((k + 1) % 3)];
    });
}

void BPGamePageModel::stepFPS60(const GameEntry& game, int step) {
    // A step sets the value rather than flipping it: right turns 60 FPS on and left turns it off.
    changeSettings(game, [step](GameSettings& s) { s.fps60 = step > 0; });
}

void BPGamePageModel::toggleFPS60(const GameEntry& game) {
    changeSettings(game, [](GameSettings& s) { s.fps60 = !s.fps60; });
}

void BPGamePageModel::stepShowFPS(const GameEntry& game, int step) {
    changeSettings(game, [step](GameSettings& s) { s.showFPS = step > 0; });
}

void BPGamePageModel::toggleShowFPS(const GameEntry& game) {
    changeSettings(game, [](GameSettings& s) { s.showFPS = !s.showFPS; });
}

void BPGamePageModel::switchToMinimum(const GameEntry& game) {
    changeSettings(game, [](GameSettings& s) { s.quality = QualityPreset::minimum; });
    model_.notify();
}

void BPGamePageModel::checkFPSPatch(const GameEntry& given) {
    const GameEntry game = library_.game(given.id).value_or(given);
    // Only a game with 60 FPS on is checked. A console without FPS support, or with the nxnative
    // engine, is skipped, and launchStatus stays as it was.
    if (!game.effectiveSettings().fps60) return;
    const std::optional<Console> console = Console::find(game.consoleID);
    if (!console) return;
    const Emulators::SettingsSupport support = Emulators::settingsSupport(*console);
    if (!support.fps || console->engine == Engine::nxnative) return;
    state_.launchStatus = FPSPatch::Status::checking();
    // The status shows "checking" at once. The reply is used only if the token is still current.
    const quint64 token = ++patchToken_;
    const QUuid id = game.id;
    // A QPointer lets a reply that arrives after this model is destroyed do nothing.
    QPointer<BPGamePageModel> self(this);
    FPSPatch::status(this, game, support.emulatorID, [self, token, id](FPSPatch::Status status) {
        // Only for the page that asked: not after it moved to another game or closed.
        if (!self || token != self->patchToken_ || !self->state_.prelaunch || self->state_.pageGame != id) return;
        self->state_.launchStatus = status;
        self->model_.notify();
    });
}

void BPGamePageModel::toggleControllerConfigured(const GameEntry& game) {
    const std::optional<ControllerSetup::GameGuide> guide = ControllerSetup::guide(game);
    // Only a manual guide with an emulator ID has a configured mark to flip.
    if (!guide || !guide->manual || !guide->emulatorID) return;
    ControllerSetup::toggleConfigured(*guide);
    // configTick changes so anything reading the state can see the mark changed; no notify is sent
    // here.
    ++state_.configTick;
}

// =====================================================================================================
// The page's buttons
// =====================================================================================================

void BPGamePageModel::handle(PadEvent event) {
    // Wrapping handleEvent resets the scroll after any branch that changed the tab, including
    // those that set state_.tab directly.
    const BPTab before = state_.tab;
    handleEvent(event);
    if (state_.tab != before) state_.pageScroll = 0; // another tab starts at its top
}

void BPGamePageModel::handleEvent(PadEvent event) {
    const std::optional<Selection> selected = pageSelection();
    // The game is no longer on the first shelf, so the page closes.
    if (!selected) {
        closePage();
        return;
    }
    const GameEntry game = library_.game(selected->game.id).value_or(selected->game);
    const int t = tabPosition(state_.tab);

    // While launchTop is set, focus is in the strip of tabs, previous and next, and exit. The
    // events here act on that strip and never reach the rows.
    if (state_.launchTop) {
        QList<BPLaunchTop> items;
        for (BPTab tab : kTabs) items.append({BPLaunchTop::Kind::tab, tab});
        // Previous and next appear only with at least two games, matching flipGame's own limit.
        if (selected->shelf.games.size() >= 2) {
            items.append({BPLaunchTop::Kind::prev});
            items.append({BPLaunchTop::Kind::next});
        }
        items.append({BPLaunchTop::Kind::exit});
        const int at = int(items.indexOf(*state_.launchTop));
        // An item no longer in the list, such as previous after the shelf shrank, is treated as
        // the first item.
        const int j = at < 0 ? 0 : at;
        switch (event) {
        // Left and right stop at the strip's ends; they do not wrap.
        case PadEvent::left: state_.launchTop = items[std::max(j - 1, 0)]; break;
        case PadEvent::right: state_.launchTop = items[std::min(j + 1, int(items.size()) - 1)]; break;
        case PadEvent::down:
        case PadEvent::back: state_.launchTop.reset(); break;
        case PadEvent::confirm: {
            const BPLaunchTop item = items[j];
            switch (item.kind) {
            case BPLaunchTop::Kind::tab:
                state_.tab = item.tab;
                state_.launchTop.reset();
                break;
            case BPLaunchTop::Kind::prev: flipGame(-1); break;
            case BPLaunchTop::Kind::next: flipGame(1); break;
            case BPLaunchTop::Kind::exit:
                state_.launchTop.reset();
                model_.exitBigPicture();
                break;
            }
            break;
        }
        case PadEvent::prevShelf:
        case PadEvent::nextShelf:
            // The shoulder buttons change tab with wrap-around and move the strip's focus onto the
            // new tab.
            state_.tab = tabAt(t + (event == PadEvent::prevShelf ? -1 : 1));
            state_.launchTop = BPLaunchTop{BPLaunchTop::Kind::tab, state_.tab};
            break;
        case PadEvent::prevGame: flipGame(-1); break;
        case PadEvent::nextGame: flipGame(1); break;
        case PadEvent::menu: model_.exitBigPicture(); break;
        default: break;
        }
        return;
    }

    const QList<BPLaunchRow> rows = launchRows(game);
    // A focused row this game lacks is treated as the first row.
    const int k = std::max(int(rows.indexOf(state_.launchFocus)), 0);
    switch (event) {
    // On other tabs, up scrolls back first and reaches the strip only at scroll 0. On play, the
    // first row goes up to the strip.
    case PadEvent::up:
        if (state_.tab != BPTab::play && state_.pageScroll > 0)
            --state_.pageScroll; // back up the tab's content before the tabs
        else if (state_.tab != BPTab::play || k == 0)
            state_.launchTop = BPLaunchTop{BPLaunchTop::Kind::tab, state_.tab};
        else
            state_.launchFocus = rows[k - 1];
        return;
    case PadEvent::down:
        if (state_.tab != BPTab::play) {
            // Down the content that does not fit the screen.
            state_.pageScroll = std::min(state_.pageScroll + 1, model_.pageScrollSteps());
            return;
        }
        // Down on the play tab moves between rows, below.
        break;
    case PadEvent::back: closePage(); return;
    case PadEvent::prevShelf:
    case PadEvent::nextShelf: state_.tab = tabAt(t + (event == PadEvent::prevShelf ? -1 : 1)); return;
    case PadEvent::prevGame: flipGame(-1); return;
    case PadEvent::nextGame: flipGame(1); return;
    case PadEvent::menu: model_.exitBigPicture(); return;
    default: break;
    }

    switch (state_.tab) {
    case BPTab::play:
        switch (event) {
        // Stops at the last row instead of wrapping.
        case PadEvent::down: state_.launchFocus = rows[std::min(k + 1, int(rows.size()) - 1)]; break;
        case PadEvent::left:
        case PadEvent::right: {
            const int step = event == PadEvent::left ? -1 : 1;
            switch (rows[k]) {
            case BPLaunchRow::play: break;
            case BPLaunchRow::quality: stepQuality(game, step); break;
            case BPLaunchRow::fps:
                stepFPS60(game, step);
                // Changing 60 FPS runs the patch check again with the new value.
                checkFPSPatch(game);
                break;
            case BPLaunchRow::hud: stepShowFPS(game, step); break;
            }
            break;
        }
        case PadEvent::confirm:
            switch (rows[k]) {
            case BPLaunchRow::play: play(); break;
            case BPLaunchRow::quality: cycleQuality(game); break;
            case BPLaunchRow::fps:
                toggleFPS60(game);
                checkFPSPatch(game);
                break;
            case BPLaunchRow::hud: toggleShowFPS(game); break;
            }
            break;
        // On this tab the favorite event flips the controller set-up mark and details flips the
        // favourite.
        case PadEvent::favorite: toggleControllerConfigured(game); break;
        case PadEvent::details: library_.toggleFavorite(game.id); break;
        default: break;
        }
        break;
    case BPTab::controller:
        switch (event) {
        // The test stays on until leaveControllerTest clears it.
        case PadEvent::confirm: state_.controllerTest = true; break;
        case PadEvent::favorite: toggleControllerConfigured(game); break;
        case PadEvent::details:
            if (const std::optional<ControllerSetup::GameGuide> guide = ControllerSetup::guide(game);
                guide && guide->manual && guide->emulatorID)
                ControllerSetup::openEmulator(*guide->emulatorID);
            break;
        default: break;
        }
        break;
    case BPTab::stats:
        // On stats and info, either the favorite or the details event flips the favourite.
        if (event == PadEvent::confirm)
            play();
        else if (event == PadEvent::details || event == PadEvent::favorite)
            library_.toggleFavorite(game.id);
        break;
    case BPTab::info:
        if (event == PadEvent::confirm)
            revealInFinder(game);
        else if (event == PadEvent::details || event == PadEvent::favorite)
            library_.toggleFavorite(game.id);
        break;
    }
}

// =====================================================================================================
// The page's hints
// =====================================================================================================

BPHints BPGamePageModel::hints() const {
    // Hints are added to the leading list in call order. With no page game the result is empty,
    // without even the trailing Back.
    BPHints out;
    auto add = [&out](const char* button, const QString& text) {
        out.leading.append({QString::fromUtf8(button), text});
    };
    auto l10n = [](const char* text) { return localized(QString::fromUtf8(text)); };
    const std::optional<GameEntry> game = pageGame();
    if (!game) return out;
    const QString favorite = game->isFavorite() ? l10n("Remove from favorites") : l10n("Favorite");
    const std::optional<ControllerSetup::GameGuide> guide = ControllerSetup::guide(*game);
    const bool manual = guide && guide->manual;
    if (state_.launchTop) {
        add("◀ ▶", l10n("Choose"));
        add("A", l10n("Open"));
        add("▼", l10n("Back to the page"));
    } else {
        switch (state_.tab) {
        case BPTab::play: {
            const bool onPlay = state_.launchFocus == BPLaunchRow::play;
            add("A", onPlay ? l10n("Play") : l10n("Change"));
            // Becomes false only for a known console that supports none of the settings.
            bool rowsToChoose = true; // an unknown console keeps its Show FPS row
            if (const std::optional<Console> console = Console::find(game->consoleID)) {
                const Emulators::SettingsSupport support = Emulators::settingsSupport(*console);
                rowsToChoose = support.quality || support.fps || support.hud;
            }
            if (rowsToChoose) add("▲ ▼", l10n("Choose"));
            if (!onPlay) add("◀ ▶", l10n("Change"));
            add("X", favorite);
            if (manual) add("Y", l10n("Controller set up"));
            break;
        }
        case BPTab::controller:
            add("A", l10n("Test the controller"));
            if (manual) {
                add("Y", l10n("Controller set up"));
                add("X", l10n("Open the emulator"));
            }
            break;
        case BPTab::stats:
            add("A", l10n("Play"));
            add("X", favorite);
            break;
        case BPTab::info:
            add("A", l10n("Show in Finder"));
            add("X", favorite);
            break;
        }
        // Off the strip, every tab ends with the hint for going up to it.
        add("▲", l10n("Tabs and exit"));
    }
    add("LB RB", l10n("Tabs"));
    // neighbour(-1) exists only when the shelf has at least two games, the same rule the strip and
    // flipGame use.
    if (neighbour(-1)) add("LT RT", l10n("Other game"));
    out.trailing = {QStringLiteral("B"), l10n("Back")};
    return out;
}

} // namespace quelm
