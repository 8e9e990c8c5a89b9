/*
 * Finds where the program's windows and a game's windows are, reading the screen service's list of
 * the program's own windows and the window system's on-screen list of all windows. gameWindowInfo
 * picks the game's window from that list, gameScreen turns its bounds into screen space to choose
 * the screen it overlaps most, and screenForGame falls back to the first screen. The remaining
 * functions filter window-list entries by owner, layer and size. Each call reads the lists afresh,
 * so nothing is shared between calls.
 */
#include "guide/GameWindows.h"

#include <algorithm>
#include <limits>

#include <cmath>

namespace quelm {

namespace {
constexpr double kMinWindowSide = 100; // a game window is wider and higher than this
constexpr double kCoverTolerance = 2; // covers-a-display test, position and size
constexpr int kMostDisplays = 16;

// Position must be within 2 and size at most 2 short of the display's. For a display at (0,0)
// sized 1920 by 1080, a window at (1,-1) sized 1919 by 1079 counts as covering it.
bool coversDisplay(const QRectF& window, const QRectF& display) {
    return std::fabs(window.left() - display.left()) <= kCoverTolerance &&
           std::fabs(window.top() - display.top()) <= kCoverTolerance &&
           window.width() >= display.width() - kCoverTolerance && window.height() >= display.height() - kCoverTolerance;
}

double intersectionArea(const QRectF& a, const QRectF& b) {
    const QRectF i = a.intersected(b);
    return i.isEmpty() ? 0 : i.width() * i.height();
}
} // namespace

std::optional<QRectF> GameWindows::appScreenBounds() {
    for (const AppWindowInfo& w : ScreenService::shared().appWindows()) {
        // The first window that passes decides, even when it has no screen; later windows are not
        // tried.
        if (w.panel || !w.canBecomeMain || !w.visible) continue;
        return w.screenBounds; // absent when the window has no screen
    }
    return std::nullopt;
}

std::optional<AppWindowInfo> GameWindows::appMainWindow() {
    // Unlike appScreenBounds, visibility is not checked here.
    for (const AppWindowInfo& w : ScreenService::shared().appWindows())
        if (!w.panel && w.canBecomeMain) return w;
    return std::nullopt;
}

void moveMouseToAppScreen() {
    // With a single screen the pointer is already on the program's screen.
    if (ScreenService::shared().screens().size() < 2) return;
    const auto target = GameWindows::appScreenBounds();
    if (!target) return;
    WindowSystem& windows = WindowSystem::shared();
    const auto location = windows.pointerLocation();
    if (!location) return;
    if (target->contains(*location)) return;
    windows.warpPointer(target->center());
}

std::optional<GameWindowInfo> GameWindows::gameWindowInfo(std::int32_t pid) {
    WindowSystem& windows = WindowSystem::shared();
    const auto list = windows.windowList(windowListOnScreenOnly | windowListExcludeDesktopElements);
    if (!list) return std::nullopt;
    const QList<QRectF> displays = windows.activeDisplays(kMostDisplays);
    std::optional<GameWindowInfo> first;
    for (const WindowListEntry& entry : *list) {
        if (entry.ownerPid != pid || entry.layer != 0) continue;
        if (!(entry.bounds.width() > kMinWindowSide && entry.bounds.height() > kMinWindowSide)) continue;
        // A window that covers any display wins at once. Otherwise the first fitting window in
        // list order is kept and returned after the loop.
        for (const QRectF& display : displays)
            if (coversDisplay(entry.bounds, display))
                return GameWindowInfo{entry.number, entry.bounds, entry.content, entry.title};
        if (!first) first = GameWindowInfo{entry.number, entry.bounds, entry.content, entry.title};
    }
    return first;
}

bool GameWindows::coversADisplay(const QRectF& bounds) {
    const QList<QRectF> displays = WindowSystem::shared().activeDisplays(kMostDisplays);
    return std::any_of(displays.begin(), displays.end(),
                       [&](const QRectF& display) { return coversDisplay(bounds, display); });
}

std::optional<ScreenInfo> GameWindows::gameScreen(std::int32_t pid) {
    const auto info = gameWindowInfo(pid);
    if (!info) return std::nullopt;
    const QList<ScreenInfo> screens = ScreenService::shared().screens();
    if (screens.isEmpty()) return std::nullopt;
    if (screens.size() == 1) return screens.first();
    // Into screen space, with the first screen as the reference. Screen-space rectangles keep y growing
    // upward, so a frame's y() + height() (QRectF::bottom) is its top edge.
    const QRectF& b = info->bounds;
    // With a first frame at (0,0) sized 1920 by 1080, bounds with y 100 and height 500 give a
    // converted y of 1080 − 600 = 480.
    const QRectF converted(b.x(), screens.first().frame.bottom() - b.bottom(), b.width(), b.height());
    const ScreenInfo* best = nullptr;
    // Starting below zero means the first screen is taken even with no overlap, so `best` is never
    // null at the return. The strict > keeps the earlier screen on a tie.
    double bestArea = -1;
    for (const ScreenInfo& screen : screens) {
        const double area = intersectionArea(screen.frame, converted);
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return *best;
}

std::optional<QRectF> GameWindows::screenForGame(std::optional<qint64> pid) {
    // gameScreen takes a 32-bit id, so a missing or out-of-range id goes straight to the fallback.
    if (pid && *pid > 0 && *pid <= std::numeric_limits<std::int32_t>::max()) {
        if (const auto screen = gameScreen(static_cast<std::int32_t>(*pid))) return screen->bounds;
    }
    const QList<ScreenInfo> screens = ScreenService::shared().screens();
    if (screens.isEmpty()) return std::nullopt;
    return screens.first().bounds; // the main screen is listed first
}

QSet<std::uint32_t> GameWindows::windowNumbers(std::int32_t pid) {
    QSet<std::uint32_t> numbers;
    const auto list = WindowSystem::shared().windowList(windowListOnScreenOnly | windowListExcludeDesktopElements);
    if (!list) return numbers;
    for (const WindowListEntry& entry : *list)
        if (const auto number = layerZeroWindowNumber(entry, pid)) numbers.insert(*number);
    return numbers;
}

std::optional<std::uint32_t> GameWindows::layerZeroWindowNumber(const WindowListEntry& entry, std::int32_t pid) {
    if (entry.ownerPid != pid || entry.layer != 0) return std::nullopt;
    return entry.number;
}

std::optional<double> GameWindows::newWindowArea(const WindowListEntry& entry, std::int32_t pid,
                                                 const QSet<std::uint32_t>& before) {
    if (entry.ownerPid != pid || before.contains(entry.number) || entry.layer != 0) return std::nullopt;
    if (!(entry.bounds.width() > 100 && entry.bounds.height() > 60)) return std::nullopt;
    return entry.bounds.width() * entry.bounds.height();
}

} // namespace quelm
