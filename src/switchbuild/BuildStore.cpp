/*
 * Keeps the build settings and the scanned game, checks the tools and runs builds of the game, and
 * keeps the tool checkout current with git. Settings are stored in UserDefaults; the game comes
 * from GameScanner; tool checks and Python module installs go through a DependencyChecker owned by
 * the store. A build runs the tool script through `/bin/sh -lc` in a QProcess, feeds its output
 * into a BuildOutput, and judges the exit in buildEnded. A failed build may install missing
 * modules and retry once, and a Mac app may be moved into the Applications folder. Builds, update
 * checks and the 60 FPS pass each refuse to start while a build runs or an update check is in
 * progress, so the checkout and the game files never change under a running build.
 */
#include "switchbuild/BuildStore.h"

#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/RawValues.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "shell/Shell.h"
#include "switchbuild/AppInstall.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/types.h>

namespace quelm {

namespace {

// Path of the build script relative to the tool folder. A folder counts as a usable checkout only
// when this file exists in it (nxnativeURL, findNxnativeFolder), and the build command runs it
// from that folder.
const QString kBuildScript = QStringLiteral("scripts/build_ipa_from_nsp.py");

// Turns an ASCII literal into the QString key used for every UserDefaults read and write here.
QString key(const char* name) { return QString::fromLatin1(name); }

// Empty pieces are dropped, so output that ends in a line feed gives no trailing empty line.
// setAsideBlockingFiles relies on this to count the moved files exactly.
QStringList nonEmptyLines(const QString& output) { return output.split(u'\n', Qt::SkipEmptyParts); }

// Checks the title ID case-insensitively: "0400…" counts as Switch 2, "0100…" does not, and a game
// with no title ID never does.
bool isSwitch2(const GameInfo& game) { return game.titleID && game.titleID->toUpper().startsWith(QLatin1String("04")); }

QString notAppliedText() {
    return localized(QStringLiteral("The update couldn't be applied. Use “Update nxnative” to see why."));
}

// The status is widened to qint64 to match the `%ld` in the format text.
QString buildFailedText(int status) {
    return format(localized(QStringLiteral("The build failed (code %ld). Check the log.")), qint64(status));
}

} // namespace

namespace {
// The `--platform` values passed to the build script, looked up by rawValue.
constexpr RawName<Platform> kPlatformNames[] = {{Platform::mac, u"mac-app"}, {Platform::ios, u"ios"}};
} // namespace

QString rawValue(Platform platform) { return rawValueIn(kPlatformNames, platform); }

// ---- making the store --------------------------------------------------------------------------------

BuildStore::BuildStore(QObject* parent)
    : BuildStore(Environment{}, parent) {}

// Reads the saved settings, finds a tool folder when none is saved, and only with a tool chain
// starts the checks and the upkeep timer.
BuildStore::BuildStore(Environment environment, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)) {
    auto& defaults = UserDefaults::standard();
    nxnativePath_ = defaults.string(key("nxnativePath")).value_or(QString());
    keysPath_ = defaults.string(key("keysPath")).value_or(QString());
    // Defaults to true until a bool has been stored under this key.
    installToApplications_ =
        defaults.isBool(key("installToApplications")) ? defaults.boolValue(key("installToApplications")) : true;
    showFPS_ = defaults.boolValue(key("showFPS"));
    language_ = defaults.string(key("language")).value_or(QString());
    // Parented to the store, so Qt deletes it together with the store.
    deps_ = new DependencyChecker(environment_.checker, this);

    // setNxnativePath also stores the found folder, so this search runs only until a folder has
    // been saved.
    if (nxnativePath_.isEmpty())
        if (const std::optional<QString> found = findNxnativeFolder()) setNxnativePath(*found);
    // The last successful check is shown as up to date before the first upkeep turn runs.
    if (const std::optional<Date> last = nxnativeLastCheck()) nxUpdate_ = NxUpdateStatus::upToDate(*last);
    // Without the tool chain no build can run: no tool is checked (which would also make the private
    // Python and download its modules) and the checkout is not kept current.
    if (!environment_.toolChain) return;
    // The first upkeep turn comes 5 seconds after start. Each later turn is scheduled by the
    // previous one.
    deps_->refresh(nxnativeURL());
    scheduleUpkeep(5);
}

BuildStore::~BuildStore() {
    // Cancelled so that no upkeep turn fires after the store is destroyed.
    Scheduler::shared().cancel(upkeepTimer_);
    if (process_) {
        // Disconnected before the kill, so the finished signal cannot reach processEnded on a
        // store that is being destroyed. The wait is limited to 2 seconds.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(2000);
    }
}

// ---- settings and game -------------------------------------------------------------------------------

void BuildStore::setNxnativePath(const QString& path) {
    // The path is saved even when it is unchanged, but the signal and the rescan happen only on a
    // change. During a build the game is not rescanned; the running build works from its own copy
    // in run_.
    const bool changed = nxnativePath_ != path;
    nxnativePath_ = path;
    UserDefaults::standard().set(key("nxnativePath"), path);
    if (!changed) return;
    Q_EMIT nxnativePathChanged();
    if (!isBuilding()) rescanGame();
}

void BuildStore::setKeysPath(const QString& path) {
    const bool changed = keysPath_ != path;
    keysPath_ = path;
    UserDefaults::standard().set(key("keysPath"), path);
    if (changed) Q_EMIT keysPathChanged();
}

// The value is stored first, so it is saved even when it equals the cached value. Listeners are
// told only when the value changes.
void BuildStore::setInstallToApplications(bool on) {
    UserDefaults::standard().set(key("installToApplications"), on);
    if (installToApplications_ == on) return;
    installToApplications_ = on;
    Q_EMIT optionsChanged();
}

void BuildStore::setShowFPS(bool on) {
    UserDefaults::standard().set(key("showFPS"), on);
    if (showFPS_ == on) return;
    showFPS_ = on;
    Q_EMIT optionsChanged();
}

void BuildStore::setLanguage(const QString& code) {
    UserDefaults::standard().set(key("language"), code);
    if (language_ == code) return;
    language_ = code;
    Q_EMIT optionsChanged();
}

// Unlike the other options, the platform is not saved and resets on each start.
void BuildStore::setPlatform(Platform platform) {
    if (platform_ == platform) return;
    platform_ = platform;
    Q_EMIT optionsChanged();
}

void BuildStore::setGame(std::optional<GameInfo> game) {
    if (game_ == game) return;
    game_ = std::move(game);
    Q_EMIT gameChanged();
}

void BuildStore::setScanError(std::optional<QString> error) {
    if (scanError_ == error) return;
    scanError_ = std::move(error);
    Q_EMIT scanErrorChanged();
}

std::optional<Date> BuildStore::nxnativeLastCheck() const {
    if (const std::optional<QDateTime> d = UserDefaults::standard().date(key("nxnativeLastCheck")))
        return Date::fromDateTime(*d);
    return std::nullopt;
}

// Returns nothing for an empty path or a folder without the build script. This blocks building,
// update checks and the 60 FPS pass.
std::optional<QString> BuildStore::nxnativeURL() const {
    if (nxnativePath_.isEmpty() || !QFileInfo::exists(nxnativePath_ + u'/' + kBuildScript)) return std::nullopt;
    return nxnativePath_;
}

std::optional<QString> BuildStore::keysURL() const {
    if (keysPath_.isEmpty()) return std::nullopt;
    return keysPath_;
}

// The candidates are tried in order under the home folder; the first one that holds the build
// script wins.
std::optional<QString> BuildStore::findNxnativeFolder() {
    for (const char* candidate : {"Documents/nxnative", "nxnative", "Library/Application Support/VuzedEza/nxnative"}) {
        const QString folder = Files::underHome(QString::fromLatin1(candidate));
        if (QFileInfo::exists(folder + u'/' + kBuildScript)) return folder;
    }
    return std::nullopt;
}

bool BuildStore::ownCopiesConfirmed() const { return UserDefaults::standard().boolValue(key("ownCopiesConfirmed")); }

void BuildStore::confirmOwnCopies() {
    if (ownCopiesConfirmed()) return;
    UserDefaults::standard().set(key("ownCopiesConfirmed"), true);
    Q_EMIT ownCopiesConfirmedChanged();
}

// Keys are not needed for a dump. A build is also refused during an update check, because the pull
// could change the checkout under the script.
bool BuildStore::canBuild() const {
    return environment_.toolChain && game_ && game_->baseFile() && !game_->problem && (keysURL() || game_->isDump) &&
           nxnativeURL() && !isBuilding() && nxUpdate_.kind != NxUpdateStatus::Kind::checking && ownCopiesConfirmed();
}

// Gives the first missing requirement in the order of the checks below, or an empty text. It can
// be empty while canBuild is still false, for example during a build, during an update check or
// when the game has a problem.
QString BuildStore::readinessHint() const {
    if (!nxnativeURL()) return localized(QStringLiteral("nxnative is needed (“Install everything” button)."));
    if (!game_) return localized(QStringLiteral("Add the game folder."));
    if (!game_->baseFile()) return localized(QStringLiteral("The base game is missing."));
    if (!keysURL() && !game_->isDump) return localized(QStringLiteral("Add your prod.keys."));
    if (!ownCopiesConfirmed()) return localized(QStringLiteral("Confirm above that you use your own games and keys."));
    return {};
}

// A file path is scanned from its parent folder. A `.nup` file is first tried as a nup; if that
// finds nothing, the folder is scanned. For example, "/g/Game.nup" tries scanNup("/g/Game.nup")
// and then scan("/g").
void BuildStore::scanGame(const QString& path) {
    const QFileInfo info(path);
    const bool isFolder = info.isDir();
    const QString folder = isFolder ? path : info.absolutePath();
    const std::optional<QString> tool = nxnativeURL();
    std::optional<GameInfo> found;
    if (!isFolder && info.suffix().toLower() == QLatin1String("nup")) found = GameScanner::scanNup(path, tool);
    if (!found) found = GameScanner::scan(folder, tool);
    if (!found) {
        setGame(std::nullopt);
        setScanError(format(localized(QStringLiteral("No .nsp / .xci file, nor a Switch 2 game (a .nup file, or a "
                                                     "folder with base/exefs and base/romfs), in “%@”.")),
                            QFileInfo(folder).fileName()));
    } else {
        // This is taken before `found` is moved into the store. Switch 2 games and dumps build
        // only for Mac, so the platform is forced to Mac.
        const bool macOnly = isSwitch2(*found) || found->isDump;
        setGame(std::move(found));
        setScanError(std::nullopt);
        if (macOnly) setPlatform(Platform::mac);
        // A prod.keys file beside the game is adopted only when no keys path is set, so a chosen
        // keys file is never replaced.
        const QString keys = folder + QStringLiteral("/prod.keys");
        if (!keysURL() && QFileInfo::exists(keys)) setKeysPath(keys);
    }
    // Clears an earlier success or failure from the screen, but never the state of a running
    // build.
    if (!isBuilding()) setState(BuildState::idle());
}

void BuildStore::rescanGame() {
    if (!game_) return;
    // A game found through a nup file is rescanned from that file; any other game is rescanned
    // from its folder.
    scanGame(game_->nupFile ? *game_->nupFile : game_->folder);
}

// ---- the build tools -------------------------------------------------------------------------------

void BuildStore::recheckTools() {
    // A second refresh is not started while one runs. The QPointer guard skips the rescan if the
    // store is gone when the check ends.
    if (deps_->checking()) return;
    QPointer<BuildStore> self = this;
    deps_->refresh(nxnativeURL(), [self] {
        if (self && !self->isBuilding()) self->rescanGame();
    });
}

bool BuildStore::recheckOnActivation() const {
    return environment_.toolChain && !deps_->allOK() && !deps_->checking() && !deps_->settingUpPython() &&
           !isBuilding();
}

QString BuildStore::defaultToolFolder() { return Files::supportFolder() + QStringLiteral("/nxnative"); }

// Installs into the current checkout, or into the default folder when there is none. Returns the
// installer's problem text, or nothing.
std::optional<QString> BuildStore::installEverything() {
    const std::optional<QString> found = nxnativeURL();
    const QString folder = found.value_or(defaultToolFolder());
    std::optional<QString> problem = deps_->installEverything(folder);
    // When no valid checkout was set beforehand, nxnativeURL still points at the old path after
    // the install. The path is then set to the folder that was used, even when the install
    // reported a problem.
    if (!nxnativeURL()) setNxnativePath(folder);
    return problem;
}

void BuildStore::useToolFolder(const QString& path) {
    setNxnativePath(path);
    rescanGame();
    deps_->refresh(nxnativeURL());
}

// With showFPS, the app is started with DM_METAL_HUD=1 in its environment. The launch result is
// ignored.
void BuildStore::openBuiltApp(const QString& url, bool showFPS) {
    OpenConfiguration configuration;
    if (showFPS)
        configuration.environment = QMap<QString, QString>{{QStringLiteral("DM_METAL_HUD"), QStringLiteral("1")}};
    Workspace::shared().openApplication(url, configuration, [](RunningApp) {});
}

// ---- build -------------------------------------------------------------------------------------------

void BuildStore::setState(BuildState state) {
    // Equal states emit nothing, so repeated idle or failed states do not redraw the view.
    if (state_ == state) return;
    state_ = std::move(state);
    Q_EMIT stateChanged();
}

void BuildStore::appendLog(const QString& line) {
    output_.appendLog(line);
    Q_EMIT outputChanged();
}

void BuildStore::handleOutputLine(const QString& line) {
    output_.handleOutputLine(line);
    Q_EMIT outputChanged();
}

// Example: folder "/g", keys "/k/prod.keys", target Mac and no language give ["/g", "-k",
// "/k/prod.keys", "--platform", "mac-app", "--progress", "json"]. A dump never gets -k. The FPS
// flag is added only for iOS.
QStringList BuildStore::buildArguments(const BuildRun& run, const std::optional<QString>& keys, const QString& language,
                                       Platform platform, bool showFPS) {
    const GameInfo& game = run.game;
    QStringList args{game.nupFile ? *game.nupFile : game.folder};
    if (!game.isDump && keys) args << QStringLiteral("-k") << *keys;
    args << QStringLiteral("--platform") << rawValue(run.target);
    args << QStringLiteral("--progress") << QStringLiteral("json");
    if (!language.isEmpty()) args << QStringLiteral("-l") << language;
    if (platform == Platform::ios) args << (showFPS ? QStringLiteral("--show-fps") : QStringLiteral("--no-show-fps"));
    return args;
}

// Builds a shell line: the interpreter's folder goes first on PATH, then the login-shell prefix,
// then a cd into the tool folder, then `exec` of the unbuffered (`-u`) interpreter. Because of
// `exec`, the shell is replaced by Python, so the process ID that cancelBuild signals belongs to
// the tool.
QString BuildStore::buildCommand(const QString& interpreter, const QString& toolFolder, const QStringList& arguments) {
    // A bare "python3" has no slash, so an empty folder is put on PATH.
    const qsizetype slash = interpreter.lastIndexOf(u'/');
    const QString interpreterFolder = slash >= 0 ? interpreter.left(slash) : QString();
    QStringList quoted;
    for (const QString& argument : arguments) quoted << shellQuoted(argument);
    return QStringLiteral("export PATH=") + shellQuoted(interpreterFolder) + QStringLiteral(":$PATH; ") +
           loginShellPrefix() + QStringLiteral("cd ") + shellQuoted(toolFolder) + QStringLiteral(" && exec ") +
           shellQuoted(interpreter) + QStringLiteral(" -u ") + kBuildScript + u' ' + quoted.join(u' ');
}

// Only shown in the log as the first line. The arguments are joined unquoted, so this text is not
// a runnable command when a path contains spaces.
QString BuildStore::buildEcho(const QStringList& arguments) {
    return QStringLiteral("$ python3 ") + kBuildScript + u' ' + arguments.join(u' ');
}

// A retry keeps autoFixed_ set, so each build the user starts gets at most one automatic module
// install.
void BuildStore::build(bool retry) {
    if (!canBuild()) return;
    if (!retry) autoFixed_ = false;
    // The target is forced to Mac for Switch 2 games and dumps, whatever platform is selected.
    BuildRun run{*game_, isSwitch2(*game_) || game_->isDump ? Platform::mac : platform_, installToApplications_,
                 *nxnativeURL()};
    const QStringList arguments = buildArguments(run, keysURL(), language_, run.target, showFPS_);
    // A new generation tells any install callback still pending from an earlier build that it no
    // longer owns the state.
    ++buildGeneration_;
    run_ = std::move(run);

    // The output is cleared before the state becomes running, so the echo is always the first log
    // line.
    output_.reset();
    setState(BuildState::running());
    output_.appendEcho(buildEcho(arguments));
    Q_EMIT outputChanged();

    // The signal handlers compare against process_, so signals from a replaced process are
    // ignored. Finishing goes through processEnded, which makes the same check.
    auto* process = new QProcess(this);
    process->setProgram(QStringLiteral("/bin/sh"));
    process->setArguments({QStringLiteral("-lc"), buildCommand(chosenPython(), run_->toolFolder, arguments)});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    process->setProcessEnvironment(env);
    // The two channels are kept apart: standard output carries the JSON progress lines, and
    // standard error goes to the log as plain text.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process == process_) readStandardOutput();
    });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] {
        if (process == process_) readStandardError();
    });
    connect(process, &QProcess::finished, this, [this, process] { processEnded(process); });
    process->start(QIODevice::ReadOnly);
    // Waits without a time limit. If the start fails, the process is discarded, process_ keeps its
    // old value, and the state shows Qt's error text.
    if (!process->waitForStarted(-1)) {
        const QString why = process->errorString();
        process->disconnect(this);
        process->deleteLater();
        setState(BuildState::failed(format(localized(QStringLiteral("Could not start the build: %@")), why)));
        return;
    }
    // The tool sees end of input at once, so it cannot wait for input.
    process->closeWriteChannel();
    process_ = process;
}

// Raw bytes are handed on so that BuildOutput can join lines split across chunks.
void BuildStore::readStandardOutput() {
    const QByteArray bytes = process_->readAllStandardOutput();
    if (bytes.isEmpty()) return;
    output_.addStandardOutput(bytes);
    Q_EMIT outputChanged();
}

// Each chunk is decoded by itself and split into log lines there.
void BuildStore::readStandardError() {
    const QByteArray bytes = process_->readAllStandardError();
    if (bytes.isEmpty()) return;
    output_.addStandardError(QString::fromUtf8(bytes));
    Q_EMIT outputChanged();
}

void BuildStore::processEnded(QProcess* process) {
    if (process != process_) return;
    // Everything the tool wrote is read before its end is judged, its last line too when it has no line
    // feed (the done line may be the last thing it prints).
    readStandardOutput();
    readStandardError();
    // Ending a partial last line with a line feed makes BuildOutput handle it, so a final done
    // line is still read.
    if (!output_.pendingBytes().isEmpty()) {
        output_.addStandardOutput("\n");
        Q_EMIT outputChanged();
    }
    // A crash or kill counts as status -1, which is judged as a failure.
    const int status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    process->disconnect(this);
    process->deleteLater();
    // Cleared before judging the end, so a cancel arriving now finds no process to signal.
    process_ = nullptr;
    buildEnded(status);
}

// Does nothing unless a process is running. The result is judged later in buildEnded, once the
// process has ended.
void BuildStore::cancelBuild() {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    setState(BuildState::cancelling());
    const qint64 pid = process_->processId();
    // SIGINT reaches the tool itself, because the shell replaced itself with it through exec.
    if (pid > 0) ::kill(pid_t(pid), SIGINT);
}

// A build in the cancelling state ends as cancelled whatever its exit status. A failure shows the
// last "[RED]" warning, or the generic text with the code.
void BuildStore::buildEnded(int status) {
    if (state_.kind == BuildState::Kind::cancelling) {
        setState(BuildState::failed(localized(QStringLiteral("Build cancelled."))));
        return;
    }
    if (status != 0) {
        // The module names are read from the whole log, the echo line included.
        const QStringList names = DependencyChecker::modulesFromLog(output_.log().lines());
        const std::optional<QString> warning =
            redLines().isEmpty() ? std::nullopt : std::optional<QString>(redLines().last());
        // The first failure that names modules installs them and builds again. autoFixed_ stays
        // set through the retry, so a second such failure is shown to the user instead of looping.
        if (!autoFixed_ && !names.isEmpty()) {
            autoFixed_ = true;
            appendLog(format(localized(QStringLiteral("Installing what nxnative asks for (%@), then building again…")),
                             names.join(QStringLiteral(", "))));
            // Set to idle so that retryAfterInstall can tell that no other build took over the
            // state in the meantime.
            setState(BuildState::idle());
            retryAfterInstall(names, warning, status);
            return;
        }
        setState(BuildState::failed(warning.value_or(buildFailedText(status))));
        return;
    }

    // run_ holds the game and options as they were when this build started, even if the game was
    // rescanned since.
    const BuildRun& run = *run_;
    std::optional<QString> result = output_.resultPath();
    // Without a done line, "<folder>/<titleID>.app" and then ".ipa" are tried. For example, folder
    // "/g" and ID "0100AB" first try "/g/0100AB.app".
    if (!result && run.game.titleID) {
        for (const char* suffix : {".app", ".ipa"}) {
            const QString candidate = run.game.folder + u'/' + *run.game.titleID + QLatin1String(suffix);
            if (QFileInfo::exists(candidate)) {
                result = candidate;
                break;
            }
        }
    }
    // The app is moved only for a Mac target, when installing to Applications is on and a result
    // exists. Otherwise the result is reported where it is.
    if (!(run.target == Platform::mac && run.installToApplications && result)) {
        finishSuccess(result);
        return;
    }
    const QString source = *result;
    const QString destination = environment_.applicationsFolder + u'/' + QFileInfo(source).fileName();
    // The move runs off the main thread. Its outcome comes back to the store, which logs it and
    // reports success.
    runInBackground(
        this, [source, destination] { return AppInstall::moveReplacing(source, destination); },
        [this](const AppInstall::Outcome& outcome) {
            // Logged through the store, so a failed move also becomes a "[RED]" warning line.
            if (outcome.ok)
                appendLog(QStringLiteral("App installed in ") + outcome.path);
            else
                appendLog(QStringLiteral("[RED] Could not move the app to Applications: ") + outcome.error);
            // Success is reported even when the move failed, with the path the outcome gives.
            finishSuccess(outcome.path);
        });
}

void BuildStore::finishSuccess(std::optional<QString> result) {
    rescanGame(); // the build still runs, so the scan leaves the state alone
    setState(BuildState::success(std::move(result)));
}

// Installs the named modules and then builds again only if the checks all pass. Otherwise it fails
// with the installer's message, the saved warning, or the generic text with the status.
void BuildStore::retryAfterInstall(const QStringList& names, std::optional<QString> warning, int status) {
    // The retry owns the state only while no other build started meanwhile and the state is still the
    // idle one it set.
    const quint64 generation = buildGeneration_;
    const auto owned = [this, generation] {
        return generation == buildGeneration_ && state_.kind == BuildState::Kind::idle;
    };
    // The callback runs later and first checks `owned()`, so a build started by the user in the
    // meantime, or any state change away from idle, is left alone.
    deps_->installModules(nxnativeURL(), names, [this, owned, warning, status](const std::optional<QString>& message) {
        if (!owned()) return;
        if (message)
            setState(BuildState::failed(*message));
        else if (deps_->allOK())
            build(true);
        else
            setState(BuildState::failed(warning.value_or(buildFailedText(status))));
    });
}

// ---- 60 FPS pass -------------------------------------------------------------------------------------

QString BuildStore::force60ToolPath() { return Files::supportFolder() + QStringLiteral("/quelm_force60.py"); }

// Writes the bundled script from the Qt resources into the support folder and runs it on the game
// folder. On success it rescans the game and builds it for Mac. `then` gets whether a rebuild
// started, plus a message.
void BuildStore::unlock60FPS(const QString& folder, std::function<void(bool, QString)> then) {
    // A pass rewrites the game's files: never while a build may read them or the checkout changes.
    if (isBuilding()) return then(false, localized(QStringLiteral("A game is being built")));
    if (nxUpdate_.kind == NxUpdateStatus::Kind::checking)
        return then(false, localized(QStringLiteral("Checking for updates…")));
    const std::optional<QString> tool = nxnativeURL();
    if (!tool) return then(false, localized(QStringLiteral("nxnative is needed (“Install everything” button).")));
    // Read from the application's compiled-in Qt resources.
    QFile resource(QStringLiteral(":/resources/quelm_force60.py"));
    if (!resource.open(QIODevice::ReadOnly))
        return then(false, QStringLiteral("quelm_force60.py is missing from the app."));
    const QString toolPath = force60ToolPath();
    Files::makeFolder(Files::supportFolder());
    QString writeError;
    // Written atomically with mode 0644, so a run never sees a half-written script.
    if (!Files::atomicWrite(toolPath, resource.readAll(), &writeError, 0644))
        return then(false, QStringLiteral("quelm_force60.py could not be written: ") + writeError);

    const auto interpret = [this, folder, then](const ShellResult& result) {
        const QStringList lines = nonEmptyLines(result.output);
        // Only the last non-empty output line is read as the JSON answer. Output that does not end
        // in an object is passed on whole as the error text.
        const QJsonDocument doc = lines.isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(lines.last().toUtf8());
        if (!doc.isObject()) {
            if (result.output.isEmpty()) return then(false, localized(QStringLiteral("The 60 FPS tool failed.")));
            return then(false, result.output);
        }
        const QJsonObject answer = doc.object();
        if (answer.value(QLatin1String("ok")) == QJsonValue(true)) {
            // The game changed on disk; a build that started meanwhile keeps running undisturbed.
            if (isBuilding()) return then(false, localized(QStringLiteral("A game is being built")));
            const auto field = [&](const char* name) {
                const QJsonValue v = answer.value(QLatin1String(name));
                return v.isString() ? v.toString() : QStringLiteral("?");
            };
            appendLog(QStringLiteral("60 FPS: field ") + field("field") + QStringLiteral(" in main build ") +
                      field("build_id"));
            // The scan reads the rewritten files before the rebuild. The Mac target is then forced
            // for the build that follows.
            scanGame(folder);
            setPlatform(Platform::mac);
            build(false);
            // Reports success only when the rebuild really started.
            if (state_.kind == BuildState::Kind::running)
                return then(true, localized(QStringLiteral("Frame cap found and removed. Rebuilding the game…")));
            // Gathers the first reason the rebuild could not start. It can stay empty when none of
            // these checks apply.
            QString reason = readinessHint();
            if (reason.isEmpty() && game_ && game_->problem) reason = *game_->problem;
            if (reason.isEmpty() && scanError_) reason = *scanError_;
            if (reason.isEmpty() && nxUpdate_.kind == NxUpdateStatus::Kind::checking)
                reason = localized(QStringLiteral("Checking for updates…"));
            return then(false, reason);
        }
        if (const QJsonValue error = answer.value(QLatin1String("error")); error.isString())
            return then(false, error.toString());
        then(false, localized(QStringLiteral("The 60 FPS tool failed.")));
    };
    // The tool gets the checkout path and the game folder as arguments, each shell-quoted.
    const auto start = [this, toolPath, tool = *tool, folder, interpret] {
        const QString command = shellQuoted(chosenPython()) + u' ' + shellQuoted(toolPath) + u' ' + shellQuoted(tool) +
                                u' ' + shellQuoted(folder);
        run(this, command, interpret);
    };
    // When a specific interpreter is already chosen, the tool runs at once. For the bare
    // "python3", a search runs first, and the tool starts after it whatever the result.
    if (chosenPython() != QLatin1String("python3")) return start();
    findPython3(
        this, DependencyChecker::builtInRequirements(), [start](const PythonChoice&) { start(); },
        environment_.checker.pythonCandidates, environment_.checker.floor);
}

// ---- checkout upkeep ---------------------------------------------------------------------------------

void BuildStore::setNxUpdate(NxUpdateStatus status) {
    if (nxUpdate_ == status) return;
    nxUpdate_ = std::move(status);
    Q_EMIT nxUpdateChanged();
}

// The handle is kept so the destructor can cancel the turn. The QPointer check covers a turn that
// fires anyway.
void BuildStore::scheduleUpkeep(double seconds) {
    QPointer<BuildStore> self(this);
    upkeepTimer_ = Scheduler::shared().after(seconds, [self] {
        if (self) self->upkeepTurn();
    });
}

// During a build, the upkeep turn is retried every 60 seconds. Otherwise it checks for an update
// and schedules the next turn 21600 seconds (6 hours) later.
void BuildStore::upkeepTurn() {
    if (isBuilding()) {
        scheduleUpkeep(60);
        return;
    }
    QPointer<BuildStore> self(this);
    // Each branch of updateNxnative ends by calling `done`, so the next turn is always scheduled.
    updateNxnative(false, [self] {
        if (self) self->scheduleUpkeep(21600);
    });
}

// Runs in order: put back files left unmerged, fetch, count the upstream commits ahead of HEAD,
// then pull if any. `manual` controls whether the steps and their output go to the log.
void BuildStore::updateNxnative(bool manual, std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    const std::optional<QString> tool = nxnativeURL();
    // An update never runs without a checkout, during a build, or while another check runs.
    if (!tool || isBuilding() || nxUpdate_.kind == NxUpdateStatus::Kind::checking) return finish();
    // The checking state also blocks builds (canBuild) and the 60 FPS pass until the check ends.
    setNxUpdate(NxUpdateStatus::checking());
    if (manual) appendLog(QStringLiteral("$ git fetch && git pull --ff-only --autostash (nxnative)"));
    const QString q = shellQuoted(*tool);
    QPointer<BuildStore> self(this);
    const std::function<void(const QString&)> logger = [self](const QString& line) {
        if (self) self->appendLog(line);
    };
    restoreConflictFiles(q, manual ? logger : nullptr, [this, q, manual, done, finish](int) {
        run(this, QStringLiteral("cd ") + q + QStringLiteral(" && git fetch --quiet"),
            [this, q, manual, done, finish](const ShellResult& fetch) {
                if (fetch.status != 0)
                    return failUpdate(localized(QStringLiteral("Couldn't reach GitHub. Quelm will try again later.")),
                                      manual, fetch.output, done);
                run(this, QStringLiteral("cd ") + q + QStringLiteral(" && git rev-list --count 'HEAD..@{u}'"),
                    [this, q, manual, done, finish](const ShellResult& count) {
                        if (count.status != 0) return failUpdate(notAppliedText(), manual, count.output, done);
                        bool isNumber = false;
                        // Output "3\n" gives n = 3, so a pull follows. "0", or output that is not
                        // a number, records the check as up to date.
                        const int n = count.output.trimmed().toInt(&isNumber);
                        if (!isNumber || n < 1) {
                            const Date date = now();
                            UserDefaults::standard().set(key("nxnativeLastCheck"), date.toDateTime());
                            setNxUpdate(NxUpdateStatus::upToDate(date));
                            if (manual) appendLog(localized(QStringLiteral("nxnative is up to date.")));
                            return finish();
                        }
                        pullAndRepair(q, manual, n, done);
                    });
            });
    });
}

// The command output is logged only for a manual update.
void BuildStore::failUpdate(const QString& message, bool manual, const QString& output, std::function<void()> done) {
    setNxUpdate(NxUpdateStatus::failed(message));
    if (manual)
        for (const QString& line : nonEmptyLines(output)) appendLog(line);
    if (done) done();
}

// Pulls. If that fails, it puts back unmerged files; when that leaves nothing to pull, the update
// counts as applied. Otherwise, only when git reports untracked files in the way, those files are
// moved aside and the pull is tried once more.
void BuildStore::pullAndRepair(const QString& q, bool manual, int count, std::function<void()> done) {
    const QString pull = QStringLiteral("cd ") + q + QStringLiteral(" && git pull --ff-only --autostash --quiet");
    QPointer<BuildStore> self(this);
    const std::function<void(const QString&)> logger = [self](const QString& line) {
        if (self) self->appendLog(line);
    };
    // Passes `false` for manual, because the pull output is already logged line by line.
    const auto fail = [this, done] { failUpdate(notAppliedText(), false, {}, done); };
    run(this, pull, [=, this](const ShellResult& first) {
        for (const QString& line : nonEmptyLines(first.output)) appendLog(line);
        if (first.status == 0) return finishUpdate(q, manual, count, done);
        restoreConflictFiles(q, logger, [=, this](int restored) {
            const auto setAside = [=, this] {
                if (!first.output.contains(QLatin1String("untracked working tree files would be overwritten")))
                    return fail();
                setAsideBlockingFiles(q, logger, [=, this](int moved) {
                    if (moved == 0) return fail();
                    run(this, pull, [=, this](const ShellResult& again) {
                        for (const QString& line : nonEmptyLines(again.output)) appendLog(line);
                        if (again.status != 0) return fail();
                        finishUpdate(q, manual, count, done);
                    });
                });
            };
            // When nothing was put back, the pull failure had another cause, so the only step left
            // is setting files aside.
            if (restored < 1) return setAside();
            // A recount of 0 means the failed pull had already moved HEAD to upstream, so the
            // update counts as applied.
            run(this, QStringLiteral("cd ") + q + QStringLiteral(" && git rev-list --count 'HEAD..@{u}'"),
                [=, this](const ShellResult& recount) {
                    if (recount.status == 0 && recount.output.trimmed() == QLatin1String("0"))
                        return finishUpdate(q, manual, count, done);
                    setAside();
                });
        });
    });
}

// Records the check date and the new short commit, then logs the number of new changes. After the
// tools are checked again, the game is rescanned if the update was manual or the store is idle.
void BuildStore::finishUpdate(const QString& q, bool manual, int count, std::function<void()> done) {
    run(this, QStringLiteral("cd ") + q + QStringLiteral(" && git rev-parse --short HEAD"),
        [this, manual, count, done](const ShellResult& head) {
            const QString commit = head.output.trimmed();
            const Date date = now();
            UserDefaults::standard().set(key("nxnativeLastCheck"), date.toDateTime());
            setNxUpdate(NxUpdateStatus::updated(date, commit));
            appendLog(format(localizedCount(QStringLiteral("nxnative updated (%ld new change(s), now at %@)."), count),
                             qint64(count), commit));
            deps_->refresh(nxnativeURL(), [this, manual, done] {
                // An automatic update during a build or while a result is shown leaves the game
                // alone.
                if (manual || state_.kind == BuildState::Kind::idle) rescanGame();
                if (done) done();
            });
        });
}

// Lists the unmerged files, checks each one out from HEAD, and clears the index. `then` gets the
// number of files listed, even if that checkout failed, or 0 when the listing fails or finds none.
void BuildStore::restoreConflictFiles(const QString& quotedFolder, std::function<void(const QString&)> log,
                                      std::function<void(int)> then) {
    run(this, QStringLiteral("cd ") + quotedFolder + QStringLiteral(" && git diff --name-only --diff-filter=U"),
        [this, quotedFolder, log, then](const ShellResult& diff) {
            QStringList paths;
            // Spaces and tabs are trimmed from both ends of each line, and empty lines are
            // skipped.
            for (const QString& line : diff.output.split(u'\n')) {
                QString path = line;
                while (!path.isEmpty() && (path.front() == u' ' || path.front() == u'\t')) path.remove(0, 1);
                while (!path.isEmpty() && (path.back() == u' ' || path.back() == u'\t')) path.chop(1);
                if (!path.isEmpty()) paths << path;
            }
            if (diff.status != 0 || paths.isEmpty()) return then(0);
            QStringList quoted;
            for (const QString& path : paths) quoted << shellQuoted(path);
            run(this,
                QStringLiteral("cd ") + quotedFolder + QStringLiteral(" && git checkout HEAD -- ") + quoted.join(u' ') +
                    QStringLiteral(" && git reset -q"),
                [log, then, n = int(paths.size())](const ShellResult&) {
                    if (log)
                        log(format(
                            localizedCount(
                                QStringLiteral(
                                    "nxnative: %ld file(s) stuck from an earlier update were put back as on GitHub."),
                                n),
                            qint64(n)));
                    then(n);
                });
        });
}

// Moves the untracked files that the upstream commits add, the ones that block a pull, into
// `.quelm-backup/<unix seconds>/`, keeping their relative paths.
void BuildStore::setAsideBlockingFiles(const QString& quotedFolder, std::function<void(const QString&)> log,
                                       std::function<void(int)> then) {
    const qint64 seconds = qint64(now().unixSeconds());
    // The backup folder is added once to `.git/info/exclude` (the `grep -qx` check) so it never
    // shows up as untracked. `comm -12` keeps the paths found both in the sorted untracked list
    // and in the sorted list of files upstream adds.
    const QString command =
        QStringLiteral("cd ") + quotedFolder + QStringLiteral(" && b=.quelm-backup/") + QString::number(seconds) +
        QStringLiteral(
            " && (grep -qx '.quelm-backup/' .git/info/exclude 2>/dev/null || echo '.quelm-backup/' >> "
            ".git/info/exclude) && t=$(mktemp) && git ls-files --others --exclude-standard | sort > \"$t\" && "
            "git diff --name-only --no-renames --diff-filter=A HEAD '@{u}' | sort | comm -12 - \"$t\" | "
            "while IFS= read -r f; do mkdir -p \"$b/$(dirname \"$f\")\" && mv \"$f\" \"$b/$f\" && "
            "printf '%s\\n' \"$f\"; done; rm -f \"$t\"");
    // Each moved file is printed as one line, so the number of non-empty lines is the number of
    // files moved.
    run(this, command, [log, then](const ShellResult& result) {
        const int moved = int(nonEmptyLines(result.output).size());
        if (moved > 0 && log)
            log(format(localizedCount(
                           QStringLiteral("%ld leftover file(s) from an unfinished update set aside in .quelm-backup."),
                           moved),
                       qint64(moved)));
        then(moved);
    });
}

} // namespace quelm
