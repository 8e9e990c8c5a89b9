/*
 * Returns one shared services object: an instance installed with setShared when there is one, else
 * a default made on first use and never deleted. The default runs thaw's closure at once and does
 * nothing for place, watchLaunch or gameLaunched. Its window lookup, pointer move and window raise
 * forward to the guide's own functions.
 */
#include "guide/GuideLaunchServices.h"

#include <atomic>

namespace quelm {

namespace {
// Atomic so that installing and reading the override may happen on different threads. The pointer
// does not own the object.
std::atomic<GuideLaunchServices*> g_override{nullptr};
}

GuideLaunchServices::~GuideLaunchServices() = default;

GuideLaunchServices& GuideLaunchServices::shared() {
    if (GuideLaunchServices* s = g_override.load()) return *s;
    static GuideLaunchServices* standard = new GuideLaunchServices();
    return *standard;
}

void GuideLaunchServices::setShared(GuideLaunchServices* services) { g_override.store(services); }

void GuideLaunchServices::thaw(bool, std::function<void()> then) {
    if (then) then();
}

void GuideLaunchServices::place(const RunningApp&, bool, bool, bool) {}

void GuideLaunchServices::watchLaunch(const RunningApp&) {}

std::optional<GameWindowInfo> GuideLaunchServices::gameWindowInfo(std::int32_t pid) {
    return GuideOverlay::gameWindowInfo(pid);
}

void GuideLaunchServices::gameLaunched(const RunningApp&, std::optional<QUuid>) {}

void GuideLaunchServices::moveMouseToAppScreen() { quelm::moveMouseToAppScreen(); }

void GuideLaunchServices::raiseMainWindow(std::int32_t pid) { quelm::raiseMainWindow(pid); }

// A null app gives a default RunningApp. A missing bundle identifier or path becomes an empty
// string, and the process id is narrowed to 32 bits.
RunningApp runningAppInfo(const RunningAppPtr& app) {
    RunningApp info;
    if (!app) return info;
    info.pid = std::int32_t(app->processIdentifier());
    info.bundleIdentifier = app->bundleIdentifier().value_or(QString());
    info.bundlePath = app->bundlePath().value_or(QString());
    info.name = app->localizedName();
    return info;
}

} // namespace quelm
