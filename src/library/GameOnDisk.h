#pragma once

// A game on disk as the game pages show it: how many bytes it takes, the size text, and showing its
// file in the file manager.

#include "library/GameEntry.h"
#include "library/LibraryFiles.h"
#include "library/LibraryStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace quelm {

// The bytes a game takes on disk; 0 when nothing can be measured:
// - an application bundle (a path ending in ".app", case-sensitive): everything in the bundle;
// - a game of a console the catalogue does not know, or one without a footprint (its file is
//   missing): its file, or everything in its folder;
// - otherwise the items of its footprint (the game folder and the "-UPDATE" and "-patch" folders
//   beside it, a cue sheet and its tracks, …).
// Symbolic links inside folders are never followed. `protectedFolders` is
// LibraryStore::protectedFolders(), taken on the main thread. Blocking: it walks whole folders, so it
// only ever runs off the main thread (see lookUpGameSize).
qint64 gameDiskSize(const GameEntry& game, const QStringList& protectedFolders);

// The sum over a footprint's items, in order: an item that no longer exists adds 0, a folder its
// whole content, a file its size. Blocking, like gameDiskSize.
qint64 footprintDiskSize(const GameFootprint& footprint);

// The size text of a byte count: the em dash "—" below 1 byte (not localised), else byteCountText.
QString gameSizeText(qint64 bytes);

// Measures `game` off the main thread and hands its size text to `then` on `context`'s thread (dropped
// when the context is gone first). `protectedFolders`: LibraryStore::protectedFolders(), taken by the
// caller on the main thread.
void lookUpGameSizeText(QObject* context, const GameEntry& game, const QStringList& protectedFolders,
                        std::function<void(const QString&)> then);

// Shows the game's file selected in the file manager (a missing file: its folder when that exists).
// Nothing is returned and no failure is reported.
void revealInFinder(const GameEntry& game);

} // namespace quelm
