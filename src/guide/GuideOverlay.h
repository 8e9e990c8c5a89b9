#pragma once

#include "input/PadEvent.h"
#include "input/PadPulse.h"
#include "library/GameEntry.h"
#include "library/LaunchGuide.h"
#include "platform/Date.h"
#include "platform/RunningApplications.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QImage;

namespace quelm {

class AppState;
class ArtworkStore;
class BuildStore;
class ControllerInput;
class GuidePause;
class GuidePlacement;
class GuideQuit;
class GuideScreenshots;
class GuideStates;
class LibraryStore;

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

// The in-game guide. One object, owned by the app object and handed to those that use it, holds the
// session the guide is open over, the menu's page, selection and status line, the capsule shown over
// the game, the controller hint, the games whose launch it followed and the hidden pointer; its
// published fields have change signals and its panel is a GuidePanel. It wires the controller's hooks
// and the hot key to the guide and owns the guide's five parts, each reachable from it:
//   - pausing(): pausing the game's process while the panel is shown, and resuming it (GuidePause);
//   - states(): saving and loading states, and the state loaded once a continued game shows (GuideStates);
//   - screenshots(): the Share button's and the menu's screenshots (GuideScreenshots);
//   - quitting(): quitting a game and restarting it (GuideQuit);
//   - placement(): placing a launched game's window under the curtain, and cancelling a launch
//     (GuidePlacement).
// Acting on a running emulator from outside goes through the toolkit: GameWindows, WindowControl,
// EmulatorMenus and GameProcess. Main thread unless said otherwise.
//
// The guide is also what the library's launch sequence asks of it (LaunchGuide): resuming a paused game,
// following a launched one, placing its window and loading its save state once its window shows.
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
    static constexpr double kPolicyRestoreDelay = 0.8;
    static constexpr double kForwardDelay = 0.15;
    static constexpr double kForwardRetry = 0.25;
    static constexpr int kForwardAttempts = 10;
    static constexpr double kSettingsMenuDelay = 0.4;
    static constexpr double kHintShown = 9.0;
    static constexpr double kHintFadeIn = 0.3;
    static constexpr double kHintFadeOut = 0.25;
    static constexpr double kHintEarliest = 3.0;
    static constexpr double kHintLatest = 120.0;
    static constexpr int kHintPresses = 3;

    explicit GuideOverlay(QObject* parent = nullptr);
    // Resumes what it paused and gives the pointer back when this guide hid it.
    ~GuideOverlay() override;

    // ---- The guide's parts ----

    GuidePause& pausing() const { return *pausing_; }
    GuideStates& states() const { return *states_; }
    GuideScreenshots& screenshots() const { return *screenshots_; }
    GuideQuit& quitting() const { return *quitting_; }
    GuidePlacement& placement() const { return *placement_; }

    // ---- Published state ----

    GuidePage page() const { return page_; }
    int pageIndex() const { return int(page_); }
    int selection() const { return selection_; }
    bool confirmQuit() const { return confirmQuit_; }
    const std::optional<QString>& toast() const { return toast_; }
    QString toastText() const { return toast_.value_or(QString()); }
    void setToast(std::optional<QString> text);
    const std::optional<GuideSession>& session() const { return session_; }
    bool hasSession() const { return session_.has_value(); }
    void setSession(std::optional<GuideSession> session);
    // The session's application name ("?" without one).
    QString sessionAppName() const;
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
    void setLeaving(bool leaving) { leaving_ = leaving; }
    // Going back to the program: until it is in front, the paused game coming forward (the focus falling
    // back to it as the panel goes) is not the user's doing and does not resume it.
    bool returning() const { return returning_; }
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

    // ---- Opening and closing the panel ----

    // Control+Escape and the controller's chord. Pressed while the library is still being read (just
    // after the start), a press waits for it: a game an earlier run left running is only known once the
    // library has taken it back.
    void hotKeyPressed();
    void toggle();
    void showMenu(const GameEntry& game, const RunningApp& app, const Date& start);
    void hideMenu();

    // ---- The menu ----

    void handlePad(PadEvent event);
    void activate(GuideItem item);
    void moveSelection(int step);
    void setSelection(int index);
    void setPage(GuidePage page);
    QString itemSubtitle(GuideItem item) const;
    void confirmControllerSetup();
    void resumeToEmulatorSettings();
    void openEmulatorSettings(qint64 pid);
    // Brings the program itself to the front as a regular application (up to ten attempts).
    void returnToApp();
    // Shows the game's page in the program's window.
    void openGamePage(const GameEntry& game);

    // ---- The capsule over the game ----

    // Shows `content` on the screen of `pid`'s game window (else the main screen); bumps the token.
    void showHUD(GuideHUD content, std::optional<qint64> pid);
    void hideHUD();
    // Hides the capsule when no other has been shown since the token was taken.
    void expireToast(int token);
    // Shows a capsule with a text and an icon for `seconds`.
    void showPlainCapsule(const QString& text, const QString& icon, double seconds, std::optional<qint64> pid);
    // The launch hints over a game whose emulator asks a question wait until it is answered (the
    // question's own capsule stays meanwhile).
    void showLaunchHint(const RunningApp& app);
    void showShareHint(const RunningApp& app);
    // The question of `pid`'s emulator was answered: a launch hint held back is shown now.
    void launchQuestionAnswered(qint64 pid);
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

    // ---- The pointer and the activation policy ----

    // Hides the pointer over a running game until the mouse is used (main thread).
    void hideCursorOverGame();
    // Gives the pointer back when the guide hid it (main thread); otherwise nothing.
    void showCursor();
    // The mouse monitor's call (any thread): showCursor() on the guide's thread.
    void showCursorFromMonitor();
    // Whether the guide hid the pointer, and the mouse monitor that gives it back meanwhile.
    bool cursorHiddenOverGame() const { return cursorHiddenOverGame_; }
    const std::optional<int>& cursorMonitor() const { return cursorMonitor_; }
    // After `delay` seconds (on the guide's thread; callable from any thread): back to the regular
    // activation policy unless the guide panel is visible again.
    void restoreRegularPolicy(double delay);

    // ---- As the library's launch guide ----

    void thaw(bool waitForRelease, std::function<void()> then) override;
    void watchLaunch(const RunningApp& app) override;
    void gameLaunched(const RunningApp& app, std::optional<QUuid> gameID) override;
    bool hasGameWindow(qint64 pid) override;
    bool showsGame(const RunningApp& app) override;
    void moveMouseToAppScreen() override;
    void raiseMainWindow(qint64 pid) override;
    void place(const RunningApp& app, bool fullScreenWanted, bool alreadyFullScreen, bool curtain) override;
    bool seesWindows() override;

Q_SIGNALS:
    void pageChanged();
    void selectionChanged();
    void confirmQuitChanged();
    void toastChanged();
    void sessionChanged();
    void settingsPadChanged();
    void hudChanged();
    void hintChanged();

private:
    void setConfirmQuit(bool on);
    void setHudVisible(bool visible);
    void bringAppForward(int attempt);
    void setHintPhase(HintPhase phase);
    enum class HeldPress { hotKey, chord };
    // Holds `press` while the library is being read; false when it can be handled now.
    bool holdUntilLibraryRead(HeldPress press);
    void releaseHeldPress();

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
    std::optional<GuideSession> session_;
    PadPulse settingsPad_;
    GuideHUD hud_;
    bool hudVisible_ = false;
    int hudToken_ = 0;
    bool quitWatch_ = false;
    QHash<qint64, QUuid> launched_;
    bool leaving_ = false;
    bool returning_ = false;
    GuidePanelFactory panelFactory_;
    std::unique_ptr<GuidePanel> panel_;
    ControllerHint hint_;
    int hintToken_ = 0;
    QSet<qint64> hintDone_;
    int hintPresses_ = 0;
    RunningApp heldLaunchHint_; // the game whose launch hint waits for its emulator's question
    std::optional<HeldPress> heldPress_;
    QMetaObject::Connection libraryRead_;

    std::unique_ptr<GuidePause> pausing_;
    std::unique_ptr<GuideStates> states_;
    std::unique_ptr<GuideScreenshots> screenshots_;
    std::unique_ptr<GuideQuit> quitting_;
    std::unique_ptr<GuidePlacement> placement_;
};

} // namespace quelm
