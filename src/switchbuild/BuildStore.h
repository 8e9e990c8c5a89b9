#pragma once

#include "library/GameScanner.h"
#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "shell/DependencyChecker.h"
#include "switchbuild/BuildOutput.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <functional>
#include <optional>

namespace quelm {

// The state of a native build.
struct BuildState {
    enum class Kind { idle, running, cancelling, success, failed };
    Kind kind = Kind::idle;
    std::optional<QString> builtApp; // success: the built application's or package's location, when known
    QString message; // failed: why

    static BuildState idle() { return {}; }
    static BuildState running() { return {Kind::running, std::nullopt, {}}; }
    static BuildState cancelling() { return {Kind::cancelling, std::nullopt, {}}; }
    static BuildState success(std::optional<QString> app) { return {Kind::success, std::move(app), {}}; }
    static BuildState failed(QString message) { return {Kind::failed, std::nullopt, std::move(message)}; }
    friend bool operator==(const BuildState&, const BuildState&) = default;
};

// The build target, passed to the build tool as its raw value.
enum class Platform { mac, ios };
QString rawValue(Platform platform);

// The state of the build tool's checkout upkeep.
struct NxUpdateStatus {
    enum class Kind { upToDate, updated, failed, idle, checking };
    Kind kind = Kind::idle;
    std::optional<Date> date; // upToDate, updated
    QString text; // updated: the new short commit id; failed: the message

    static NxUpdateStatus idle() { return {}; }
    static NxUpdateStatus checking() { return {Kind::checking, std::nullopt, {}}; }
    static NxUpdateStatus upToDate(Date d) { return {Kind::upToDate, d, {}}; }
    static NxUpdateStatus updated(Date d, QString commit) { return {Kind::updated, d, std::move(commit)}; }
    static NxUpdateStatus failed(QString message) { return {Kind::failed, std::nullopt, std::move(message)}; }
    friend bool operator==(const NxUpdateStatus&, const NxUpdateStatus&) = default;
};

// What one build was started with: later scans and option changes do not touch a build that runs.
struct BuildRun {
    GameInfo game;
    Platform target = Platform::mac; // the target the tool was given
    bool installToApplications = true;
    QString toolFolder;
    bool operator==(const BuildRun&) const = default;
};

// Whether this system has the tool chain a native Switch build needs: Apple's compilers (the Metal shader
// compiler among them), which exist only on macOS.
#ifdef Q_OS_MACOS
inline constexpr bool kNativeToolChainHere = true;
#else
inline constexpr bool kNativeToolChainHere = false;
#endif

// The native Switch build: the build tool's folder, the key file, the target and options, the scanned
// game, and the live state of a build run by the outside tool nxnative (a git checkout run with Python).
// Lives on the main thread for the program's lifetime; owns the build-tool checker and keeps the tool's
// checkout current.
class BuildStore : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // Where a built Mac application is installed.
        QString applicationsFolder = QStringLiteral("/Applications");
        DependencyChecker::Environment checker;
        // Whether this system has the tool chain a native build needs (kNativeToolChainHere).
        bool toolChain = kNativeToolChainHere;
    };

    // Reads the settings, looks for the build tool's folder when none is set, starts the tool check and
    // the checkout upkeep loop (neither without the tool chain: nothing could use them).
    explicit BuildStore(QObject* parent = nullptr);
    explicit BuildStore(Environment environment, QObject* parent = nullptr);
    ~BuildStore() override;

    // ---- settings and game
    const QString& nxnativePath() const { return nxnativePath_; }
    void setNxnativePath(const QString& path); // stored under "nxnativePath"; re-scans the game on a change
    const QString& keysPath() const { return keysPath_; }
    void setKeysPath(const QString& path); // stored under "keysPath"
    bool installToApplications() const { return installToApplications_; }
    void setInstallToApplications(bool on);
    bool showFPS() const { return showFPS_; }
    void setShowFPS(bool on);
    const QString& language() const { return language_; }
    void setLanguage(const QString& code);
    Platform platform() const { return platform_; }
    void setPlatform(Platform platform);
    const std::optional<GameInfo>& game() const { return game_; }
    void setGame(std::optional<GameInfo> game);
    const std::optional<QString>& scanError() const { return scanError_; }
    std::optional<Date> nxnativeLastCheck() const;

    // The build tool's folder when it holds "scripts/build_ipa_from_nsp.py" (tested on every call).
    std::optional<QString> nxnativeURL() const;
    std::optional<QString> keysURL() const;
    // The first of "Documents/nxnative", "nxnative" and the support folder's "nxnative" under the home
    // folder that holds the build script.
    static std::optional<QString> findNxnativeFolder();
    // Whether this system can build at all (Environment::toolChain).
    bool toolChainAvailable() const { return environment_.toolChain; }
    // Whether the build button may start a build.
    bool canBuild() const;
    // The user's declaration that they use only their own games and keys ("ownCopiesConfirmed"); once
    // made it stays.
    bool ownCopiesConfirmed() const;
    void confirmOwnCopies();
    // Why the build button is not ready ("" when nothing the user must add is missing).
    QString readinessHint() const;
    // Recognises a dropped or chosen game file or folder.
    void scanGame(const QString& path);
    void rescanGame();

    // ---- the build tools
    // Checks the build tools again with the current checkout and then, unless a build runs, scans the
    // game again. Does nothing while a check runs.
    void recheckTools();
    // Whether the program coming back to the front should check again: a tool is missing and no check,
    // Python set-up or build is under way.
    bool recheckOnActivation() const;
    // Writes and opens the Terminal installer for the checkout (or "nxnative" in the support folder when
    // there is none), and makes that folder the tool's when no checkout is found. Answers why no terminal
    // runs it.
    std::optional<QString> installEverything();
    // Where "Install everything" puts the build tool when no checkout is found.
    static QString defaultToolFolder();
    // The user chose another checkout folder: stores it, scans the game again and checks the tools.
    void useToolFolder(const QString& path);

    // ---- build
    const BuildState& state() const { return state_; }
    void setState(BuildState state);
    bool isBuilding() const {
        return state_.kind == BuildState::Kind::running || state_.kind == BuildState::Kind::cancelling;
    }
    // Starts a build when ready. `retry` is true only for the automatic rebuild after a module install.
    void build(bool retry = false);
    // Interrupts a running build (SIGINT); it then ends as "Build cancelled.".
    void cancelBuild();
    // The build that runs, or that ran last.
    const std::optional<BuildRun>& lastRun() const { return run_; }
    // The build tool's running process.
    QProcess* process() const { return process_; }
    bool autoFixed() const { return autoFixed_; }

    const BuildOutput& output() const { return output_; }
    QStringList log() const { return output_.log().lines(); }
    const QStringList& redLines() const { return output_.redLines(); }
    const QList<StageRow>& stages() const { return output_.stages(); }
    int currentK() const { return output_.currentK(); }
    int currentN() const { return output_.currentN(); }
    const QString& currentName() const { return output_.currentName(); }
    std::optional<double> currentFrac() const { return output_.currentFrac(); }
    std::optional<double> eta() const { return output_.eta(); }
    double overallProgress() const { return output_.overallProgress(state_.kind == BuildState::Kind::success); }
    void appendLog(const QString& line);
    void handleOutputLine(const QString& line);

    // The command a build runs through "/bin/sh -lc", and its log echo, for a run and interpreter.
    static QStringList buildArguments(const BuildRun& run, const std::optional<QString>& keys, const QString& language,
                                      Platform platform, bool showFPS);
    static QString buildCommand(const QString& interpreter, const QString& toolFolder, const QStringList& arguments);
    static QString buildEcho(const QStringList& arguments);

    // Opens a built application, with the frame-rate overlay ("DM_METAL_HUD" = "1") when `showFPS` is
    // set. Nothing is reported, whether it opens or not.
    static void openBuiltApp(const QString& url, bool showFPS);

    // ---- 60 FPS pass
    // Lifts the frame cap of the game whose .nsp files are in `folder` and rebuilds it. Answers whether a
    // rebuild started, and a message for the user.
    void unlock60FPS(const QString& folder, std::function<void(bool, QString)> then);
    // Where the 60 FPS tool is written before it runs.
    static QString force60ToolPath();

    // ---- checkout upkeep
    const NxUpdateStatus& nxUpdate() const { return nxUpdate_; }
    // One check and update of the checkout; `manual` writes its steps into the log.
    void updateNxnative(bool manual, std::function<void()> done = {});
    // Puts back files left in conflict by an earlier update; answers their number.
    void restoreConflictFiles(const QString& quotedFolder, std::function<void(const QString&)> log,
                              std::function<void(int)> then);
    // Moves untracked files in the way of the update into ".quelm-backup/<seconds>"; answers their number.
    void setAsideBlockingFiles(const QString& quotedFolder, std::function<void(const QString&)> log,
                               std::function<void(int)> then);

    DependencyChecker& deps() { return *deps_; }
    const Environment& environment() const { return environment_; }

Q_SIGNALS:
    void nxnativePathChanged();
    void keysPathChanged();
    void optionsChanged(); // installToApplications, showFPS, language, platform
    void gameChanged();
    void scanErrorChanged();
    void stateChanged();
    void outputChanged(); // log, warnings, stages, progress
    void nxUpdateChanged();
    void ownCopiesConfirmedChanged();

private:
    void setScanError(std::optional<QString> error);
    void setNxUpdate(NxUpdateStatus status);
    void readStandardOutput();
    void readStandardError();
    void processEnded(QProcess* process);
    void buildEnded(int status);
    void finishSuccess(std::optional<QString> result);
    void retryAfterInstall(const QStringList& names, std::optional<QString> warning, int status);
    void scheduleUpkeep(double seconds);
    void upkeepTurn();
    void pullAndRepair(const QString& q, bool manual, int count, std::function<void()> done);
    void finishUpdate(const QString& q, bool manual, int count, std::function<void()> done);
    void failUpdate(const QString& message, bool manual, const QString& output, std::function<void()> done);

    Environment environment_;
    QString nxnativePath_;
    QString keysPath_;
    bool installToApplications_ = true;
    bool showFPS_ = false;
    QString language_;
    std::optional<GameInfo> game_;
    Platform platform_ = Platform::mac;
    std::optional<QString> scanError_;
    BuildState state_;
    BuildOutput output_;
    DependencyChecker* deps_ = nullptr;
    NxUpdateStatus nxUpdate_;
    QPointer<QProcess> process_;
    std::optional<BuildRun> run_;
    bool autoFixed_ = false;
    quint64 buildGeneration_ = 0; // bumped by every build start
    Scheduler::TimerId upkeepTimer_ = 0;
};

} // namespace quelm
