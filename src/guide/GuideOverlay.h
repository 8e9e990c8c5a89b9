#pragma once

#include "library/LaunchGuide.h"
#include "platform/Accessibility.h"
#include "platform/Keyboard.h"
#include "platform/RunningApplications.h"
#include "platform/Screens.h"
#include "platform/WindowSystem.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace quelm {

class AppState;
class ArtworkStore;
class BuildStore;
class ControllerInput;
class LibraryStore;

// A window of a game's process in the window list: its number and its bounds (global display space).
struct GameWindowInfo {
    std::uint32_t number = 0;
    QRectF bounds;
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

// The in-game guide. One object, owned by the app object and handed to those that use it, holds the
// guide's state: the application being placed, whether its panel is up, the hidden pointer and the
// stores it was started with. The static operations are its toolkit for acting on a running emulator
// from outside: the geometry of screens and of the game's windows, presses of the emulator's menu
// items and dialog buttons, moving and raising its windows and making them full screen, synthetic keys
// and the held-input check; they keep no state.
//
// The guide is also what the library's launch sequence asks of it (LaunchGuide): the game's window, the
// pointer and raising windows go to the toolkit; thawing, placing and the save-state watch are still
// the LaunchGuide stand-ins (they place no window, show no hint and load no state).
class GuideOverlay : public QObject, public LaunchGuide {
    Q_OBJECT
public:
    explicit GuideOverlay(QObject* parent = nullptr);
    // Gives the pointer back when this guide hid it.
    ~GuideOverlay() override;

    // The application whose window is being placed after a launch; null when none (main thread).
    RunningApp placingApp;
    // Whether the guide panel is on screen (set by the panel as it is shown and hidden; main thread).
    bool panelVisible = false;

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
    // Whether the emulator shows a dialog, or a small window, with a titled button (a question at launch).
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

    // ---- Start (the window root calls it at every appearance) ----

    // Keeps the five stores (replacing those of an earlier call).
    void start(LibraryStore* library, ArtworkStore* artwork, AppState* appState, BuildStore* store,
               ControllerInput* controller);
    int startCount() const { return starts_; }
    LibraryStore* library() const;

    // ---- As the library's launch guide ----

    bool hasGameWindow(qint64 pid) override;
    void moveMouseToAppScreen() override;
    void raiseMainWindow(qint64 pid) override;

private:
    QPointer<LibraryStore> library_;
    QPointer<ArtworkStore> artwork_;
    QPointer<AppState> appState_;
    QPointer<BuildStore> store_;
    QPointer<ControllerInput> controller_;
    int starts_ = 0;
    bool cursorHiddenOverGame_ = false;
    std::optional<int> cursorMonitor_;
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
