#pragma once

#include "platform/ServiceReplacement.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quelm {

// One entry of the system window list. Bounds are in global display space: origin at the top-left
// corner of the main display, y growing downward, decorations included.
struct WindowListEntry {
    std::uint32_t number = 0; // the window's id
    std::int32_t ownerPid = 0; // process id of the window's owner (0 when the owner did not say)
    int layer = 0; // 0 for ordinary application windows and dialogs
    QRectF bounds;
    bool onScreen = true; // mapped, not hidden, on the current desktop
    bool dialog = false; // a dialog: typed as one, modal, or transient for another window of its owner
    // The window's own area, without the window manager's frame (empty when not known: take `bounds`).
    QRectF content;
    QString title; // as its title bar shows it; empty when it has none
};

// Which windows the list holds.
enum WindowListOption : unsigned {
    windowListAll = 0,
    windowListOnScreenOnly = 1,
    windowListExcludeDesktopElements = 16,
};

// The windows of other applications: the list of windows (front to back), the displays, the pointer,
// and control of one window by its number (move, resize, full screen, raise, focus). Every call may come
// from any thread. Without a window system every query answers absent or empty and every change fails.
class WindowSystem {
public:
    virtual ~WindowSystem();

    // The window list in stacking order, frontmost first; absent when it cannot be read.
    virtual std::optional<QList<WindowListEntry>> windowList(unsigned options) const = 0;
    // The active displays in global display space, the main display first (at most `maxDisplays`).
    virtual QList<QRectF> activeDisplays(int maxDisplays = 16) const = 0;
    // The main display's bounds; absent without displays.
    std::optional<QRectF> mainDisplayBounds() const;

    // The top-level windows of a process, in the order the system keeps them (oldest first).
    virtual QList<std::uint32_t> applicationWindows(std::int32_t pid) const = 0;
    // A window's frame size; absent when it cannot be read.
    virtual std::optional<QSizeF> windowSize(std::uint32_t window) const = 0;
    // Whether the window is in full screen; absent when it cannot be read.
    virtual std::optional<bool> isFullScreen(std::uint32_t window) const = 0;
    // Changes; each answers whether the request was sent and accepted.
    virtual bool setFullScreen(std::uint32_t window, bool on) = 0;
    // Moves the window's frame so that its top-left corner is at `topLeft`.
    virtual bool setPosition(std::uint32_t window, QPointF topLeft) = 0;
    // Resizes the window's frame.
    virtual bool setSize(std::uint32_t window, QSizeF size) = 0;
    // Puts the window in front of the other windows.
    virtual bool raise(std::uint32_t window) = 0;
    // Makes the window the active (main and focused) one, bringing its application forward.
    virtual bool focus(std::uint32_t window) = 0;
    // Asks the window to close, as its close button would (its application may ask a question first).
    virtual bool closeWindow(std::uint32_t window) = 0;

    // The process that owns the active window; absent when no window is active or its owner is unknown.
    virtual std::optional<std::int32_t> activeProcess() const = 0;
    // Brings a process forward: its frontmost window becomes the active one. False when it has none.
    virtual bool activateProcess(std::int32_t pid) = 0;

    // The pointer, in global display space; absent when it cannot be read.
    virtual std::optional<QPointF> pointerLocation() const = 0;
    virtual bool warpPointer(QPointF location) = 0;
    // Hides or shows the pointer everywhere (not only over this program's windows).
    virtual bool hidePointer() = 0;
    virtual bool showPointer() = 0;
    // Calls `handler` (main thread) on mouse moves, clicks and wheel turns anywhere; answers a token for
    // `removeMouseMonitor`, or absent when the system cannot watch the mouse.
    virtual std::optional<int> addMouseMonitor(std::function<void()> handler) = 0;
    virtual void removeMouseMonitor(int token) = 0;

    // Calls `handler` (main thread) with the owner of the active window each time another window becomes
    // the active one; answers a token for `removeActiveProcessObserver`, or absent when the system cannot
    // watch it. Add observers on the main thread.
    virtual std::optional<int> addActiveProcessObserver(std::function<void(std::optional<std::int32_t>)> handler);
    virtual void removeActiveProcessObserver(int token);
    // Calls `handler` (main thread) each time a window of the process is asked to close (by the window
    // manager's close button or menu, a taskbar, another program), the request seen as it is delivered:
    // also while the process is stopped and cannot answer it yet. Answers a token for
    // `removeCloseRequestObserver`, or absent when the system cannot watch it (the process shows no
    // window). Add observers on the main thread.
    virtual std::optional<int> addCloseRequestObserver(std::int32_t pid, std::function<void()> handler);
    virtual void removeCloseRequestObserver(int token);
    // Whether a compositing manager runs, so that a translucent window shows what lies under it.
    virtual bool compositorRunning() const;

    // Keeps one of this program's own windows in front of every other window (a full-screen game's
    // included) until `releaseFromFront`: it is raised now, given the keyboard when `focus` is set, and
    // raised (and focused) again each time another window comes above it, as an emulator does when it
    // makes itself full screen. Answers whether it is in front right away; the
    // window must be shown. Calling it again for a kept window brings it forward once more.
    virtual bool keepInFront(std::uint32_t window, bool focus);
    virtual void releaseFromFront(std::uint32_t window);
    // Whether no other visible window overlaps the window from above; absent when it cannot be read.
    virtual std::optional<bool> isInFront(std::uint32_t window) const;
    // Whether the keyboard goes to the window (or one inside it); absent when it cannot be read.
    virtual std::optional<bool> hasKeyboard(std::uint32_t window) const;
    // Makes another program's window that names no owner a modal window of `owner` (another window of the
    // same program): the window manager then keeps it above `owner`, and whenever `owner` is made the
    // active window it gives the keyboard to this one instead. For an emulator's question shown without
    // an owner over its full-screen game, which would otherwise take the keyboard back each time it comes
    // forward. False when the window names an owner already, or when it cannot be done.
    virtual bool keepAboveOwner(std::uint32_t window, std::uint32_t owner);

    // The process-wide service (X11 on the display named by DISPLAY unless a test installed another).
    static WindowSystem& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<WindowSystem> replacement;
};

// The X11 window system through the window manager's EWMH hints: the client list in stacking order,
// _NET_WM_PID for owners, _NET_WM_NAME (else WM_NAME) for titles, _NET_WM_WINDOW_TYPE, _NET_WM_STATE_MODAL and WM_TRANSIENT_FOR for dialogs, _NET_MOVERESIZE_WINDOW,
// _NET_WM_STATE_FULLSCREEN, _NET_RESTACK_WINDOW, _NET_ACTIVE_WINDOW and _NET_CLOSE_WINDOW; displays from Xinerama (or the root window), the pointer hidden through XFixes.
// Without a display (or a window manager) it answers like a system without windows.
class X11WindowSystem final : public WindowSystem {
public:
    // `displayName` empty: the display named by DISPLAY.
    explicit X11WindowSystem(const QString& displayName = QString());
    ~X11WindowSystem() override;

    // Whether the display could be opened.
    bool isConnected() const;

    std::optional<QList<WindowListEntry>> windowList(unsigned options) const override;
    QList<QRectF> activeDisplays(int maxDisplays = 16) const override;
    QList<std::uint32_t> applicationWindows(std::int32_t pid) const override;
    std::optional<QSizeF> windowSize(std::uint32_t window) const override;
    std::optional<bool> isFullScreen(std::uint32_t window) const override;
    bool setFullScreen(std::uint32_t window, bool on) override;
    bool setPosition(std::uint32_t window, QPointF topLeft) override;
    bool setSize(std::uint32_t window, QSizeF size) override;
    bool raise(std::uint32_t window) override;
    bool focus(std::uint32_t window) override;
    bool closeWindow(std::uint32_t window) override;
    std::optional<std::int32_t> activeProcess() const override;
    bool activateProcess(std::int32_t pid) override;
    std::optional<QPointF> pointerLocation() const override;
    bool warpPointer(QPointF location) override;
    bool hidePointer() override;
    bool showPointer() override;
    std::optional<int> addMouseMonitor(std::function<void()> handler) override;
    void removeMouseMonitor(int token) override;
    // A second connection that listens for changes of the root window's _NET_ACTIVE_WINDOW, read on
    // the main thread through a socket notifier.
    std::optional<int> addActiveProcessObserver(std::function<void(std::optional<std::int32_t>)> handler) override;
    void removeActiveProcessObserver(int token) override;
    // The WM_DELETE_WINDOW messages delivered to the owners of the process's managed windows, through
    // the server's RECORD extension (X11CloseRequests); absent without it.
    std::optional<int> addCloseRequestObserver(std::int32_t pid, std::function<void()> handler) override;
    void removeCloseRequestObserver(int token) override;
    // An owner of the selection _NET_WM_CM_S<screen>.
    bool compositorRunning() const override;
    // A window the manager manages gets _NET_WM_STATE_ABOVE, _NET_RESTACK_WINDOW and, for the
    // keyboard, _NET_ACTIVE_WINDOW dated with the server's current time (and _NET_WM_USER_TIME), then
    // the input focus directly when the manager does not give it; a window without a manager
    // (override-redirect) is raised and focused directly. The second connection watches the root
    // window's children and the active window, and brings a kept window forward again whenever another
    // comes above it, at most a bounded number of times (no endless fight with another window kept on
    // top).
    bool keepInFront(std::uint32_t window, bool focus) override;
    void releaseFromFront(std::uint32_t window) override;
    // Read from the stacking order of the root window's children (the managers' frames included).
    std::optional<bool> isInFront(std::uint32_t window) const override;
    std::optional<bool> hasKeyboard(std::uint32_t window) const override;
    // WM_TRANSIENT_FOR set to `owner`, then _NET_WM_STATE_MODAL asked of the manager.
    bool keepAboveOwner(std::uint32_t window, std::uint32_t owner) override;

private:
    bool startWatch();
    void readWatch();
    void keepKeptInFront();
    struct State;
    std::unique_ptr<State> d;
};

// "(x, y)", "(w, h)" and "(x, y, w, h)" with the numbers as the placement log writes them.
QString describe(QPointF p);
QString describe(QSizeF s);
QString describe(const QRectF& r);
// A number in the shortest form that reads back the same, with at least one decimal ("100.0", "1.5").
QString describeNumber(double value);

} // namespace quelm
