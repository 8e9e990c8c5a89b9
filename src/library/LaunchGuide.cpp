/*
 * Gives the guide-less store a do-nothing guide: thaw only runs its callback at once, and every
 * window query answers no.
 */
#include "library/LaunchGuide.h"

namespace quelm {

LaunchGuide::~LaunchGuide() = default;

void LaunchGuide::thaw(qint64, bool, std::function<void()> then) {
    if (then) then();
}

void LaunchGuide::place(const RunningApp&, bool, bool, bool) {}

void LaunchGuide::watchLaunch(const RunningApp&) {}

bool LaunchGuide::hasGameWindow(qint64) { return false; }

// Only a non-empty app can show a game; the answer comes from the virtual hasGameWindow, so a
// subclass that overrides just that also changes this.
bool LaunchGuide::showsGame(const RunningApp& app) { return app && hasGameWindow(app->processIdentifier()); }

bool LaunchGuide::seesWindows() { return false; }

void LaunchGuide::gameLaunched(const RunningApp&, std::optional<QUuid>) {}

void LaunchGuide::moveMouseToAppScreen() {}

void LaunchGuide::raiseMainWindow(qint64) {}

} // namespace quelm
