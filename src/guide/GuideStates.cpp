// Save and load state from the guide menu, and the save state loaded once a continued game's window
// shows.

#include "guide/GuideStates.h"

#include "emulators/Emulators.h"
#include "guide/EmulatorMenus.h"
#include "guide/GameProcess.h"
#include "guide/GameWindows.h"
#include "guide/GuideCapsule.h"
#include "guide/GuidePause.h"
#include "guide/GuideShared.h"
#include "guide/PlacementLog.h"
#include "l10n/Localization.h"
#include "library/LibraryStore.h"
#include "platform/Accessibility.h"
#include "platform/Background.h"
#include "platform/FileWatch.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"

#include <QFileInfo>
#include <QPointer>
#include <limits>

namespace quelm {

namespace {

// Symbol names handed to the capsule as its icon: one for failures, one for saves and one for
// loads.
const QString kWarningIcon = QStringLiteral("exclamationmark.triangle.fill");
const QString kSaveIcon = QStringLiteral("square.and.arrow.down.fill");
const QString kLoadIcon = QStringLiteral("clock.arrow.circlepath");

// Presses the emulator's save or load menu command in the background (the other program may be slow to
// answer), then hands whether it was pressed to `then` on the main thread while `context` lives.
void pressStateCommand(QObject* context, const RunningApp& app, bool save, std::function<void(bool)> then) {
    // The toolkit pid is looked up on the main thread; only the menu press runs in the background,
    // and without a pid it yields false without pressing anything.
    const std::optional<std::int32_t> pid = EmulatorMenus::toolkitPid(app);
    runInBackground(
        context, [pid, save] { return pid && EmulatorMenus::pressStateMenuItem(*pid, save); },
        [then = std::move(then)](bool pressed) { then(pressed); });
}

} // namespace

GuideStates::GuideStates(GuideShared& shared, GuideCapsule& capsule, GuidePause& pausing)
    : shared_(shared),
      capsule_(capsule),
      pausing_(pausing) {}

// Callers read a missing id as a game run without an emulator.
std::optional<QString> GuideStates::sessionEmulatorID() const {
    if (!shared_.session()) return std::nullopt;
    return Emulators::emulatorID(shared_.session()->app);
}

std::optional<Emulators::StateKeys> GuideStates::stateKeys() const {
    const auto id = sessionEmulatorID();
    if (!id) return std::nullopt;
    return Emulators::stateKeys(*id);
}

// The emulator must first be one the guide handles states for; after that, any one of the three
// roads suffices, checked shortcut first and accessibility last.
bool GuideStates::canReachSaveStates() const {
    const auto id = sessionEmulatorID();
    if (!id || !Emulators::guideHandlesStates(*id)) return false;
    // A shortcut or the emulator's own commands need no permission here; the menu road needs the
    // accessibility interface.
    return Emulators::stateKeys(*id).has_value() || Emulators::takesCommands(shared_.session()->app) ||
           AccessibilityService::shared().isProcessTrusted(false);
}

QString GuideStates::stateSubtitle() const {
    auto filled = [this](const char* text) {
        return format(localized(QString::fromUtf8(text)), shared_.sessionAppName());
    };
    // The checks run in order of precedence: an Esc-menu emulator wins over shortcuts, shortcuts
    // over a command interface, and that over an own menu. For example, an emulator with state
    // keys that is also in ownStateMenu shows "Quick slot 1".
    const auto id = sessionEmulatorID();
    if (id && Emulators::escapeStateMenu().contains(*id)) return filled("Press Esc on the keyboard: %@'s menu");
    if (stateKeys()) return filled("Quick slot 1");
    if (shared_.session() && Emulators::takesCommands(shared_.session()->app)) return filled("%@'s current save slot");
    if (id) {
        if (Emulators::ownStateMenu().contains(*id)) return filled("Use %@'s own menu");
        if (canReachSaveStates()) return filled("Through %@'s menu");
        return filled("Not available with %@");
    }
    // Reached only without an emulator id, whether or not there is a session.
    return filled("Native game: save from the game's own menu");
}

bool GuideStates::hasStateToLoad() const {
    const std::optional<GuideSession>& session = shared_.session();
    const auto id = sessionEmulatorID();
    // Without a session or emulator the answer is true, so the load is attempted rather than
    // refused; the same holds when the emulator's folders are unknown.
    if (!session || !id) return true;
    const QString gamePath = session->game.path.toString();
    if (Emulators::saveStateFolders(*id, gamePath).isEmpty()) return true; // nothing to look at
    // Prefers the library's current entry, which may carry a state path recorded after the session
    // began, and falls back to the session's copy when there is no library or it lacks the game.
    const std::optional<GameEntry> game =
        shared_.library() ? shared_.library()->game(session->game.id).value_or(session->game) : session->game;
    if (game && game->statePath && QFileInfo(game->statePath->toString()).isFile()) return true;
    // distantPast admits every date, so any state file the game has ever had counts.
    return !Emulators::statePaths(*id, gamePath, Date::distantPast()).isEmpty();
}

std::optional<QString> GuideStates::finishedState(const QString& emulatorID, const QString& gamePath, const Date& since,
                                                  qint64 pid) {
    const QStringList paths = Emulators::statePaths(emulatorID, gamePath, since);
    // Only the first returned path is checked; while the emulator still holds it for writing,
    // nothing is returned so the caller looks again rather than record a half-written file.
    if (paths.isEmpty() || FileWatch::heldForWriting(pid, paths.first())) return std::nullopt;
    return paths.first();
}

void GuideStates::saveOrLoadState(bool save, std::function<void(bool)> then) {
    const std::optional<GuideSession>& current = shared_.session();
    // Reachable states go through the resume-then-command road below; otherwise only an
    // explanatory toast is set and `then` is never called.
    if (current && canReachSaveStates()) {
        const std::optional<Emulators::StateKeys> row = stateKeys();
        // The accessibility check with `true` is reached only on the menu road, with no shortcut
        // and no command interface; if it fails, the toast is set and `then` is not called.
        if (!row && !Emulators::takesCommands(current->app) && !AccessibilityService::shared().isProcessTrusted(true)) {
            shared_.setToast(localized(QStringLiteral(
                "Allow Quelm in System Settings → Privacy & Security → Accessibility, then try again.")));
            return;
        }
        // A load with nothing to load stops before resuming, so the game stays paused and `then`
        // hears false.
        if (!save && !hasStateToLoad()) {
            placementLog(QStringLiteral("state: no save state of %1 to load").arg(current->game.title.toString()));
            shared_.setToast(localized(QStringLiteral("There's no save state to load yet: use Save state first.")));
            if (then) then(false);
            return;
        }
        // Copied because `current` refers into shared_, whose session may be replaced before the
        // delayed command runs.
        const GuideSession session = *current;
        const QString name = shared_.sessionAppName();
        // The folders are watched from before the command, so that the emulator's read of the state is seen.
        std::shared_ptr<FileWatch> reads;
        if (const auto id = sessionEmulatorID(); id && !save)
            if (const QStringList folders = Emulators::saveStateFolders(*id, session.game.path.toString());
                !folders.isEmpty())
                reads = std::make_shared<FileWatch>(folders);
        // Each delayed step holds only a QPointer, so a GuideStates destroyed meanwhile ends the
        // chain silently; `reads` is shared, so one watch lives through every step.
        QPointer<GuideStates> self(this);
        pausing_.resumeGame(session.app, [self, row, save, session, name, then, reads] {
            if (!self) return;
            // After the game has resumed, a further kStateCommandDelay (0.35 s) passes before the
            // command is sent.
            Scheduler::shared().after(kStateCommandDelay, [self, row, save, session, name, then, reads] {
                if (self) self->sendStateCommand(row, save, session, name, then, reads);
            });
        });
        return;
    }
    // The fallback messages follow the same order as stateSubtitle for Esc-menu and own-menu
    // emulators.
    const auto id = sessionEmulatorID();
    const char* message = nullptr;
    if (id && Emulators::escapeStateMenu().contains(*id))
        message = "%@ has its own save states: press Esc on your keyboard during the game to open its menu, then "
                  "Save state / Load state.";
    else if (id && Emulators::ownStateMenu().contains(*id))
        message = "%@ has its own menu for save states: it opens with the same buttons (View + Menu). Save and load "
                  "from there.";
    else if (id)
        message = "%@ has no save states Quelm can reach.";
    else
        message = "This game runs natively, without an emulator: there are no save states. Save from the game's own "
                  "menu, like on the console.";
    // Where a message has %@, it is filled with the session's application name, or "?" without
    // one.
    shared_.setToast(format(localized(QString::fromUtf8(message)), shared_.sessionAppName()));
}

void GuideStates::sendStateCommand(std::optional<Emulators::StateKeys> row, bool save, const GuideSession& session,
                                   const QString& name, std::function<void(bool)> then,
                                   std::shared_ptr<FileWatch> reads) {
    // An emulator with a command interface of its own (RetroArch) is told directly.
    if (Emulators::takesCommands(session.app)) {
        // The command interface bypasses both shortcut and menu; no key is passed on, so a save
        // made this way is never retried with a stroke.
        const auto command = save ? Emulators::EmulatorCommand::saveState : Emulators::EmulatorCommand::loadState;
        stateCommandSent(Emulators::sendCommand(session.app, command), save, session, name, then, std::nullopt, reads);
        return;
    }
    if (row) {
        // The stroke goes to the application in front: it is sent only once the game is there.
        QPointer<GuideStates> self(this);
        // A session without an app gives pid 0, which postKeyStep rejects at once with false.
        const qint64 pid = session.app ? session.app->processIdentifier() : 0;
        const Emulators::Key key = save ? row->save : row->load;
        // The key travels with the result so that verifyStateSaved can send it once more if no
        // file appears.
        postKeyWhenActive(pid, key, [self, save, session, name, then, key, reads](bool sent) {
            if (self) self->stateCommandSent(sent, save, session, name, then, key, reads);
        });
        return;
    }
    QPointer<GuideStates> self(this);
    // The last road: the emulator's menu command, pressed through the accessibility interface in
    // the background.
    pressStateCommand(this, session.app, save, [self, save, session, name, then, reads](bool pressed) {
        if (self) self->stateCommandSent(pressed, save, session, name, then, std::nullopt, reads);
    });
}

void GuideStates::stateCommandSent(bool sent, bool save, const GuideSession& session, const QString& name,
                                   std::function<void(bool)> then, std::optional<Emulators::Key> key,
                                   std::shared_ptr<FileWatch> reads) {
    // Ties the capsule to the game's process; absent when the session has no app.
    const std::optional<qint64> pid =
        session.app ? std::optional<qint64>(session.app->processIdentifier()) : std::nullopt;
    // A command that never went reaches both the capsule and `then` as a failure, and nothing is
    // checked afterwards.
    if (!sent) {
        capsule_.showPlainCapsule(format(localized(QStringLiteral("No save state command found in %@")), name),
                                  kWarningIcon, 3.0, pid);
        if (then) then(false);
        return;
    }
    // For a load, `then` hears true as soon as the command went; the check that a file was really
    // read carries on afterwards for up to kLoadCheckLimit (5 s).
    if (!save) {
        // "Loaded" is said once the emulator has read a state file of the game; an emulator whose states
        // cannot be looked at is taken at its word.
        if (reads && reads->watching())
            lookForLoad(session, reads, quelm::now().addingSeconds(kLoadCheckLimit));
        else
            capsule_.showPlainCapsule(localized(QStringLiteral("State loaded")), kLoadIcon, 1.8, pid);
        if (then) then(true);
        return;
    }
    // "Saved" is said once the state file is there: until then the capsule says the save is under way,
    // and the check replaces it with the saved state or the warning. An emulator whose states cannot be
    // looked at is taken at its word.
    const auto id = Emulators::emulatorID(session.app);
    // The busy HUD is shown only when a folder can be checked, because only then will
    // stateFileFound or lookForState replace it.
    if (id && !Emulators::saveStateFolders(*id, session.game.path.toString()).isEmpty()) {
        GuideHUD saving;
        saving.text = localized(QStringLiteral("Saving…"));
        saving.icon = kSaveIcon;
        saving.busy = true;
        capsule_.showHUD(saving, pid);
    } else {
        capsule_.showPlainCapsule(localized(QStringLiteral("State saved")), kSaveIcon, 1.8, pid);
    }
    // `since` is set kStateSinceMargin (1 s) before now, so a state file stamped just before this
    // point, while the stroke was being handled, still counts.
    verifyStateSaved(session, quelm::now().addingSeconds(-kStateSinceMargin), key);
    if (then) then(true);
}

// Records the path only when a library is present, and replaces the busy HUD with the saved
// capsule.
void GuideStates::stateFileFound(const GuideSession& session, const QString& path) {
    placementLog(QStringLiteral("state: saved %1").arg(path));
    if (LibraryStore* library = shared_.library()) library->markStateSaved(session.game.id, path);
    capsule_.showPlainCapsule(localized(QStringLiteral("State saved")), kSaveIcon, 1.8,
                              session.app ? std::optional<qint64>(session.app->processIdentifier()) : std::nullopt);
}

void GuideStates::verifyStateSaved(const GuideSession& session, const Date& since,
                                   std::optional<Emulators::Key> again) {
    const auto id = Emulators::emulatorID(session.app);
    // Without an emulator id nothing is checked and no capsule follows.
    if (!id) return;
    if (Emulators::saveStateFolders(*id, session.game.path.toString()).isEmpty()) {
        // Nothing to look at: the save is recorded as made.
        LibraryStore* library = shared_.library();
        // The game is marked only if the library knows it, and with no path.
        if (library && library->game(session.game.id)) library->markStateSaved(session.game.id, std::nullopt);
        return;
    }
    // The deadline is counted from here, so together with the 2.5 s first look the folder is
    // watched for about 15 s before the warning.
    const Date deadline = quelm::now().addingSeconds(kStateCheckLimit);
    QPointer<GuideStates> self(this);
    // The first look waits kStateCheckDelay; the id is captured by value because the optional ends
    // with this call.
    Scheduler::shared().after(kStateCheckDelay, [self, id = *id, session, since, again, deadline] {
        if (!self) return;
        if (const auto path = finishedState(id, session.game.path.toString(), since,
                                            session.app ? session.app->processIdentifier() : 0)) {
            self->stateFileFound(session, *path);
            return;
        }
        placementLog(QStringLiteral("state: no finished state yet"));
        // The retry happens at most once and only while the game runs: the retried verify passes
        // no key, so a second miss falls through to lookForState.
        if (again && session.app && !session.app->isTerminated()) {
            const qint64 pid = session.app->processIdentifier();
            // Whether the retry was sent is ignored; the folder is checked again from the original
            // `since` either way.
            self->postKeyWhenActive(pid, *again, [self, session, since](bool) {
                if (self) self->verifyStateSaved(session, since, std::nullopt);
            });
            return;
        }
        // With no retry left, polling continues until the deadline fixed before the first look.
        self->lookForState(id, session, since, deadline);
    });
}

void GuideStates::lookForState(const QString& emulatorID, const GuideSession& session, const Date& since,
                               const Date& deadline) {
    if (const auto path = finishedState(emulatorID, session.game.path.toString(), since,
                                        session.app ? session.app->processIdentifier() : 0)) {
        stateFileFound(session, *path);
        return;
    }
    // Each miss before the deadline looks again after kWatchPoll (0.5 s); with the 15 s limit less
    // the 2.5 s first delay, that is up to about 25 more looks.
    if (quelm::now() < deadline) {
        QPointer<GuideStates> self(this);
        Scheduler::shared().after(kWatchPoll, [self, emulatorID, session, since, deadline] {
            if (self) self->lookForState(emulatorID, session, since, deadline);
        });
        return;
    }
    // Empty name without an app, so the warning then names no emulator.
    const QString name = session.app ? session.app->localizedName() : QString();
    capsule_.showPlainCapsule(
        format(localized(QStringLiteral("%@ didn't create the save state. Check its save state shortcuts.")), name),
        kWarningIcon, 4.0, session.app ? std::optional<qint64>(session.app->processIdentifier()) : std::nullopt);
}

void GuideStates::lookForLoad(const GuideSession& session, std::shared_ptr<FileWatch> reads, const Date& deadline) {
    const std::optional<qint64> pid =
        session.app ? std::optional<qint64>(session.app->processIdentifier()) : std::nullopt;
    const auto id = Emulators::emulatorID(session.app);
    // A read counts only if it hits one of the game's state files from any time; reads of other
    // files in the watched folders are skipped.
    const QStringList states =
        id ? Emulators::statePaths(*id, session.game.path.toString(), Date::distantPast()) : QStringList();
    // The first matching read is enough to report the load.
    for (const QString& path : reads->read()) {
        if (!states.contains(path)) continue;
        placementLog(
            QStringLiteral("state: %1 read %2").arg(session.app ? session.app->localizedName() : QString(), path));
        capsule_.showPlainCapsule(localized(QStringLiteral("State loaded")), kLoadIcon, 1.8, pid);
        return;
    }
    // Polls every kLoadCheckPoll (0.1 s) until the deadline, so about 50 looks within the 5 s
    // limit, and stops early if the emulator has quit.
    if (quelm::now() < deadline && session.app && !session.app->isTerminated()) {
        QPointer<GuideStates> self(this);
        Scheduler::shared().after(kLoadCheckPoll, [self, session, reads, deadline] {
            if (self) self->lookForLoad(session, reads, deadline);
        });
        return;
    }
    // A timeout and a quit emulator both end in the same warning.
    const QString name = session.app ? session.app->localizedName() : QString();
    placementLog(QStringLiteral("state: %1 read no save state").arg(name));
    capsule_.showPlainCapsule(
        format(localized(QStringLiteral("%@ didn't load the save state. Check its save state shortcuts.")), name),
        kWarningIcon, 4.0, pid);
}

// ---- keys for the game in front ----

void GuideStates::postKeyWhenActive(qint64 pid, Emulators::Key key, std::function<void(bool)> done) {
    // The deadline is fixed once here (kActiveLimit, 1 s), so every retry of postKeyStep shares
    // it.
    postKeyStep(pid, key, quelm::now().addingSeconds(kActiveLimit), std::move(done));
}

void GuideStates::postKeyStep(qint64 pid, Emulators::Key key, Date deadline, std::function<void(bool)> done) {
    // The pid must be a positive value that fits the 32-bit type postKey takes; 0, used for a
    // session without an app, fails here.
    const bool valid = pid > 0 && pid <= std::numeric_limits<std::int32_t>::max();
    // The active check comes before the deadline check, so a target that is in front is still sent
    // the stroke even at the deadline.
    if (valid && WindowSystem::shared().activeProcess() == pid) {
        const bool sent = GameProcess::postKey(static_cast<std::int32_t>(pid), key.code, key.flags);
        if (done) done(sent);
        return;
    }
    // An invalid pid fails at once rather than waiting out the limit.
    if (!valid || quelm::now() >= deadline) {
        if (done) done(false);
        return;
    }
    QPointer<GuideStates> self(this);
    // Polls every kActivePoll (0.05 s): about 20 tries within the 1 s limit.
    Scheduler::shared().after(kActivePoll, [self, pid, key, deadline, done] {
        if (self) self->postKeyStep(pid, key, deadline, done);
    });
}

// ---- the save state of a continued game ----

void GuideStates::watchLaunch(const RunningApp& app) {
    // A null app is ignored; the start time is fixed once and carried through every step.
    if (app) watchLaunchStep(app, quelm::now());
}

void GuideStates::watchLaunchStep(const RunningApp& app, const Date& start) {
    // Watching stops silently when the game quits or after kWatchLimit (60 s) without a window.
    if (app->isTerminated()) return;
    if (quelm::now().secondsSince(start) >= kWatchLimit) return;
    QPointer<GuideStates> self(this);
    const auto pid = EmulatorMenus::toolkitPid(app);
    // The window is looked up by the toolkit pid; until it shows, the step repeats every
    // kWatchPoll (0.5 s), up to about 120 times.
    if (!pid || !GameWindows::gameWindowInfo(*pid)) {
        Scheduler::shared().after(kWatchPoll, [self, app, start] {
            if (self) self->watchLaunchStep(app, start);
        });
        return;
    }
    // Once the window is there, the load is scheduled once, kLoadAfterWindow (5 s) later.
    Scheduler::shared().after(kLoadAfterWindow, [self, app] {
        if (self) self->loadStateAfterLaunch(app);
    });
}

// Tries the roads in the same order as sendStateCommand (command interface, then shortcut, then
// menu), but with no resume, no busy HUD and no file watch.
void GuideStates::loadStateAfterLaunch(const RunningApp& app) {
    if (!app || app->isTerminated()) return;
    const qint64 pid = app->processIdentifier();
    QPointer<GuideStates> self(this);
    // A single report serves every road, showing success or a warning for 3 s.
    auto report = [self, pid](bool loaded) {
        if (!self) return;
        if (loaded)
            self->capsule_.showPlainCapsule(localized(QStringLiteral("Save state loaded")), kLoadIcon, 3.0, pid);
        else
            self->capsule_.showPlainCapsule(
                localized(QStringLiteral("Couldn't load the save state: use Load state in the menu")), kWarningIcon,
                3.0, pid);
    };
    if (Emulators::takesCommands(app)) {
        report(Emulators::sendCommand(app, Emulators::EmulatorCommand::loadState));
        return;
    }
    const auto id = Emulators::emulatorID(app);
    if (const auto row = id ? Emulators::stateKeys(*id) : std::nullopt) {
        // The game is brought to the front first because the stroke is posted only to the process
        // that owns the active window.
        RunningApplications::shared().activate(app);
        postKeyWhenActive(pid, row->load, report);
        return;
    }
    // The menu road needs accessibility trust; without it a warning is shown and `report` is never
    // called.
    if (!AccessibilityService::shared().isProcessTrusted(false)) {
        capsule_.showPlainCapsule(
            localized(QStringLiteral("Allow Quelm in Accessibility to load your save state automatically.")),
            kWarningIcon, 4.0, pid);
        return;
    }
    pressStateCommand(this, app, false, report);
}

} // namespace quelm
