#pragma once

// Stand-in: pointing the library to a moved game file. The open panel, the path update and the launch
// come with the launch work.

namespace quelm {

struct GameEntry;
class LibraryStore;

// Lets the user point to the game's file, updates its path, saves and launches it. Stand-in: does
// nothing.
void relocate(LibraryStore& library, const GameEntry& game);

} // namespace quelm
