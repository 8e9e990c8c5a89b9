#pragma once

#include "emulators/ControllerSetup.h"

#include <QString>

// What the controller set-up card and panel show for a game's set-up guide: the texts and which parts
// appear, worked out from the guide alone so that both views switch together when the user ticks.

namespace quelm::ControllerSetup {

struct GuideLook {
    bool ready = false; // works by itself, or the user marked it set up
    QString cardSubtitle;
    QString panelChip;
    QString panelTitle;
    QString openLabel; // "Open %@ to set it up"
    QString tickHelp; // the tooltip of the panel's tick
    bool cardOpenButton = false; // the small card's button: needs set-up and an emulator id
    bool panelTrailing = false; // the panel's column of buttons: manual with an emulator id
    bool panelOpenButton = false; // in that column, while it needs set-up
};

GuideLook guideLook(const GameGuide& guide);

// The number of a step at `position` (0-based) as the card shows it ("1", "2" ...), or as the panel's
// tiles do with a leading zero ("01", "02" ... "10").
QString stepNumber(int position, bool twoDigits);

// The panel's tick: stores under "controllerConfigured." + the emulator id the opposite of the
// `configured` the panel shows. The flag is per emulator, so every game of that emulator follows. Does
// nothing for a guide without an emulator id.
void toggleConfigured(const GameGuide& shown);

} // namespace quelm::ControllerSetup
