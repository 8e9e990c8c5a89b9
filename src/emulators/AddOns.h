#pragma once

// Stand-in: how the updates and DLC of each emulator's games are handled (the rule only); placing them
// comes with the updates and DLC work.

#include <QString>

namespace quelm::AddOns {

// How a game's updates and DLC reach an emulator.
enum class Mode {
    automatic,   // the program places them itself
    inEmulator,  // the user installs them from the emulator's own menu
    included,    // nothing separate: the game file is all there is
};

// "shadps4": automatic; "rpcs3", "cemu", "azahar": inEmulator; any other id: included.
Mode mode(const QString& emulatorID);

} // namespace quelm::AddOns
