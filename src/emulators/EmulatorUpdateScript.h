#pragma once

// Installing found emulator updates: shadPS4 through its own installer (its AppImage, in the background),
// every other emulator with a download through one "update-emulators" script opened in a terminal.

#include "emulators/ReleaseLookup.h"

#include <QList>
#include <QString>

namespace quelm {

namespace ShadPS4 {
class Installer;
}

// The fixed head of the "update-emulators" script: the update_app function and the first message.
QString updateScriptHeader();
// One update_app line for an update with a download: every value shell-quoted.
QString updateAppLine(const EmulatorUpdate& update);
// The whole script for the updates (shadPS4 and those without a download get no line); empty when no
// update has a line.
QString updateEmulatorsScript(const QList<EmulatorUpdate>& updates);
// Runs the updates: `shadPS4` (the run's installer) when it has a download, then one "update-emulators" script for
// the others with a download (none when there is no line). Answers why no terminal runs the script
// (runInTerminal), none when one does or there is none.
std::optional<QString> runEmulatorUpdates(const QList<EmulatorUpdate>& updates, ShadPS4::Installer& shadPS4);

} // namespace quelm
