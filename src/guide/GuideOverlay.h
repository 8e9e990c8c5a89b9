#pragma once

#include "emulators/StateKeys.h"
#include "input/PadEvent.h"
#include "input/PadPulse.h"
#include "library/GameEntry.h"
#include "library/LaunchGuide.h"
#include "platform/Accessibility.h"
#include "platform/Date.h"
#include "platform/Keyboard.h"
#include "platform/RunningApplications.h"
#include "platform/Screens.h"
#include "platform/WindowSystem.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QUuid>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

class AppState;
class ArtworkStore;
class BuildStore;
class ControllerInput;
class LibraryStore;
class ScreenshotStore;

// A window of a game's process in the window list: its number and its bounds (global display space).
struct GameWindowInfo {
    std::uint32_t number = 0;
    QRectF bounds;
    QRectF content; // without the window manager's frame; empty when not known

    bool operator==(const GameWindowInfo&) const = default;
};

// Where a game's largest window is: whether its centre lies on the target, whether it is in full
// screen, and its size in the window list.
struct GameWindowState {
    bool onTarget = false;
    bool fullScreen = false;
    QSizeF size;
    bool operator==(const GameWindowState&) const = default;
};

// The page the guide panel shows.
enum class GuidePage { menu, info, settings, controller };

// A row of the guide menu, in menu order.
enum class GuideItem { resume, saveState, loadState, screenshot, info, settings, library, quit };
// The eight rows in menu order, and a row's title (translated).
const QList<GuideItem>& allGuideItems();
QString guideItemTitle(GuideItem item);

// The game the guide is open over: the game, its running application and the start of its session.
struct GuideSession {
    GameEntry game;
    RunningApp app;
    Date start;
};

// What the status capsule over the game shows, and where.
struct GuideHUD {
    QString text;
    std::optional<QString> icon; // a symbol name
    bool combo = false; // shows the View + Menu pair
    bool busy = false;
    std::optional<Date> since; // shown as a running count of seconds
    std::optional<double> forceAfter; // seconds after `since`
    std::optional<QString> detail; // a second line
    QRectF screen; // the screen it is centred on (global display space)
};

class GuideOverlay;

// The window the guide's menu is shown in, as the guide drives it: made once (by the factory the app
// object installs) and reused, its content rebuilt at each opening. The guide never includes the views.
class GuidePanel {
public:
    virtual ~GuidePanel();
    // Covers `screen` (global display space) with the panel, above every other window, with its content
    // rebuilt for this opening; `takeFocus` also makes it the key window.
    virtual void open(const QRectF& screen, bool takeFocus) = 0;
    // Puts it in front of the other windows again, whether or not the program is active.
    virtual void orderFront() = 0;
    // Stops holding the panel in front with the keyboard (it stays shown): the game is brought back
    // in front of it as the guide closes.
    virtual void letGo() {}
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    // Whether it shows on the current desktop.
    virtual bool isOnActiveSpace() const = 0;
    // What the screen showed when the panel last opened, and that picture's area (global display
    // space); a null image when the panel took none (a compositor shows the game through it).
    virtual QImage screenAtOpening(QRectF* area) const;
};

// The controller hint over the game: the emulator it names, the screen it is centred on (global
// display space) and whether it is hidden, shown (fading in) or fading out.
enum class HintPhase { hidden, shown, fadingOut };
struct ControllerHint {
    QString emulator;
    QRectF screen;
    HintPhase phase = HintPhase::hidden;
};
using GuidePanelFactory = std::function<std::unique_ptr<GuidePanel>(GuideOverlay&)>;

// The window of the calibration curtain, as the guide drives it: made once (by the factory the app
// object installs) and reused. It covers a screen above every other window (a full-screen game's
// included), takes clicks (its button cancels the launch) and never the keyboard.
class GuideCurtain {
public:
    virtual ~GuideCurtain();
    // Covers `screen` (global display space), fully opaque, in front whether or not the program is active.
    virtual void show(const QRectF& screen) = 0;
    // Fades it to transparent over `seconds` (the guide takes it away once the fade is over).
    virtual void fade(double seconds) = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
};
using GuideCurtainFactory = std::function<std::unique_ptr<GuideCurtain>(GuideOverlay&)>;

// The in-game guide. One object, owned by the app object and handed to those that use it, holds the
// guide's state: the game it is open over and its paused process, the menu's page, selection and status
// line, the capsule shown over the game, the games whose launch it followed, the application being
// placed and the hidden pointer. Its published fields have change signals; its panel is a GuidePanel.
// The static operations are its toolkit for acting on a running emulator from outside: the geometry of
// screens and of the game's windows, presses of the emulator's menu items and dialog buttons, moving and
// raising its windows and making them full screen, synthetic keys and the held-input check; they keep
// no state. Main thread unless said otherwise.
//
// The guide is also what the library's launch sequence asks of it (LaunchGuide): resuming a paused game,
// following a launched one, loading its save state once its window shows; the game's window, the
// pointer and raising windows go to the toolkit.
class GuideOverlay : public QObject, public LaunchGuide {
    Q_OBJECT
    Q_PROPERTY(int page READ pageIndex NOTIFY pageChanged)
    Q_PROPERTY(int selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(bool confirmQuit READ confirmQuit NOTIFY confirmQuitChanged)
    Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY sessionChanged)
    Q_PROPERTY(bool hudVisible READ hudVisible NOTIFY hudChanged)
public:
    // The delays of the guide, in seconds.
    static constexpr double kMessagingTimeout = 0.5;
    static constexpr double kLaunchHintDelay = 3.0;
    static constexpr double kFrontAgainDelay = 0.05;
    static constexpr double kFrontLogDelay = 0.4;
    static constexpr double kHeldPoll = 0.04;
    static constexpr double kHeldDeadline = 2.0;
    static constexpr double kAfterSignalDelay = 0.05;
    static constexpr double kFinishResumeDelay = 0.15;
    static constexpr double kPolicyRestoreDelay = 0.8;
    static constexpr double kForwardDelay = 0.15;
    static constexpr double kForwardRetry = 0.25;
    static constexpr int kForwardAttempts = 10;
    static constexpr double kSettingsMenuDelay = 0.4;
    static constexpr double kStateCommandDelay = 0.35;
    static constexpr double kStateCheckDelay = 2.5;
    static constexpr double kStateSinceMargin = 1.0;
    static constexpr double kActivePoll = 0.05;
    static constexpr double kActiveLimit = 1.0;
    static constexpr double kWatchPoll = 0.5;
    static constexpr double kWatchLimit = 60.0;
    static constexpr double kLoadAfterWindow = 5.0;
    static constexpr double kHintShown = 9.0;
    static constexpr double kHintFadeIn = 0.3;
    static constexpr double kHintFadeOut = 0.25;
    static constexpr double kHintEarliest = 3.0;
    static constexpr double kHintLatest = 120.0;
    static constexpr int kHintPresses = 3;
    static constexpr double kWholeScreenCaptureDelay = 0.25;
    // Quitting a game.
    static constexpr double kQuitRequestDelay = 0.8;
    static constexpr double kQuitStep = 0.25;
    static constexpr double kConfirmAfter = 0.6;
    static constexpr int kConfirmTries = 6;
    static constexpr double kForceAfter = 4.0;
    static constexpr double kForceAfterConfirm = 15.0;
    static constexpr double kHandOverAfter = 2.5;
    static constexpr double kHandOverDelay = 0.15;
    static constexpr double kUnseenQuestionLimit = 90.0;
    static constexpr double kKeptGameLimit = 15.0;
    static constexpr double kFirstQuitCheck = 12.0;
    static constexpr double kLastQuitCheck = 16.0;
    static constexpr double kOpenEmuCloseWait = 1.2;
    static constexpr double kRestartDelay = 1.5;
    // Placing a launched game's window.
    static constexpr double kFirstWindowLimit = 90.0;
    static constexpr double kFirstWindowPoll = 0.3;
    static constexpr double kMoveTriesLimit = 30.0;
    static constexpr double kSmallWindowPoll = 0.4;
    static constexpr double kGoodCheckPoll = 0.5;
    static constexpr int kGoodChecks = 3;
    static constexpr double kAfterMove = 0.8;
    static constexpr double kFullScreenInterval = 2.5;
    static constexpr double kAfterLook = 0.9;
    static constexpr double kQuestionPoll = 0.4;
    // How long after a launch the emulator's windows are watched for a question or an error of its own,
    // even when its window needs no placing (it made itself full screen).
    static constexpr double kQuestionWatch = 30.0;
    static constexpr double kForwardPoll = 0.5;
    static constexpr int kForwardTries = 4;
    static constexpr double kCurtainFade = 0.45;
    // Cancelling a launch.
    static constexpr double kCancelledToast = 1.8;
    static constexpr double kOpenEmuStopWait = 1.0;
    static constexpr double kStopForceAfter = 4.0;

    explicit GuideOverlay(QObject* parent = nullptr);
    // Resumes what it paused and gives the pointer back when this guide hid it.
    ~GuideOverlay() override;

    // ---- Published state ----

    GuidePage page() const { return page_; }
    int pageIndex() const { return int(page_); }
    int selection() const { return selection_; }
    bool confirmQuit() const { return confirmQuit_; }
    const std::optional<QString>& toast() const { return toast_; }
    QString toastText() const { return toast_.value_or(QString()); }
    const std::optional<Date>& quitStarted() const { return quitStarted_; }
    const std::optional<GuideSession>& session() const { return session_; }
    bool hasSession() const { return session_.has_value(); }
    const PadPulse& settingsPad() const { return settingsPad_; }
    const QList<GuideItem>& items() const { return allGuideItems(); }
    // The capsule over the game: its content, and whether it is shown.
    const GuideHUD& hud() const { return hud_; }
    bool hudVisible() const { return hudVisible_; }
    int hudToken() const { return hudToken_; }

    // The games whose launch the guide followed, by process.
    const QHash<qint64, QUuid>& launched() const { return launched_; }
    // Whether the guide is resuming or quitting a game (pad input is swallowed meanwhile).
    bool leaving() const { return leaving_; }
    // The paused game process and the helpers paused with it.
    std::optional<qint64> frozenPID() const { return frozenPID_; }
    const QList<qint64>& frozenHelpers() const { return frozenHelpers_; }

    // The application whose window is being placed after a launch; null when none.
    RunningApp placingApp;
    // The process whose start-up question has been handed to the user.
    std::optional<qint64> launchQuestionPID() const { return launchQuestionPID_; }
    // The quit under way: the game's title, whether its question was handed to the user, the confirm
    // presses tried, and its token (bumped when a quit starts, ends or is given up).
    const QString& quittingTitle() const { return quittingTitle_; }
    bool handedOver() const { return handedOver_; }
    int confirmTries() const { return confirmTries_; }
    int quitToken() const { return quitToken_; }
    // The curtain: its window (made at its first showing), whether it is up, and its token.
    GuideCurtain* curtain() const { return curtain_.get(); }
    bool curtainVisible() const { return curtain_ && curtain_->isVisible(); }
    int curtainToken() const { return curtainToken_; }
    void setCurtainFactory(GuideCurtainFactory factory) { curtainFactory_ = std::move(factory); }
    // Whether the guide panel is on screen.
    bool panelVisible() const;
    // How the panel is made (the app object installs the window; until then the menu cannot show).
    void setPanelFactory(GuidePanelFactory factory) { panelFactory_ = std::move(factory); }
    GuidePanel* panel() const { return panel_.get(); }

    // ---- Start and lifecycle ----

    // Keeps the five stores (replacing those of an earlier call), watches the ends of applications (once),
    // sets the accessibility time-out, and installs the controller's hooks and the hot key's action.
    void start(LibraryStore* library, ArtworkStore* artwork, AppState* appState, BuildStore* store,
               ControllerInput* controller);
    int startCount() const { return starts_; }
    LibraryStore* library() const;
    AppState* appState() const;
    ControllerInput* controller() const;
    ArtworkStore* artwork() const;
    BuildStore* buildStore() const;
    // An application ended (`pid` absent when the notice named none).
    void appTerminated(std::optional<qint64> pid);

    // ---- Opening, pausing and resuming ----

    void hotKeyPressed();
    void toggle();
    void showMenu(const GameEntry& game, const RunningApp& app, const Date& start);
    void hideMenu();
    void freeze(const RunningApp& app);
    void resumeGame(const RunningApp& app, std::function<void()> then = nullptr);
    void thawWhenReleased(bool waitForRelease, const Date& deadline, qint64 pid, std::function<void()> then);
    // The activated application's process (from the window system's notice).
    void appActivated(std::optional<qint64> pid);
    // Resumes every paused process; nothing is cleared (the program is ending).
    void thawAllOnExit();

    // ---- The menu ----

    void handlePad(PadEvent event);
    void activate(GuideItem item);
    void moveSelection(int step);
    void setSelection(int index);
    void setPage(GuidePage page);
    void confirmControllerSetup();
    void resumeToEmulatorSettings();
    void openEmulatorSettings(qint64 pid);
    // Brings the program itself to the front as a regular application (up to ten attempts).
    void returnToApp();
    // The settings-menu title prefixes, in the order they are tried.
    static const QStringList& settingsMenuPrefixes();

    // ---- Save states ----

    std::optional<Emulators::StateKeys> stateKeys() const;
    QString sessionAppName() const;
    bool canReachSaveStates() const;
    QString itemSubtitle(GuideItem item) const;
    // Saves (or loads) quick slot 1 of the session's emulator; `then` is told whether the command went.
    void saveOrLoadState(bool save, std::function<void(bool)> then = nullptr);

    // ---- The capsule over the game ----

    // Shows `content` on the screen of `pid`'s game window (else the main screen); bumps the token.
    void showHUD(GuideHUD content, std::optional<qint64> pid);
    void hideHUD();
    // Hides the capsule when no other has been shown since the token was taken.
    void expireToast(int token);
    void showLaunchHint(const RunningApp& app);
    void showShareHint(const RunningApp& app);
    void padInputSeen();
    void openControllerHelp();

    // ---- The controller hint ----

    const ControllerHint& controllerHint() const { return hint_; }
    // Whether the hint is on screen (shown or fading out).
    bool hintVisible() const { return hint_.phase != HintPhase::hidden; }
    int hintToken() const { return hintToken_; }
    // The processes for which the hint is over (shown, or ruled out).
    const QSet<qint64>& hintDone() const { return hintDone_; }
    // Inputs counted towards the hint, one count for all games.
    int hintPresses() const { return hintPresses_; }
    void showControllerHint(const RunningApp& app, const QString& emulatorID, const QString& name);
    void hideControllerHint();

    // ---- Screenshots ----

    // The list the captures go into, reloaded after each one (the app object's).
    void setScreenshots(ScreenshotStore* screenshots);

    // ---- Quitting a game ----

    // Ends the game's application: the polite request (RPCS3 is killed, OpenEmu's windows are closed
    // first), a confirm press on its closing question, the question handed to the user when it stays,
    // force after 4 s (15 s once a press worked), kill at 12 and 16 s; then the session closes and `then`
    // runs. Nothing while a resume or a quit is under way.
    void quit(const RunningApp& app, const GameEntry& game, std::function<void()> then);
    // The Quit item: quits the session's game, then shows its page and brings the program back.
    void quitCurrentGame();
    // How Big Picture and the game page quit a running game: nothing while the guide is leaving or the
    // game has no running session; its completion closes the sessions and brings the program back.
    void quitGame(const QUuid& gameID);
    // Stops watching the quit and leaves the application running.
    void abandonQuit();
    // The settings page's restart: saves the state when it can, quits, and launches the game again.
    void restartGame();

    // ---- Placing a launched game's window ----

    // Puts the game's window on the program's screen (with several screens) and in full screen, under
    // the curtain when asked; returns at once, the work goes on in the background.
    void place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain) override;
    bool seesWindows() override;
    // Shows the curtain over `screen` (global display space), and fades it out.
    void showCurtain(const QRectF& screen);
    void hideCurtain();
    // Activates the game (up to four attempts, 0.5 s apart), then lowers the curtain.
    void bringGameForward(const RunningApp& app, int attempt);
    // The placement's start-up question (asked by its background worker, on the main thread): handed
    // to the user (the curtain down, the question's capsule up), and over (the curtain up again).
    void showLaunchQuestion(qint64 pid, const QString& name);
    void endLaunchQuestion(qint64 pid, std::optional<QRectF> target, const RunningApp& app);

    // ---- Cancelling a launch ----

    // Calls off the launch under way (the progress, the placement, a start-up question, the curtain)
    // and ends its application; false when there was nothing to cancel.
    bool cancelLaunch();

    // ---- Screenshots (see docs/architecture.md, stand-ins) ----

    void shareScreenshot();
    void takeScreenshot();

    // ---- Screens and windows (global display space unless said otherwise) ----

    // The display bounds of the screen that shows the program's first visible window that is not a panel
    // and can become the main window. Main thread.
    static std::optional<QRectF> appScreenBounds();
    // The program's first window that is not a panel and can become the main window, visible or not.
    static std::optional<AppWindowInfo> appMainWindow();
    // The game's window: among its on-screen, layer-0 windows larger than 100 by 100, the first (front
    // to back) that covers a whole display, else the first one. Any thread.
    static std::optional<GameWindowInfo> gameWindowInfo(std::int32_t pid);
    // The screen that shows the larger part of the game's window (ties: the screen listed first).
    static std::optional<ScreenInfo> gameScreen(std::int32_t pid);
    // That screen's bounds, else the main screen's, else the first screen's, else nothing.
    static std::optional<QRectF> screenForGame(std::optional<qint64> pid);
    // The numbers of the process's on-screen layer-0 windows. Any thread.
    static QSet<std::uint32_t> windowNumbers(std::int32_t pid);
    // A window-list entry's number when it belongs to `pid` and sits at layer 0.
    static std::optional<std::uint32_t> layerZeroWindowNumber(const WindowListEntry& entry, std::int32_t pid);
    // A window-list entry's area when it belongs to `pid`, is not among `before`, sits at layer 0 and is
    // wider than 100 and higher than 60.
    static std::optional<double> newWindowArea(const WindowListEntry& entry, std::int32_t pid,
                                               const QSet<std::uint32_t>& before);

    // ---- Menus and questions, through the accessibility interface ----

    static const QStringList& saveStateTitles();
    static const QStringList& loadStateTitles();
    static const QStringList& fullScreenTitles();
    // The fourteen button titles that answer an emulator's question in favour of going on.
    static const QStringList& confirmWords();

    // Presses the first menu item whose lower-cased title starts with one of `prefixes`.
    static bool pressMenuItemWithPrefix(std::int32_t pid, const QStringList& prefixes);
    // Presses the emulator's save-state (or load-state) menu command.
    static bool pressStateMenuItem(std::int32_t pid, bool save);
    // Presses the menu item that enters full screen (never one that leaves it).
    static bool pressFullScreenMenuItem(std::int32_t pid);
    // Presses the confirm button of the emulator's dialog, sheet or question window.
    static bool pressQuestionConfirm(std::int32_t pid);
    // Whether the emulator shows a dialog or sheet, or a fairly small window that was not among `before`.
    static bool questionShowing(std::int32_t pid, const QSet<std::uint32_t>& before);
    // Whether the emulator shows a dialog, or a small window, with a titled button (a question at launch),
    // or the window list holds a dialog window of its process.
    static bool launchQuestionShowing(std::int32_t pid);

    // Menu searches, depth first in menu order; callers start at depth 0.
    static AXElementPtr findMenuItem(const AXElementPtr& element, int depth, const QStringList& prefixes);
    static AXElementPtr findMenuItemContaining(const AXElementPtr& element, int depth, const QStringList& phrases);
    static bool hasTitledButton(const AXElementPtr& element, int depth);

    // ---- Window control ----

    // The process's window with the largest area (ties: the one listed first).
    static std::optional<std::uint32_t> largestWindowElement(std::int32_t pid);
    // Where the process's largest window is against `target` (the main display when absent).
    static std::optional<GameWindowState> gameWindowState(std::int32_t pid, std::optional<QRectF> target);
    // Moves the process's largest window onto `target`, centred, shrunk to it when it is a large window,
    // and back into full screen when it was (or when `fullScreen` asks for it). Blocks; background only.
    static void moveWindowToScreen(std::int32_t pid, QRectF target, bool fullScreen);
    // Raises the largest window, makes it the main one and puts it in full screen.
    static void enterFullScreenByAttribute(std::int32_t pid);
    // Brings the program forward, hands the activation over to process `pid` and raises its largest window,
    // waiting between the steps. Background thread only (it waits for the main thread); on the main
    // thread it does nothing.
    static void activateAndRaise(std::int32_t pid);
    // After `delay` seconds (on the guide's thread; callable from any thread): back to the regular
    // activation policy unless the guide panel is visible again.
    void restoreRegularPolicy(double delay);

    // ---- Keys, pointer, controllers, helper processes ----

    // The events of one synthetic stroke: Shift and Command (when in `flags`) down with the flags, the key
    // down and up with the flags, the modifiers up in reverse order without flags.
    static QList<KeyEvent> keyStrokes(std::uint16_t keyCode, std::uint64_t flags);
    // Sends the stroke to the game only: when the active window does not belong to `gamePid` just before
    // sending, nothing is sent and the answer is false. Events that cannot be made are skipped.
    static bool postKey(std::int32_t gamePid, std::uint16_t keyCode, std::uint64_t flags);
    // Waits (on the scheduler, polling every 0.05 s, at most 1 s) until `pid` owns the active window,
    // then posts the stroke; `done` is told whether it was sent.
    void postKeyWhenActive(qint64 pid, Emulators::Key key, std::function<void(bool)> done);
    // Hides the pointer over a running game until the mouse is used (main thread).
    void hideCursorOverGame();
    // Gives the pointer back when the guide hid it (main thread); otherwise nothing.
    void showCursor();
    // The mouse monitor's call (any thread): showCursor() on the guide's thread.
    void showCursorFromMonitor();
    // Whether the guide hid the pointer, and the mouse monitor that gives it back meanwhile.
    bool cursorHiddenOverGame() const { return cursorHiddenOverGame_; }
    const std::optional<int>& cursorMonitor() const { return cursorMonitor_; }
    // True while any controller has a button held or a d-pad or stick deflected by more than 0.3.
    static bool anyControllerInputHeld();
    // OpenEmu's helper processes: this user's processes named exactly "OpenEmuHelperApp", without this
    // program and OpenEmu itself; empty for every other application and on any failure.
    static QList<std::int32_t> openEmuHelperPIDs(const RunningApp& app);
    // The process ids in a process lister's output: one decimal 32-bit number a line (spaces and tabs
    // trimmed, other lines dropped), without `ownPid` and `appPid`, in output order.
    static QList<std::int32_t> processIdsFromOutput(const QByteArray& output, std::int32_t ownPid, std::int32_t appPid);
    // The processes of this user whose program name is exactly `name`, without the `excluded` ones.
    static QList<std::int32_t> ownProcessesNamed(const QString& name, const QList<std::int32_t>& excluded);
    // Clears `placingApp` when it is `app` (the same process; main thread).
    void forgetPlacingApp(const RunningApp& app);

    // ---- As the library's launch guide ----

    void thaw(bool waitForRelease, std::function<void()> then) override;
    void watchLaunch(const RunningApp& app) override;
    void gameLaunched(const RunningApp& app, std::optional<QUuid> gameID) override;
    bool hasGameWindow(qint64 pid) override;
    void moveMouseToAppScreen() override;
    void raiseMainWindow(qint64 pid) override;

Q_SIGNALS:
    void pageChanged();
    void selectionChanged();
    void confirmQuitChanged();
    void toastChanged();
    void quitStartedChanged();
    void sessionChanged();
    void settingsPadChanged();
    void hudChanged();
    void hintChanged();

private:
    void setConfirmQuit(bool on);
    void setToast(std::optional<QString> text);
    void setQuitStarted(std::optional<Date> when);
    void setSession(std::optional<GuideSession> session);
    void setHudVisible(bool visible);
    void refocusGame(const RunningApp& app, std::function<void()> then);
    void finishResume(std::function<void()> then);
    void bringAppForward(int attempt);
    void openGamePage(const GameEntry& game);
    std::optional<QString> sessionEmulatorID() const;
    void sendStateCommand(std::optional<Emulators::StateKeys> row, bool save, const GuideSession& session,
                          const QString& name, std::function<void(bool)> then);
    void stateCommandSent(bool sent, bool save, const GuideSession& session, const QString& name,
                          std::function<void(bool)> then);
    void verifyStateSaved(const GuideSession& session, const Date& since);
    void watchLaunchStep(const RunningApp& app, const Date& start);
    void loadStateAfterLaunch(const RunningApp& app);
    void showPlainCapsule(const QString& text, const QString& icon, double seconds, std::optional<qint64> pid);
    void installPauseObservers();
    void postKeyStep(qint64 pid, Emulators::Key key, Date deadline, std::function<void(bool)> done);
    void setHintPhase(HintPhase phase);
    void captureForMenu(const GuideSession& session, std::optional<GameWindowInfo> window);
    void menuCaptureDone(bool hidPanel, bool saved);
    // Quitting.
    void requestTermination(const RunningApp& app, std::function<void()> then);
    void quitWatchStep(const RunningApp& app, const Date& requested, std::function<void()> then, int token, bool first);
    void evaluateQuitStep(const RunningApp& app, const Date& requested, std::function<void()> then, int token,
                          bool questionShowing, bool seeing);
    void handQuitToUser(const RunningApp& app, int token);
    void scheduleQuitChecks(const RunningApp& app, const Date& requested, std::function<void()> then, int token);
    void quitCheck(const RunningApp& app, const Date& requested, std::function<void()> then, int token, bool last);
    void finishQuit(std::function<void()> then);
    void showClosingCapsule(const Date& since, std::optional<double> forceAfter, const RunningApp& app);
    void showQuestionCapsule(const RunningApp& app);
    void relaunchAfterQuit(const GameEntry& game, bool saved);
    // Cancelling.
    void stopLaunchingApp(const RunningApp& app);

    QPointer<LibraryStore> library_;
    QPointer<ArtworkStore> artwork_;
    QPointer<AppState> appState_;
    QPointer<BuildStore> store_;
    QPointer<ControllerInput> controller_;
    int starts_ = 0;
    bool cursorHiddenOverGame_ = false;
    std::optional<int> cursorMonitor_;

    GuidePage page_ = GuidePage::menu;
    int selection_ = 0;
    bool confirmQuit_ = false;
    std::optional<QString> toast_;
    std::optional<Date> quitStarted_;
    std::optional<GuideSession> session_;
    PadPulse settingsPad_;
    GuideHUD hud_;
    bool hudVisible_ = false;
    int hudToken_ = 0;
    bool quitWatch_ = false;
    QHash<qint64, QUuid> launched_;
    bool leaving_ = false;
    std::optional<qint64> frozenPID_;
    bool thawWatch_ = false;
    // Going back to the program: until it is in front, the paused game coming forward (the focus
    // falling back to it as the panel goes) is not the user's doing and does not resume it.
    bool returning_ = false;
    std::optional<int> activeObserver_;
    QList<qint64> frozenHelpers_;
    int quitToken_ = 0;
    QString quittingTitle_;
    bool handedOver_ = false;
    int confirmTries_ = 0;
    bool confirmPressed_ = false;
    std::optional<Date> questionGoneSince_;
    QSet<std::uint32_t> quitWindowsBefore_;
    std::optional<qint64> launchQuestionPID_;
    int curtainToken_ = 0;
    // Set when the guide goes: its background placement steps stop asking the main thread.
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
    GuidePanelFactory panelFactory_;
    std::unique_ptr<GuidePanel> panel_;
    ControllerHint hint_;
    int hintToken_ = 0;
    QSet<qint64> hintDone_;
    int hintPresses_ = 0;
    QPointer<ScreenshotStore> screenshots_;
    GuideCurtainFactory curtainFactory_;
    std::unique_ptr<GuideCurtain> curtain_;
};

// The bundle identifier of OpenEmu.
inline const QString openEmuBundleIdentifier = QStringLiteral("org.openemu.OpenEmu");

// Moves the pointer to the centre of the program's screen when there are several screens and it is
// elsewhere (before a game opens, so that it opens there). Main thread.
void moveMouseToAppScreen();

// Accessibility reads; an attribute that cannot be read gives the neutral answer.
QList<AXElementPtr> axChildren(const AXElementPtr& element);
QList<AXElementPtr> axChildrenOfAll(const QList<AXElementPtr>& elements);
bool axEnabled(const AXElementPtr& element);
// "AXTitle" lower-cased, with spaces and tabs (not line breaks) trimmed from both ends.
QString axTitleFolded(const AXElementPtr& element);
QSizeF axSize(const AXElementPtr& element);
// The first button below `element` (at most eight levels) whose folded title is one of `words`.
AXElementPtr findButton(const AXElementPtr& element, int depth, const QStringList& words);
// The save or load command below a menu bar: the first enabled, titled submenu item of the first item
// whose title contains one of `words`, or that item itself when it is enabled and has no children.
AXElementPtr findMenuCommand(const AXElementPtr& element, int depth, const QStringList& words);

// Runs `fn` on the main thread and waits for it: from a background thread; on the main thread (or
// without an application object) it runs at once.
void runOnMainAndWait(const std::function<void()>& fn);

// Raises the process's largest window and makes it the main one.
void raiseMainWindow(std::int32_t pid);
std::function<void()> raiseMainWindowAction(std::int32_t pid);
// Hands the activation from this program to the application of process `pid` (main thread).
void handOverActivation(std::int32_t pid);
// The same; answers whether that application is the active one afterwards.
bool handOverActivationChecked(std::int32_t pid);

// Asks the application of the captured process to quit (a polite termination request to its process).
std::function<void()> terminateAction(std::int32_t pid);
// Takes the captured panel down; does nothing once the panel is gone.
template <class Panel>
std::function<void()> orderOutAction(Panel* panel) {
    QPointer<Panel> guarded(panel);
    return [guarded] {
        if (guarded) guarded->hide();
    };
}
// Shows the captured panel in front, whether or not the program is active.
template <class Panel>
std::function<void()> orderFrontAction(Panel* panel) {
    QPointer<Panel> guarded(panel);
    return [guarded] {
        if (!guarded) return;
        guarded->show();
        guarded->raise();
    };
}

} // namespace quelm
