// Launching a game: the checks in their order, the start through the emulator launcher, the watch of
// the started application until its first window is up, and getting a moved or evicted game file back
// (the cloud download, the search by name and the open panel).

#include "library/LibraryLaunch.h"

#include "l10n/Localization.h"
#include "library/EmulatorHooks.h"
#include "library/GameFiles.h"
#include "library/LaunchGuide.h"
#include "library/Published.h"
#include "platform/Background.h"
#include "platform/CloudFiles.h"
#include "platform/Files.h"
#include "platform/OpenPanel.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

namespace quelm {

namespace {

bool isAppPath(const QString& path) { return path.endsWith(QLatin1String(".app")); }

QStringList placeholdersIn(const QString& folder) {
    QStringList out;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (CloudFiles::evictedName(name)) out.append(name);
    }
    return out;
}

} // namespace

bool supportsSaveStates(const GameEntry& game, const EmulatorHooks& emulators) {
    const std::optional<Console> console = Console::find(game.consoleID);
    if (!console || console->engine == Engine::nxnative || isAppPath(game.path.toString())) return false;
    const std::optional<FoundEmulator> emulator = emulators.installedEmulator(*console);
    return emulator && emulators.guideHandlesStates(emulator->id);
}

// =====================================================================================================
// The launch
// =====================================================================================================

LibraryLaunch::LibraryLaunch(LibraryStore& store)
    : store_(store) {}

void LibraryLaunch::setPendingLaunch(std::optional<GameEntry> value) {
    setPublished(*this, pendingLaunch_, std::move(value), &LibraryLaunch::pendingLaunchChanged);
}
void LibraryLaunch::setControllerNotice(std::optional<ControllerNotice> value) {
    setPublished(*this, controllerNotice_, std::move(value), &LibraryLaunch::controllerNoticeChanged);
}
void LibraryLaunch::setSetupIssue(std::optional<SetupIssue> value) {
    setPublished(*this, setupIssue_, std::move(value), &LibraryLaunch::setupIssueChanged);
}
void LibraryLaunch::setMissingFile(std::optional<GameEntry> value) {
    setPublished(*this, missingFile_, std::move(value), &LibraryLaunch::missingFileChanged);
}
void LibraryLaunch::setLaunching(std::optional<Launching> value) {
    setPublished(*this, launching_, std::move(value), &LibraryLaunch::launchingChanged);
}

void LibraryLaunch::launch(const GameEntry& requested, std::optional<bool> resume, bool skipControllerNotice) {
    const EmulatorHooks& emulators = store_.emulators();

    // Already running: resume it if the guide paused it, and bring it forward.
    if (auto it = store_.sessions().all().constFind(requested.id);
        it != store_.sessions().all().constEnd() && it->app && !it->app->isTerminated()) {
        const PlaySessions::Session session = *it;
        QPointer<LibraryLaunch> self(this);
        store_.guide().thaw(session.app->processIdentifier(), true, [self, session] {
            if (self) self->bringToFront(session);
        });
        return;
    }

    // The game as the library holds it.
    const GameEntry game = store_.game(requested.id).value_or(requested);

    // Console known.
    const std::optional<Console> console = Console::find(game.consoleID);
    if (!console) {
        store_.setLastError(localized(QStringLiteral("Unknown console.")));
        return;
    }

    // File present, else its recovery.
    if (!Files::exists(game.path.toString())) {
        recoverMissingFile(game, resume, skipControllerNotice);
        return;
    }

    // Emulator ready.
    const std::optional<FoundEmulator> emulator = emulators.installedEmulator(*console);
    if (console->engine == Engine::emulator && emulator) {
        if (const std::optional<QString> problem = emulators.setupProblem(emulator->id, *console)) {
            setSetupIssue(SetupIssue{emulator->id, *problem});
            return;
        }
    }

    // Controller notice, once per emulator that the user maps by hand.
    if (!resume && !skipControllerNotice && console->engine != Engine::nxnative && !isAppPath(game.path.toString()) &&
        emulator && !emulators.automaticSetup(emulator->id).has_value()) {
        UserDefaults& defaults = UserDefaults::standard();
        if (!defaults.boolValue(QStringLiteral("hideControllerNotice.") + emulator->id) &&
            !defaults.boolValue(QStringLiteral("controllerConfigured.") + emulator->id)) {
            setControllerNotice(ControllerNotice{game, emulator->id});
            return;
        }
    }
    setControllerNotice(std::nullopt);

    // Stale save state: one whose file is gone is forgotten, and the game starts normally.
    if (game.stateSavedAt && emulator && !emulators.saveStateFolders(emulator->id, game.path.toString()).isEmpty() &&
        (!game.statePath || !Files::exists(game.statePath->toString()))) {
        store_.clearSaveState(game.id);
        GameEntry again = store_.game(game.id).value_or(game);
        // The record relaunched with carries no state either, also when the game is not in the library:
        // the next launch cannot come back here.
        again.stateSavedAt.reset();
        again.statePath.reset();
        launch(again, false, true);
        return;
    }

    // Save-state question: whether to continue from the save state.
    if (!resume && game.stateSavedAt && supportsSaveStates(game, emulators)) {
        setPendingLaunch(game);
        return;
    }
    setPendingLaunch(std::nullopt);

    // Progress.
    const bool isApp = console->engine == Engine::nxnative || isAppPath(game.path.toString());
    const quint64 serial = ++launchSerial_;
    publishLaunching(
        Launching{game.id, quelm::now(), isApp || !emulator ? QString() : emulator->name, false, std::nullopt}, serial);

    // Screen: with several, the emulator opens on the screen of the program's window.
    if (ScreenService::shared().screenCount() >= 2) store_.guide().moveMouseToAppScreen();

    // Start.
    EmulatorLaunchRequest request;
    request.path = game.path.toString();
    request.console = *console;
    request.settings = game.effectiveSettings();
    request.resume = resume.value_or(false);
    request.statePath = game.statePath.toOptionalString();
    request.title = game.title.toString();
    QPointer<LibraryLaunch> self(this);
    const QUuid id = game.id;
    awaitingApplication_.insert(serial);
    const std::optional<QString> error =
        emulators.launch(request, [self, serial, id](RunningApp app, bool loadStateAfterLaunch) {
            // Any thread: hop to the launch's thread before it is touched.
            if (!self) return;
            postTo(self.data(), [self, serial, id, app = std::move(app), loadStateAfterLaunch] {
                if (self) self->launched(serial, id, app, loadStateAfterLaunch);
            });
        });

    // Refusal: the launcher could not start it.
    if (error) {
        awaitingApplication_.remove(serial);
        publishLaunching(std::nullopt, 0);
        store_.setLastError(*error);
        return;
    }

    // Record: where the emulator's windows cannot be seen, the launch counts as played now; otherwise
    // once the game shows (gameShown).
    if (!store_.guide().seesWindows()) recordPlayed(game.id);
}

// What a game's record says of a start (last played, and the status Playing when it had none) is
// written only once the game has run. The rule, as Linux lets it be seen: the emulator's game window
// shows the game (LaunchGuide::showsGame). An emulator whose window opens only with the game loaded
// (RetroArch with a game on its command line, which quits at once on a file it cannot load) shows it as
// soon as the window is up; one that opens its window first and loads into it shows it once the
// window's title says so (mGBA names the game beside its own name, Dolphin's game window lists the
// game's core and renderer). A start whose emulator ends, or reports that it could not load the game,
// before that changes nothing in the record, counts no session and says why (PlaySessions).
void LibraryLaunch::recordPlayed(const QUuid& id) {
    const std::optional<qsizetype> at = store_.index(id);
    if (!at) return;
    GameEntry updated = store_.games()[*at];
    updated.lastPlayed = quelm::now();
    if (!updated.status) updated.status = GameStatus::playing;
    store_.setGame(*at, updated);
    store_.save();
}

void LibraryLaunch::gameShown(const QUuid& id) {
    if (store_.sessions().awaitGameWindow(id, true)) recordPlayed(id);
}

void LibraryLaunch::gameSeen(const RunningApp& app) {
    if (!app) return;
    const QHash<QUuid, PlaySessions::Session>& running = store_.sessions().all();
    for (auto it = running.constBegin(); it != running.constEnd(); ++it) {
        if (it.value().app && it.value().app->processIdentifier() == app->processIdentifier()) {
            gameShown(it.key());
            return;
        }
    }
}

void LibraryLaunch::cancelLaunch() {
    if (launching_ && launchingSerial_ != 0 && awaitingApplication_.contains(launchingSerial_)) {
        cancelledLaunches_.insert(launchingSerial_);
    }
    publishLaunching(std::nullopt, 0);
}

void LibraryLaunch::publishLaunching(std::optional<Launching> record, quint64 serial) {
    launchingSerial_ = record ? serial : 0;
    setLaunching(std::move(record));
}

bool LibraryLaunch::launchIsCurrent(quint64 serial, const QUuid& id) const {
    return launching_ && launching_->gameID == id && launchingSerial_ == serial;
}

void LibraryLaunch::launched(quint64 serial, const QUuid& id, const RunningApp& app, bool loadStateAfterLaunch) {
    awaitingApplication_.remove(serial);
    if (cancelledLaunches_.remove(serial)) {
        // The user cancelled before the application was up: end it rather than count it as played.
        if (app) RunningApplications::shared().terminate(app);
        return;
    }
    if (!app) {
        if (launchIsCurrent(serial, id)) publishLaunching(std::nullopt, 0);
        return;
    }
    // Where the guide can see the emulator's windows, a start that never shows the game is no session
    // (also when the emulator ended before this result came).
    store_.sessions().startSession(id, app, store_.guide().seesWindows());
    watchLaunch(serial, id, app);

    bool alreadyFullScreen = false;
    if (ScreenService::shared().screenCount() < 2) {
        const EmulatorHooks& emulators = store_.emulators();
        if (const std::optional<QString> emulatorID = emulators.emulatorID(app)) {
            alreadyFullScreen = !emulators.fullScreenArguments(*emulatorID).isEmpty();
        } else {
            alreadyFullScreen = true; // a native game opens full screen by itself
        }
    }
    store_.guide().place(app, true, alreadyFullScreen, true);
    if (loadStateAfterLaunch) store_.guide().watchLaunch(app);
}

void LibraryLaunch::watchLaunch(quint64 serial, const QUuid& id, const RunningApp& app) {
    if (launchIsCurrent(serial, id)) {
        Launching loading = *launching_;
        loading.loading = true;
        publishLaunching(loading, serial);
    }
    watchLaunchStep(serial, id, app, quelm::now());
}

void LibraryLaunch::watchLaunchStep(quint64 serial, const QUuid& id, const RunningApp& app, const Date& start) {
    // The progress is this launch's while it is current; the game is watched until it shows, whether or
    // not the progress is still up (hidden, or past its limit), as its play begins then.
    const bool current = launchIsCurrent(serial, id);
    if (app->isTerminated()) {
        if (current) publishLaunching(std::nullopt, 0);
        return;
    }
    const bool seesWindows = store_.guide().seesWindows();
    if (!current && !seesWindows) return;
    QPointer<LibraryLaunch> self(this);
    if (store_.guide().showsGame(app)) {
        gameShown(id);
        if (current)
            Scheduler::shared().after(kLaunchEndDelay, [self, serial, id] {
                if (self) self->endLaunch(serial, id);
            });
        return;
    }
    const bool pastLimit = quelm::now().secondsSince(start) > kLaunchWatchLimit;
    if (pastLimit && current) {
        publishLaunching(std::nullopt, 0);
        // A window that shows the emulator alone may still show the game (a question waits for its
        // answer); no window at all is said.
        if (seesWindows && !store_.guide().hasGameWindow(app->processIdentifier())) {
            const QString name = app->localizedName();
            store_.setLastError(format(localized(QStringLiteral("%@ did not open the game's window.")),
                                       name.isEmpty() ? localized(QStringLiteral("The emulator")) : name));
        }
    }
    if (pastLimit && !seesWindows) return;
    if (!store_.sessions().isRunning(id)) return; // its session is over
    Scheduler::shared().after(pastLimit || !current ? kShownWatchPoll : kLaunchWatchPoll,
                              [self, serial, id, app, start] {
                                  if (self) self->watchLaunchStep(serial, id, app, start);
                              });
}

void LibraryLaunch::endLaunch(quint64 serial, const QUuid& id) {
    if (launchIsCurrent(serial, id)) publishLaunching(std::nullopt, 0);
}

void LibraryLaunch::bringToFront(const PlaySessions::Session& session) {
    RunningApplications::shared().activate(session.app);
    const qint64 pid = session.app->processIdentifier();
    LaunchGuide* guide = &store_.guide(); // the guide outlives the store
    runInBackground(this, [guide, pid] { guide->raiseMainWindow(pid); });
    guide->place(session.app, true, false, false);
}

// =====================================================================================================
// A moved or evicted game file
// =====================================================================================================

void LibraryLaunch::recoverMissingFile(const GameEntry& game, std::optional<bool> resume, bool skipControllerNotice) {
    const QFileInfo file(game.path.toString());
    const QString folder = file.path();
    const QString name = file.fileName();

    // An evicted cloud file: fetch every evicted item of its folder and start the game once they are in.
    CloudFiles& cloud = CloudFiles::shared();
    if (cloud.isAvailable() && Files::exists(CloudFiles::placeholderPath(game.path.toString()))) {
        for (const QString& placeholder : placeholdersIn(folder)) {
            cloud.startDownloading(folder + QLatin1Char('/') + *CloudFiles::evictedName(placeholder));
        }
        publishLaunching(Launching{game.id, quelm::now(), QString(), false,
                                   localized(QStringLiteral("Downloading the game from iCloud…"))},
                         ++launchSerial_);
        waitForDownload(game, folder, quelm::now(), resume, skipControllerNotice);
        return;
    }

    // Otherwise a search by name, off the main thread; nothing is shown meanwhile.
    const QString ext = file.suffix();
    const QString title = game.title.toString();
    const MovedFileSearch search = movedFileSearch(game);
    runInBackground(
        this, [search, name, ext, title] { return search.find(name, ext, title); },
        [this, game, resume, skipControllerNotice](const std::optional<QString>& path) {
            applySearchResult(path, game, resume, skipControllerNotice);
        });
}

MovedFileSearch LibraryLaunch::movedFileSearch(const GameEntry& game) const {
    QSet<QString> takenPaths;
    for (const GameEntry& g : store_.games()) {
        if (g.id != game.id) takenPaths.insert(Files::standardized(g.path.toString()));
    }
    return MovedFileSearch(Files::homeFolder(), QFileInfo(QFileInfo(game.path.toString()).path()).fileName(),
                           std::move(takenPaths));
}

void LibraryLaunch::waitForDownload(const GameEntry& game, const QString& folder, const Date& start,
                                    std::optional<bool> resume, bool skipControllerNotice) {
    // The overlay was dismissed, or another launch began.
    if (!launching_ || launching_->gameID != game.id) return;
    // The game left the library meanwhile: nothing to start.
    if (!store_.index(game.id)) {
        publishLaunching(std::nullopt, 0);
        return;
    }
    if (Files::exists(game.path.toString()) && placeholdersIn(folder).isEmpty()) {
        publishLaunching(std::nullopt, 0);
        relaunch(game, resume, skipControllerNotice);
        return;
    }
    if (quelm::now().secondsSince(start) <= kDownloadLimit) {
        QPointer<LibraryLaunch> self(this);
        Scheduler::shared().after(kDownloadPoll, [self, game, folder, start, resume, skipControllerNotice] {
            if (self) self->waitForDownload(game, folder, start, resume, skipControllerNotice);
        });
        return;
    }
    publishLaunching(std::nullopt, 0);
    setMissingFile(game);
}

void LibraryLaunch::applySearchResult(const std::optional<QString>& path, const GameEntry& game,
                                      std::optional<bool> resume, bool skipControllerNotice) {
    // The game was removed from the library while the search ran: nothing to record or start.
    if (!store_.index(game.id)) return;
    if (!path) {
        setMissingFile(game);
        return;
    }
    if (const std::optional<GameEntry> updated = recordPath(game.id, *path))
        relaunch(*updated, resume, skipControllerNotice);
}

std::optional<GameEntry> LibraryLaunch::recordPath(const QUuid& id, const QString& path) {
    const std::optional<qsizetype> at = store_.index(id);
    if (!at) return std::nullopt;
    GameEntry updated = store_.games()[*at];
    updated.path = path;
    store_.setGame(*at, updated);
    store_.save();
    return updated;
}

void LibraryLaunch::relaunch(const GameEntry& game, std::optional<bool> resume, bool skipControllerNotice) {
    // The game removed from the library ends the recovery: a relaunch would only search again.
    const std::optional<GameEntry> current = store_.game(game.id);
    if (!current) return;
    launch(*current, resume, skipControllerNotice);
}

void LibraryLaunch::relocate(const GameEntry& game, bool launchAfter) {
    setMissingFile(std::nullopt);

    QString start = QFileInfo(game.path.toString()).path();
    while (!Files::isDirectory(start) && start != QLatin1String("/") && !start.isEmpty())
        start = QFileInfo(start).path();

    OpenPanel::Request request;
    request.message = format(localized(QStringLiteral("Where is “%@” now?")), game.title.toString());
    request.prompt = localized(QStringLiteral("Choose"));
    request.startFolder = start;
    request.canChooseFiles = true;
    request.canChooseFolders = true;
    request.packagesAsItems = true;

    QPointer<LibraryLaunch> self(this);
    const QUuid id = game.id;
    const QString consoleID = game.consoleID.toString();
    OpenPanel::shared().run(request, [self, id, consoleID, launchAfter](std::optional<QString> answer) {
        if (!self || !answer || answer->isEmpty()) return;
        QString chosen = *answer;
        if (Files::isDirectory(chosen) && QFileInfo(chosen).suffix() != QLatin1String("app")) {
            if (const std::optional<Console> console = Console::find(consoleID)) {
                if (const std::optional<QString> file = findGameFiles(chosen, console->extensions)) chosen = *file;
            }
        }
        chosen = preferCueFile(chosen);
        // Removed from the library while the panel was open: nothing to record or start.
        const std::optional<GameEntry> updated = self->recordPath(id, chosen);
        if (updated && launchAfter) self->launch(*updated, std::nullopt, false);
    });
}

} // namespace quelm
