#pragma once

// Pointing the library to a moved game file, from the window root's missing-file alert.

namespace quelm {

struct GameEntry;
class LibraryStore;

// Lets the user point to the game's file, updates its path, saves and launches it
// (LibraryStore::relocate with launching afterwards).
void relocate(LibraryStore& library, const GameEntry& game);

} // namespace quelm
