#include "library/MovedGameFile.h"

#include "library/GameEntry.h"
#include "library/LibraryStore.h"

namespace quelm {

void relocate(LibraryStore&, const GameEntry&) {}

} // namespace quelm
