#include "settings/FolderOrganizer.h"

#include "library/GameEntry.h"
#include "library/LibraryStore.h"

namespace quelm::FolderOrganizer {

void autoPlace(const GameEntry&, LibraryStore&) {}

void renameLegacyFolder(LibraryStore&) {}

} // namespace quelm::FolderOrganizer
