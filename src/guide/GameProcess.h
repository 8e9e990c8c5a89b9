#pragma once

// What the guide does to a running game's process from outside: synthetic key strokes sent to it,
// OpenEmu's helper processes (paused and resumed with it), asking it to end, and whether the pad is
// still held (a game is resumed once the pad is let go). Nothing here keeps state.

#include "platform/Keyboard.h"
#include "platform/RunningApplications.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

namespace quelm {

// The bundle identifier of OpenEmu.
inline const QString openEmuBundleIdentifier = QStringLiteral("org.openemu.OpenEmu");

class GameProcess {
public:
    // The events of one synthetic stroke: Shift and Command (when in `flags`) down with the flags, the key
    // down and up with the flags, the modifiers up in reverse order without flags.
    static QList<KeyEvent> keyStrokes(std::uint16_t keyCode, std::uint64_t flags);
    // Sends the stroke to the game only: when the active window does not belong to `gamePid` just before
    // sending, nothing is sent and the answer is false. Events that cannot be made are skipped.
    static bool postKey(std::int32_t gamePid, std::uint16_t keyCode, std::uint64_t flags);
    // True while any controller has a button held or a d-pad or stick deflected by more than 0.3.
    static bool anyControllerInputHeld();
    // True while that, or while a key of the keyboard is down: what closed the guide (Escape, Return,
    // Control+Escape, the pad's B) is still held. An emulator that reads the pad or the keyboard's
    // state itself would take it as a press of its own once it runs again.
    static bool anyInputHeld();
    // OpenEmu's helper processes: this user's processes named exactly "OpenEmuHelperApp", without this
    // program and OpenEmu itself; empty for every other application and on any failure.
    static QList<std::int32_t> openEmuHelperPIDs(const RunningApp& app);
    // The process ids in a process lister's output: one decimal 32-bit number a line (spaces and tabs
    // trimmed, other lines dropped), without `ownPid` and `appPid`, in output order.
    static QList<std::int32_t> processIdsFromOutput(const QByteArray& output, std::int32_t ownPid, std::int32_t appPid);
    // Whether `pid` is `root` or one of its descendants (its parents read from /proc).
    static bool inProcessTree(std::int32_t pid, std::int32_t root);
    // The processes of this user whose program name is exactly `name`, without the `excluded` ones.
    static QList<std::int32_t> ownProcessesNamed(const QString& name, const QList<std::int32_t>& excluded);
};

// Asks the application of the captured process to quit (a polite termination request to its process).
std::function<void()> terminateAction(std::int32_t pid);

} // namespace quelm
