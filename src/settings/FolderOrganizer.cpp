#include "settings/FolderOrganizer.h"

#include "library/GameEntry.h"
#include "library/LibraryStore.h"

namespace quelm::FolderOrganizer {

void autoPlace(const GameEntry&, LibraryStore&) {}

} // namespace quelm::FolderOrganizer
