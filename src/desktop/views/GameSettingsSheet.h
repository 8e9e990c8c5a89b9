#pragma once

#include "library/GameEntry.h"
#include "ui/RootStores.h"

class QWidget;

namespace quelm {

// A game's settings as the content of a sheet over the window (the view closes its sheet itself); the
// build store, when there is one, answers its 60 FPS unlock.
QWidget* gameSettingsSheetContent(const GameEntry& game, const RootStores& stores);

} // namespace quelm
