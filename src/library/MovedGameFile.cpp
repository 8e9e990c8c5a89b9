/*
 * Passes the game to the library's launches to relocate it, with the flag set.
 */
#include "library/MovedGameFile.h"

#include "library/GameEntry.h"
#include "library/LibraryLaunch.h"
#include "library/LibraryStore.h"

namespace quelm {

void relocate(LibraryStore& library, const GameEntry& game) { library.launches().relocate(game, true); }

} // namespace quelm
