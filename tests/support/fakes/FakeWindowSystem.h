#pragma once

#include "platform/WindowSystem.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace quelm {

// An in-memory window system for tests. Windows are listed front to back in `windows`; changes are
// applied to them and noted in `operations` ("position 7 (10, 20)", "size 7 (800, 600)",
// "fullscreen 7 true", "raise 7", "focus 7", "close 7", "activate 42", "warp (1, 2)", "hide pointer",
// "show pointer"), so tests can check their order. A window closed is taken off the list unless it
// `refusesChanges` or `asksBeforeClosing`.
class FakeWindowSystem final : public WindowSystem {
public:
    struct Window {
        std::uint32_t number = 0;
        std::int32_t pid = 0;
        int layer = 0;
        QRectF bounds;
        bool onScreen = true;
        bool desktopElement = false;
        std::optional<bool> fullScreen = false; // absent: unreadable
        bool refusesChanges = false;
        bool dialog = false;
        bool asksBeforeClosing = false; // a close request is accepted, the window stays
        QRectF content; // inside the frame; empty: no frame
        QString title;
        std::optional<std::uint32_t> owner; // a modal window of this one: focusing the owner focuses it
    };

    // Adds a window behind the ones already there (or in front with `front`); answers its number.
    std::uint32_t addWindow(std::int32_t pid, QRectF bounds, int layer = 0, bool front = false, bool dialog = false);
    Window* window(std::uint32_t number);
    void note(const QString& operation) const;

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
    std::optional<QPointF> pointerLocation() const override { return pointer; }
    bool warpPointer(QPointF location) override;
    bool hidePointer() override;
    bool showPointer() override;
    std::optional<int> addMouseMonitor(std::function<void()> handler) override;
    void removeMouseMonitor(int token) override;
    // Runs the mouse monitors as a mouse move would.
    void moveMouse();
    std::optional<int> addActiveProcessObserver(std::function<void(std::optional<std::int32_t>)> handler) override;
    void removeActiveProcessObserver(int token) override;
    // Watches a process that has a window in `windows`.
    std::optional<int> addCloseRequestObserver(std::int32_t pid, std::function<void()> handler) override;
    void removeCloseRequestObserver(int token) override;
    // A window of `pid` is asked to close (its close button, a taskbar): the observers of `pid` are told.
    void requestClose(std::int32_t pid);
    bool compositorRunning() const override { return compositor; }
    // Our own windows are not in the fake's list: it records which are kept in front (and whether they
    // want the keyboard).
    bool keepInFront(std::uint32_t window, bool focus) override;
    void releaseFromFront(std::uint32_t window) override;
    std::optional<bool> isInFront(std::uint32_t window) const override;
    std::optional<bool> hasKeyboard(std::uint32_t window) const override;
    bool keepAboveOwner(std::uint32_t window, std::uint32_t owner) override;
    // Another application (or the user) makes `pid`'s first window the active one, and the observers
    // are told, as the window manager's notice would (main thread).
    void activateFromOutside(std::int32_t pid);

    QList<Window> windows; // front to back
    QList<QRectF> displays; // main display first
    bool listReadable = true;
    std::optional<std::uint32_t> activeWindow;
    std::optional<QPointF> pointer;
    bool pointerHidden = false;
    std::map<int, std::function<void()>> monitors;
    std::map<int, std::function<void(std::optional<std::int32_t>)>> activeObservers;
    std::map<int, std::pair<std::int32_t, std::function<void()>>> closeObservers;
    bool compositor = true;
    std::map<std::uint32_t, bool> keptInFront; // window -> wants the keyboard
    mutable QStringList operations;

private:
    mutable std::recursive_mutex mutex_;
    std::uint32_t nextNumber_ = 100;
    int nextMonitor_ = 1;
};

} // namespace quelm
