#include "guide/GuideOverlay.h"

#include "input/ControllerInput.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ArtworkStore.h"
#include "switchbuild/BuildStore.h"

#include <limits>

namespace quelm {

namespace {

// The toolkit takes 32-bit process ids; anything outside that range names no process.
std::optional<std::int32_t> toolkitPid(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(pid);
}

} // namespace

GuideOverlay::GuideOverlay(QObject* parent)
    : QObject(parent) {}

GuideOverlay::~GuideOverlay() { showCursor(); }

void GuideOverlay::start(LibraryStore* library, ArtworkStore* artwork, AppState* appState, BuildStore* store,
                         ControllerInput* controller) {
    library_ = library;
    artwork_ = artwork;
    appState_ = appState;
    store_ = store;
    controller_ = controller;
    ++starts_;
}

LibraryStore* GuideOverlay::library() const { return library_; }

bool GuideOverlay::hasGameWindow(qint64 pid) {
    const auto p = toolkitPid(pid);
    return p && gameWindowInfo(*p).has_value();
}

void GuideOverlay::moveMouseToAppScreen() { quelm::moveMouseToAppScreen(); }

void GuideOverlay::raiseMainWindow(qint64 pid) {
    if (const auto p = toolkitPid(pid)) quelm::raiseMainWindow(*p);
}

} // namespace quelm
