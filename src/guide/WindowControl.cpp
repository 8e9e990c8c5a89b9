#include "guide/WindowControl.h"

#include "platform/AppActivation.h"
#include "platform/Background.h"
#include "platform/BlockingWaiter.h"
#include "platform/Screens.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <algorithm>
#include <cmath>
#include <memory>

namespace quelm {

namespace {

constexpr double kWindowControlMinWindowSide = 100;
constexpr double kPositionTolerance = 1; // covers-the-target test, on the top-left edges
constexpr double kSizeTolerance = 2; // and on the bottom-right edges
constexpr double kLeaveFullScreenWait = 1.2;
constexpr double kEnterFullScreenWait = 0.6;
constexpr double kResizableWidth = 1000;

// Whether the window fills the target: each of its four edges lies on the target's edge (within a point
// at the top-left corner and two at the bottom-right one). A window that only begins left of and above
// the target and is at least as large, such as one on a neighbouring screen, does not count.
bool coversTarget(const QRectF& window, const QRectF& target) {
    return std::fabs(window.left() - target.left()) <= kPositionTolerance &&
           std::fabs(window.top() - target.top()) <= kPositionTolerance &&
           std::fabs(window.right() - target.right()) <= kSizeTolerance &&
           std::fabs(window.bottom() - target.bottom()) <= kSizeTolerance;
}

// CGRectContainsPoint: the lower and right edges are outside.
bool containsPoint(const QRectF& r, QPointF p) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

void runOnMainAndWait(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || isMainThread()) {
        fn();
        return;
    }
    // Released once the hop has run or was dropped (the program quit first), never left waiting.
    QSemaphore done;
    auto release = std::shared_ptr<QSemaphore>(&done, [](QSemaphore* s) { s->release(); });
    postTo(app, [&fn, release] { fn(); });
    release.reset();
    done.acquire();
}

std::optional<std::uint32_t> WindowControl::largestWindowElement(std::int32_t pid) {
    WindowSystem& windows = WindowSystem::shared();
    std::optional<std::uint32_t> best;
    double bestArea = -1;
    for (std::uint32_t window : windows.applicationWindows(pid)) {
        const QSizeF size = windows.windowSize(window).value_or(QSizeF(0, 0));
        const double area = size.width() * size.height();
        if (area > bestArea) {
            best = window;
            bestArea = area;
        }
    }
    return best;
}

std::optional<GameWindowState> WindowControl::gameWindowState(std::int32_t pid, std::optional<QRectF> target) {
    WindowSystem& windows = WindowSystem::shared();
    const auto list = windows.windowList(windowListExcludeDesktopElements);
    if (!list) return std::nullopt;
    std::optional<WindowListEntry> chosen;
    double chosenArea = -1;
    for (const WindowListEntry& entry : *list) {
        if (entry.ownerPid != pid || entry.layer != 0) continue;
        if (!(entry.bounds.width() > kWindowControlMinWindowSide &&
              entry.bounds.height() > kWindowControlMinWindowSide))
            continue;
        const double area = entry.bounds.width() * entry.bounds.height();
        if (area > chosenArea) {
            chosen = entry;
            chosenArea = area;
        }
    }
    if (!chosen) return std::nullopt;

    GameWindowState state;
    QRectF t;
    if (target) {
        t = *target;
        state.onTarget = containsPoint(t, chosen->bounds.center());
    } else {
        t = windows.mainDisplayBounds().value_or(QRectF());
        state.onTarget = true;
    }
    if (coversTarget(chosen->bounds, t)) {
        state.fullScreen = true;
    } else if (const auto largest = largestWindowElement(pid)) {
        state.fullScreen = windows.isFullScreen(*largest).value_or(false);
    }
    state.size = chosen->bounds.size();
    return state;
}

void WindowControl::moveWindowToScreen(std::int32_t pid, QRectF target, bool fullScreen) {
    const auto state = gameWindowState(pid, target);
    if (!state || state->onTarget) return;
    const auto window = largestWindowElement(pid);
    if (!window) return;
    WindowSystem& windows = WindowSystem::shared();

    const bool wasFullScreen = windows.isFullScreen(*window).value_or(false);
    if (wasFullScreen) {
        windows.setFullScreen(*window, false);
        blockingWait(kLeaveFullScreenWait);
    }
    const QSizeF size = windows.windowSize(*window).value_or(QSizeF(0, 0));
    const QPointF position(target.left() + std::max((target.width() - size.width()) / 2, 0.0),
                           target.top() + std::max((target.height() - size.height()) / 2, 0.0));
    windows.setPosition(*window, position);
    if (wasFullScreen) {
        blockingWait(kEnterFullScreenWait);
        windows.setFullScreen(*window, true);
        return;
    }
    if (size.width() >= kResizableWidth && size.width() <= state->size.width() + 2)
        windows.setSize(*window,
                        QSizeF(std::min(target.width(), size.width()), std::min(target.height(), size.height())));
    if (fullScreen) {
        blockingWait(kEnterFullScreenWait);
        windows.setFullScreen(*window, true);
    }
}

void WindowControl::enterFullScreenByAttribute(std::int32_t pid) {
    const auto window = largestWindowElement(pid);
    if (!window) return;
    WindowSystem& windows = WindowSystem::shared();
    windows.raise(*window);
    windows.focus(*window);
    windows.setFullScreen(*window, true);
}

// Moving and raising another application's windows goes through the window manager here, which needs
// no permission beyond the connection to the display.
void raiseMainWindow(std::int32_t pid) {
    const auto window = WindowControl::largestWindowElement(pid);
    if (!window) return;
    WindowSystem& windows = WindowSystem::shared();
    windows.focus(*window);
    windows.raise(*window);
}

std::function<void()> raiseMainWindowAction(std::int32_t pid) {
    return [pid] { raiseMainWindow(pid); };
}

void handOverActivation(std::int32_t pid) {
    if (pid <= 0) return;
    WindowSystem::shared().activateProcess(pid);
}

bool handOverActivationChecked(std::int32_t pid) {
    handOverActivation(pid);
    return pid > 0 && WindowSystem::shared().activeProcess() == pid;
}

void WindowControl::activateAndRaise(std::int32_t pid) {
    if (isMainThread() && QCoreApplication::instance()) return; // it waits for the main thread
    runOnMainAndWait([] { AppActivation::shared().activateIgnoringOtherApps(); });
    blockingWait(0.35);
    runOnMainAndWait([pid] { handOverActivation(pid); });
    blockingWait(0.35);
    if (const auto window = largestWindowElement(pid)) {
        WindowSystem& windows = WindowSystem::shared();
        windows.raise(*window);
        windows.focus(*window);
    }
    blockingWait(0.3);
}

} // namespace quelm
