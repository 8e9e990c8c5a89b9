/*
 * Keeps windows front to back in one list and applies each call to that list under one recursive
 * mutex. Most changes are noted in operations before the window is looked up, so a call for an
 * unknown or refusing window still leaves a note. Window numbers start at 100, and a single
 * counter hands out tokens for mouse monitors, active-process observers and close observers alike.
 * moveMouse, activateFromOutside and requestClose copy their handlers under the lock and call them
 * after it is released, so a handler can add or remove observers without changing the map being
 * walked.
 */
#include "support/fakes/FakeWindowSystem.h"

#include <algorithm>
#include <vector>

namespace quelm {

// Numbers are never reused: after 100 and 101 the next is 102, even if both were closed.
std::uint32_t FakeWindowSystem::addWindow(std::int32_t pid, QRectF bounds, int layer, bool front, bool dialog) {
    std::lock_guard lock(mutex_);
    Window w;
    w.number = nextNumber_++;
    w.pid = pid;
    w.layer = layer;
    w.bounds = bounds;
    w.dialog = dialog;
    if (front)
        windows.prepend(w);
    else
        windows.append(w);
    return w.number;
}

// Takes no lock; the callers in this file hold mutex_ when they call it. The pointer is into
// windows and is only good until that list changes.
FakeWindowSystem::Window* FakeWindowSystem::window(std::uint32_t number) {
    for (Window& w : windows)
        if (w.number == number) return &w;
    return nullptr;
}

void FakeWindowSystem::note(const QString& operation) const {
    std::lock_guard lock(mutex_);
    operations.append(operation);
}

std::optional<QList<WindowListEntry>> FakeWindowSystem::windowList(unsigned options) const {
    std::lock_guard lock(mutex_);
    // With both option bits set, a window is left out when it is off screen or when it is a
    // desktop element; each bit filters on its own.
    if (!listReadable) return std::nullopt;
    QList<WindowListEntry> list;
    for (const Window& w : windows) {
        if ((options & windowListOnScreenOnly) && !w.onScreen) continue;
        if ((options & windowListExcludeDesktopElements) && w.desktopElement) continue;
        list.append({w.number, w.pid, w.layer, w.bounds, w.onScreen, w.dialog, w.content, w.title});
    }
    return list;
}

QList<QRectF> FakeWindowSystem::activeDisplays(int maxDisplays) const {
    std::lock_guard lock(mutex_);
    // mid(0, n) keeps the first n displays, or all of them when there are fewer.
    return displays.mid(0, maxDisplays);
}

QList<std::uint32_t> FakeWindowSystem::applicationWindows(std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    QList<std::uint32_t> list;
    // Desktop elements are left out here whatever options the caller uses elsewhere.
    for (const Window& w : windows)
        if (w.pid == pid && !w.desktopElement) list.append(w.number);
    return list;
}

std::optional<QSizeF> FakeWindowSystem::windowSize(std::uint32_t number) const {
    std::lock_guard lock(mutex_);
    for (const Window& w : windows)
        if (w.number == number) return w.bounds.size();
    return std::nullopt;
}

std::optional<bool> FakeWindowSystem::isFullScreen(std::uint32_t number) const {
    std::lock_guard lock(mutex_);
    for (const Window& w : windows)
        if (w.number == number) return w.fullScreen;
    return std::nullopt;
}

bool FakeWindowSystem::setFullScreen(std::uint32_t number, bool on) {
    std::lock_guard lock(mutex_);
    // The note is written first, so an unknown number still shows as "fullscreen 7 true".
    operations.append(
        QStringLiteral("fullscreen %1 %2").arg(number).arg(on ? QStringLiteral("true") : QStringLiteral("false")));
    Window* w = window(number);
    // A window whose fullScreen is absent (unreadable) can still be set, after which it reads
    // back.
    if (!w || w->refusesChanges) return false;
    w->fullScreen = on;
    return true;
}

bool FakeWindowSystem::setPosition(std::uint32_t number, QPointF topLeft) {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("position %1 %2").arg(number).arg(describe(topLeft)));
    Window* w = window(number);
    if (!w || w->refusesChanges) return false;
    w->bounds.moveTopLeft(topLeft);
    return true;
}

bool FakeWindowSystem::setSize(std::uint32_t number, QSizeF size) {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("size %1 %2").arg(number).arg(describe(size)));
    Window* w = window(number);
    if (!w || w->refusesChanges) return false;
    w->bounds.setSize(size);
    return true;
}

bool FakeWindowSystem::raise(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("raise %1").arg(number));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i].number != number) continue;
        if (windows[i].refusesChanges) return false;
        // Moving it to index 0 puts it in front and keeps the order of the others.
        windows.move(i, 0);
        return true;
    }
    return false;
}

bool FakeWindowSystem::focus(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("focus %1").arg(number));
    Window* w = window(number);
    if (!w || w->refusesChanges) return false;
    // When several windows name this one as owner, the last of them in list order ends up active.
    activeWindow = number;
    // As a window manager does, the keyboard goes to the window's modal window when it has one.
    for (const Window& other : windows)
        if (other.owner == number) activeWindow = other.number;
    return true;
}

bool FakeWindowSystem::keepAboveOwner(std::uint32_t number, std::uint32_t owner) {
    std::lock_guard lock(mutex_);
    Window* w = window(number);
    // Refused, and not noted, when the window is unknown or already has an owner, or when the
    // owner is unknown or is the window itself.
    if (!w || w->owner || !window(owner) || number == owner) return false;
    operations.append(QStringLiteral("keep %1 above %2").arg(number).arg(owner));
    w->owner = owner;
    return true;
}

bool FakeWindowSystem::keepInFront(std::uint32_t window, bool focus) {
    std::lock_guard lock(mutex_);
    operations.append(
        QStringLiteral("keep in front %1%2").arg(window).arg(focus ? QStringLiteral(" with keyboard") : QString()));
    // A repeated call replaces the keyboard wish; a call with focus false does not take the
    // keyboard back from activeWindow.
    keptInFront[window] = focus;
    if (focus) activeWindow = window;
    return true;
}

void FakeWindowSystem::releaseFromFront(std::uint32_t window) {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("release from front %1").arg(window));
    keptInFront.erase(window);
}

std::optional<bool> FakeWindowSystem::isInFront(std::uint32_t window) const {
    std::lock_guard lock(mutex_);
    // Never nullopt: a window that is not recorded answers false.
    return keptInFront.count(window) > 0;
}

std::optional<bool> FakeWindowSystem::hasKeyboard(std::uint32_t window) const {
    std::lock_guard lock(mutex_);
    // False when no window is active, since an empty optional never equals a number.
    return activeWindow == window;
}

bool FakeWindowSystem::closeWindow(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("close %1").arg(number));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i].number != number) continue;
        if (windows[i].refusesChanges) return false;
        // A window that asksBeforeClosing stays listed, yet it loses the keyboard and the call
        // answers true.
        if (!windows[i].asksBeforeClosing) windows.removeAt(i);
        if (activeWindow == number) activeWindow.reset();
        return true;
    }
    return false;
}

std::optional<std::int32_t> FakeWindowSystem::activeProcess() const {
    std::lock_guard lock(mutex_);
    // Also nullopt when the active number is not in windows, as with a window given the keyboard
    // through keepInFront.
    if (!activeWindow) return std::nullopt;
    for (const Window& w : windows)
        if (w.number == *activeWindow) return w.pid;
    return std::nullopt;
}

bool FakeWindowSystem::activateProcess(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("activate %1").arg(pid));
    // The first window of pid in front-to-back order becomes active; a pid with no window answers
    // false and leaves the active window as it was.
    for (const Window& w : windows) {
        if (w.pid != pid) continue;
        activeWindow = w.number;
        return true;
    }
    return false;
}

bool FakeWindowSystem::warpPointer(QPointF location) {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("warp %1").arg(describe(location)));
    pointer = location;
    return true;
}

bool FakeWindowSystem::hidePointer() {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("hide pointer"));
    pointerHidden = true;
    return true;
}

bool FakeWindowSystem::showPointer() {
    std::lock_guard lock(mutex_);
    operations.append(QStringLiteral("show pointer"));
    pointerHidden = false;
    return true;
}

std::optional<int> FakeWindowSystem::addMouseMonitor(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    // Tokens come from the counter shared with the other observers, so a mouse monitor and an
    // observer never get the same token.
    const int token = nextMonitor_++;
    monitors[token] = std::move(handler);
    return token;
}

void FakeWindowSystem::removeMouseMonitor(int token) {
    std::lock_guard lock(mutex_);
    monitors.erase(token);
}

void FakeWindowSystem::moveMouse() {
    // Handlers are copied so that they run outside the lock; a monitor removed by an earlier
    // handler in this round still runs once.
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(mutex_);
        for (auto& [token, handler] : monitors) handlers.push_back(handler);
    }
    for (auto& handler : handlers) handler();
}

std::optional<int>
FakeWindowSystem::addActiveProcessObserver(std::function<void(std::optional<std::int32_t>)> handler) {
    std::lock_guard lock(mutex_);
    const int token = nextMonitor_++;
    activeObservers[token] = std::move(handler);
    return token;
}

void FakeWindowSystem::removeActiveProcessObserver(int token) {
    std::lock_guard lock(mutex_);
    activeObservers.erase(token);
}

void FakeWindowSystem::activateFromOutside(std::int32_t pid) {
    std::vector<std::function<void(std::optional<std::int32_t>)>> handlers;
    {
        std::lock_guard lock(mutex_);
        // Reset first, so a pid with no window leaves nothing active while the observers are still
        // told that pid.
        activeWindow.reset();
        for (const Window& w : windows) {
            if (w.pid == pid) {
                activeWindow = w.number;
                break;
            }
        }
        for (auto& [token, h] : activeObservers) handlers.push_back(h);
    }
    for (auto& h : handlers) h(pid);
}

std::optional<int> FakeWindowSystem::addCloseRequestObserver(std::int32_t pid, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    // Answers nullopt when pid has no window at this moment. Once added, the observer stays after
    // that pid's windows close.
    if (std::none_of(windows.begin(), windows.end(), [&](const Window& w) { return w.pid == pid; }))
        return std::nullopt;
    const int token = nextMonitor_++;
    closeObservers[token] = {pid, std::move(handler)};
    return token;
}

void FakeWindowSystem::removeCloseRequestObserver(int token) {
    std::lock_guard lock(mutex_);
    closeObservers.erase(token);
}

void FakeWindowSystem::requestClose(std::int32_t pid) {
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(mutex_);
        // Only the observers of pid run, in token order.
        for (auto& [token, observer] : closeObservers)
            if (observer.first == pid) handlers.push_back(observer.second);
    }
    for (auto& h : handlers) h();
}

} // namespace quelm
