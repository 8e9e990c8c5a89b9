/*
 * Default implementation of GuideServices. shared() returns an instance installed with setShared,
 * else one created on first use and never deleted. Its launch and placement hooks do nothing, and
 * thaw only runs its continuation. Window lookups and raising go to the toolkit once the process
 * id fits the 32-bit range.
 */
#include "guide/GuideServices.h"

#include <atomic>
#include <limits>

namespace quelm {

namespace {
// Atomic, so an instance installed by setShared is read whole from any thread; null means the
// default instance is used.
std::atomic<GuideServices*> g_override{nullptr};

// The toolkit takes 32-bit process ids; anything outside that range names no process.
std::optional<std::int32_t> toolkitPid(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(pid);
}
} // namespace

GuideServices::~GuideServices() = default;

GuideServices& GuideServices::shared() {
    if (GuideServices* g = g_override.load()) return *g;
    static GuideServices* real = new GuideServices();
    return *real;
}

void GuideServices::setShared(GuideServices* guide) { g_override.store(guide); }

void GuideServices::thaw(bool, std::function<void()> then) {
    if (then) then();
}

void GuideServices::place(const RunningApp&, bool, bool, bool) {}

void GuideServices::watchLaunch(const RunningApp&) {}

std::optional<GameWindowInfo> GuideServices::gameWindowInfo(qint64 pid) {
    const auto p = toolkitPid(pid);
    if (!p) return std::nullopt;
    return GuideOverlay::gameWindowInfo(*p);
}

void GuideServices::gameLaunched(const RunningApp&, std::optional<QUuid>) {}

void GuideServices::moveMouseToAppScreen() { quelm::moveMouseToAppScreen(); }

void GuideServices::raiseMainWindow(qint64 pid) {
    if (const auto p = toolkitPid(pid)) quelm::raiseMainWindow(*p);
}

} // namespace quelm
