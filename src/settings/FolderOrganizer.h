#pragma once

namespace quelm {

struct GameEntry;
class LibraryStore;

// The folder organiser. Stand-in: only the call the library makes; the settings subsystem replaces it.
namespace FolderOrganizer {

// Moves a game just added to the library into the Quelm folder when the library lives there and
// automatic placement is on. Stand-in: does nothing.
void autoPlace(const GameEntry& game, LibraryStore& library);

} // namespace FolderOrganizer

} // namespace quelm
