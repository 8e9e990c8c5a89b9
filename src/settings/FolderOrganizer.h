#pragma once

namespace quelm {

struct GameEntry;
class LibraryStore;

// The folder organiser. Stand-in: only the call the library makes; the settings subsystem replaces it.
namespace FolderOrganizer {

// Moves a game just added to the library into the Quelm folder when the library lives there and
// automatic placement is on. Stand-in: does nothing.
void autoPlace(const GameEntry& game, LibraryStore& library);

// At start-up gives the Quelm folder its current name when it still has its legacy one. Stand-in:
// does nothing.
void renameLegacyFolder(LibraryStore& library);

} // namespace FolderOrganizer

} // namespace quelm
