#pragma once
// Helpers the benchmarks share: sample libraries, a temporary home, the application object.
#include "library/GameEntry.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quelm {
class LibraryStore;
}

namespace quelm::bench {

// A library of `count` games shaped like a well-used one: settings, a daily record of about ten days,
// absolute paths with slashes (four games in five in a folder per console, the fifth in a folder of its
// own), a few accented titles.
QList<GameEntry> sampleLibrary(int count);
// A library of `count` games as most are kept: title, console, path and date added only (no settings,
// no play data), four games in five in a folder per console, the fifth in a folder of its own, a few
// accented titles.
QList<GameEntry> plainSampleLibrary(int count);
// The store hands background results back through the event loop: one application object for all.
void ensureApp();
// A temporary home folder for the whole run (with its own settings store), so no benchmark touches the
// real one.
const QString& benchHome();
// Makes an empty file.
void touch(const QString& path);
// A watched folder of 20,000 files (made once): 5,000 games (GBA, NDS, PS2 by folder hint, PS1 cue
// sheets with their tracks) among saves, covers and notes, spread over nested console folders.
QString romTree();
// Runs the event loop until the store's background work (its loading, scans) is handed back.
bool waitIdle(const LibraryStore& store);
// A library store in the home folder `home` (its file and an empty Applications folder) holding `games`
// (not saved).
std::unique_ptr<LibraryStore> storeWithGames(const QString& home, QList<GameEntry> games);
// A library store in the home folder `home` (its file and an empty Applications folder) holding `count`
// games titled "Game N" in a shuffled order, on the console `consoleOf(i)` gives ("ps2" without it).
std::unique_ptr<LibraryStore> storeWithShuffledGames(const QString& home, int count,
                                                     const std::function<QString(int)>& consoleOf = {});

} // namespace quelm::bench
