// The guide object: its parts, its published fields, its start, the end of a followed game, and what the
// library's launch sequence asks of it.

#include "guide/GuideOverlay.h"

#include "emulators/Emulators.h"
#include "emulators/FPSPatch.h"
#include "guide/EmulatorMenus.h"
#include "guide/GameWindows.h"
#include "guide/GuidePause.h"
#include "guide/GuidePlacement.h"
#include "guide/GuideQuit.h"
#include "guide/GuideScreenshots.h"
#include "guide/GuideStates.h"
#include "guide/PlacementLog.h"
#include "guide/WindowControl.h"
#include "input/ControllerInput.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "library/PlaySessions.h"
#include "media/ArtworkStore.h"
#include "platform/Accessibility.h"
#include "platform/Background.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "platform/WindowSystem.h"
#include "switchbuild/BuildStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <limits>
#include <utility>

namespace quelm {

// The eight rows in menu order. A row's index in this list is the selection index used by
// handlePad and activate.
const QList<GuideItem>& allGuideItems() {
    static const QList<GuideItem> items = {GuideItem::resume,     GuideItem::saveState, GuideItem::loadState,
                                           GuideItem::screenshot, GuideItem::info,      GuideItem::settings,
                                           GuideItem::library,    GuideItem::quit};
    return items;
}

// Each row's title goes through localized. The empty string after the switch is reached only for a
// value outside the enum.
QString guideItemTitle(GuideItem item) {
    switch (item) {
    case GuideItem::resume: return localized(QStringLiteral("Resume"));
    case GuideItem::saveState: return localized(QStringLiteral("Save state"));
    case GuideItem::loadState: return localized(QStringLiteral("Load state"));
    case GuideItem::screenshot: return localized(QStringLiteral("Screenshot"));
    case GuideItem::info: return localized(QStringLiteral("Game info"));
    case GuideItem::settings: return localized(QStringLiteral("Game settings"));
    case GuideItem::library: return localized(QStringLiteral("Back to Quelm"));
    case GuideItem::quit: return localized(QStringLiteral("Quit game"));
    }
    return QString();
}

// Members are initialised in their declaration order. shared_ comes first, then the capsule, then
// the pause (which needs the capsule), then states and screenshots (which need the pause), then
// the quit (which also needs states), and finally placement. Each part takes references to parts
// built before it.
GuideOverlay::GuideOverlay(QObject* parent)
    : QObject(parent),
      shared_(std::make_unique<GuideShared>(*this)),
      capsule_(std::make_unique<GuideCapsule>(*shared_)),
      pausing_(std::make_unique<GuidePause>(*shared_, *capsule_)),
      states_(std::make_unique<GuideStates>(*shared_, *capsule_, *pausing_)),
      screenshots_(std::make_unique<GuideScreenshots>(*shared_, *capsule_, *pausing_)),
      quitting_(std::make_unique<GuideQuit>(*shared_, *capsule_, *pausing_, *states_)),
      placement_(std::make_unique<GuidePlacement>(*shared_, *capsule_)) {
    // The shared object's signals are forwarded as the guide's own, so the hasSession and toast
    // properties notify the views.
    connect(shared_.get(), &GuideShared::sessionChanged, this, &GuideOverlay::sessionChanged);
    connect(shared_.get(), &GuideShared::toastChanged, this, &GuideOverlay::toastChanged);
    // A question the game asks while the guide quits it is the quit's own: the placement leaves it be.
    connect(quitting_.get(), &GuideQuit::quitStartedChanged, this, [this] {
        // The placement is told only when quitStarted has become true and the session has an
        // application.
        const std::optional<GuideSession>& session = shared_->session();
        if (quitting_->quitStarted() && session && session->app)
            placement_->gameClosing(session->app->processIdentifier(), true);
    });
}

GuideOverlay::~GuideOverlay() {
    // The placement's background steps stop first; the paused game is resumed as its part goes.
    placement_.reset();
    pausing_.reset();
}

// These are QPointer fields, so they read null once their object is destroyed.
AppState* GuideOverlay::appState() const { return appState_; }
ArtworkStore* GuideOverlay::artwork() const { return artwork_; }
BuildStore* GuideOverlay::buildStore() const { return store_; }

// ---- published fields ----

void GuideOverlay::setPage(GuidePage page) {
    // Each setter emits only on a real change, so setting an equal value notifies nobody.
    if (page_ == page) return;
    page_ = page;
    Q_EMIT pageChanged();
}

void GuideOverlay::setSelection(int index) {
    if (selection_ == index) return;
    selection_ = index;
    Q_EMIT selectionChanged();
}

void GuideOverlay::setConfirmQuit(bool on) {
    if (confirmQuit_ == on) return;
    confirmQuit_ = on;
    Q_EMIT confirmQuitChanged();
}

// ---- start ----

void GuideOverlay::start(LibraryStore* library, ArtworkStore* artwork, AppState* appState, BuildStore* store,
                         ControllerInput* controller) {
    // quitWatch_ makes the termination connection only once across repeated starts. A notice
    // without an application becomes nullopt.
    if (!quitWatch_) {
        quitWatch_ = true;
        connect(&RunningApplications::shared(), &RunningApplications::didTerminate, this,
                [this](const RunningApp& app) {
                    appTerminated(app ? std::optional<qint64>(app->processIdentifier()) : std::nullopt);
                });
    }
    AccessibilityService& ax = AccessibilityService::shared();
    ax.setMessagingTimeout(ax.systemWideElement(), kMessagingTimeout);

    shared_->setStores(library, controller);
    // The earlier library's connection is dropped and any press held for it is forgotten before
    // the new library is wired.
    QObject::disconnect(libraryRead_);
    heldPress_.reset();
    if (library) {
        // Queued: the store takes back the games an earlier run left running after it tells that its
        // games are in, within the same step.
        libraryRead_ = connect(library, &LibraryStore::loadingChanged, this, &GuideOverlay::releaseHeldPress,
                               Qt::QueuedConnection);
    }
    artwork_ = artwork;
    appState_ = appState;
    store_ = store;
    // starts_ counts the calls to start; it is read through startCount.
    ++starts_;

    QPointer<GuideOverlay> self(this);
    if (controller) {
        // Each hook captures a QPointer, so a hook that fires after the guide is gone does
        // nothing; onCancelLaunch then returns false. Every start replaces these hooks and the hot
        // key's action.
        controller->onGuide = [self] {
            if (self) self->toggle();
        };
        controller->onShare = [self] {
            if (self) self->screenshots().shareScreenshot();
        };
        controller->onCancelLaunch = [self] { return self ? self->placement().cancelLaunch() : false; };
        controller->onAnyInput = [self] {
            if (self) self->capsule().padInputSeen();
        };
    }
    ControllerInput::hotKeyAction() = [self] {
        if (self) self->hotKeyPressed();
    };
    ControllerInput::registerGuideHotKey();
}

// ---- ends of applications ----

void GuideOverlay::appTerminated(std::optional<qint64> pid) {
    if (!pid) return;
    // forgetLaunch gives the game id back only when the pid was a followed launch.
    const std::optional<QUuid> removed = shared_->forgetLaunch(*pid);
    // When a followed game ends and the setting says the vblank was raised, the RPCS3 vblank rate
    // is set back to 60.
    if (removed && UserDefaults::standard().boolValue(QStringLiteral("rpcs3VblankRaised")))
        FPSPatch::setRPCS3VblankRate(60);
    // The pointer is shown again once no followed launch remains.
    if (shared_->launched().isEmpty()) capsule_->showCursor();
    pausing_->appTerminated(*pid);
    // While a resume or quit is under way, an ending opens no page and brings nothing forward.
    if (shared_->leaving()) return;

    LibraryStore* library = shared_->library();
    const std::optional<GuideSession>& session = shared_->session();
    // When the session's game ends under a visible panel, the capsule and menu are hidden, play
    // sessions are ticked, the game's page opens, and the program comes forward.
    if (session && session->app && session->app->processIdentifier() == *pid && panelVisible()) {
        const GameEntry sessionGame = session->game;
        capsule_->hideHUD();
        hideMenu();
        if (library) library->sessions().tick();
        if (appState_) openGamePage(library ? library->game(sessionGame.id).value_or(sessionGame) : sessionGame);
        returnToApp();
        return;
    }
    // When a followed launch ended without the panel over it, the game's page opens only if the
    // library still knows the id. Any other ending stops after the steps above.
    if (removed) {
        if (library) library->sessions().tick();
        if (library && appState_) {
            if (const auto game = library->game(*removed)) openGamePage(*game);
        }
        returnToApp();
    }
}

void GuideOverlay::openGamePage(const GameEntry& game) {
    // This only asks AppState to open the game by its id; without AppState it does nothing.
    if (appState_) appState_->openGame(game.id);
}

// ---- launches ----

void GuideOverlay::gameLaunched(const RunningApp& app, std::optional<QUuid> gameID) {
    if (!app) return;
    // A launch is followed only when it has a game id, but the capsule hears of every launch with
    // an application.
    if (gameID) shared_->followLaunch(app->processIdentifier(), *gameID);
    capsule_->gameLaunched(app);
}

// ---- as the library's launch guide ----

bool GuideOverlay::hasGameWindow(qint64 pid) {
    // The pid is mapped to the toolkit's pid; when there is none, the result is false.
    const auto p = EmulatorMenus::toolkitPid(pid);
    return p && GameWindows::gameWindowInfo(*p).has_value();
}

bool GuideOverlay::showsGame(const RunningApp& app) { return GuidePlacement::showsGame(app); }

void GuideOverlay::moveMouseToAppScreen() { quelm::moveMouseToAppScreen(); }

// This is true whenever the full window list can be read at all.
bool GuideOverlay::seesWindows() { return WindowSystem::shared().windowList(windowListAll).has_value(); }

void GuideOverlay::thaw(qint64 pid, bool waitForRelease, std::function<void()> then) {
    placementLog(QStringLiteral("pause: the running game was launched again"));
    pausing_->thaw(pid, waitForRelease, std::move(then));
}

void GuideOverlay::watchLaunch(const RunningApp& app) { states_->watchLaunch(app); }

void GuideOverlay::place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain) {
    placement_->place(app, fullScreenWanted, alreadyFullScreen, curtain);
}

void GuideOverlay::raiseMainWindow(qint64 pid) {
    // Nothing is raised when the pid has no toolkit pid.
    if (const auto p = EmulatorMenus::toolkitPid(pid)) quelm::raiseMainWindow(*p);
}

} // namespace quelm
