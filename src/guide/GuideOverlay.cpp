#include "guide/GuideOverlay.h"

#include "platform/Screens.h"

#include <atomic>

namespace quelm {

namespace {
std::atomic<GuideOverlay*> g_override{nullptr};
}

GuideOverlay::~GuideOverlay() = default;

GuideOverlay& GuideOverlay::shared() {
    if (GuideOverlay* g = g_override.load()) return *g;
    static GuideOverlay* standIn = new GuideOverlay();
    return *standIn;
}

void GuideOverlay::setShared(GuideOverlay* guide) { g_override.store(guide); }

void GuideOverlay::thaw(bool, std::function<void()> then) {
    if (then) then();
}

void GuideOverlay::place(const RunningApp&, bool, bool, bool) {}

void GuideOverlay::watchLaunch(const RunningApp&) {}

std::optional<GameWindowInfo> GuideOverlay::gameWindowInfo(qint64) { return std::nullopt; }

void GuideOverlay::gameLaunched(const RunningApp&, std::optional<QUuid>) {}

void GuideOverlay::moveMouseToAppScreen() {
    Screens& screens = Screens::shared();
    if (screens.screenCount() < 2) return;
    const std::optional<QRect> target = screens.appWindowScreen();
    if (!target || target->contains(screens.pointerPosition())) return;
    screens.movePointer(target->center());
}

void GuideOverlay::raiseMainWindow(qint64) {}

} // namespace quelm
