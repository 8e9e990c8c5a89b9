#pragma once

// Pointing the library to a moved game file (the window root's entry to `LibraryStore::relocate`).

namespace quelm {

struct GameEntry;
class LibraryStore;

// Lets the user point to the game's file, updates its path, saves and launches it.
void relocate(LibraryStore& library, const GameEntry& game);

} // namespace quelm
