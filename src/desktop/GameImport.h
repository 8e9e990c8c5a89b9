#pragma once

// The import of one file or folder that the user dropped or chose into the library: what the item is,
// what was added, and what the screen must still ask.

#include "library/Console.h"
#include "library/GameEntry.h"

#include <QList>
#include <QString>
#include <functional>

class QObject;

namespace quelm {

class LibraryStore;

// The answer of importItem.
struct ImportResult {
    enum class Kind {
        added, // `game` now holds the item (new, or the existing entry with its path, updated)
        choose, // `path` (after the .cue preference) fits each of `consoles`; nothing was added
        unknown, // no emulator console takes `text` (the lower-case extension, else the file name)
        switchGame, // `path`, exactly as given, is a Switch game for the native build; nothing was added
        folder, // a folder was scanned: `added` games added, `skipped` files without a console
    };
    Kind kind = Kind::unknown;
    GameEntry game;
    QString path;
    QList<Console> consoles;
    QString text;
    qsizetype added = 0;
    qsizetype skipped = 0;

    static ImportResult addedGame(const GameEntry& game) { return {Kind::added, game, {}, {}, {}, 0, 0}; }
    static ImportResult chooseConsole(const QString& path, const QList<Console>& consoles) {
        return {Kind::choose, {}, path, consoles, {}, 0, 0};
    }
    static ImportResult unknownFormat(const QString& text) { return {Kind::unknown, {}, {}, {}, text, 0, 0}; }
    static ImportResult switchItem(const QString& path) { return {Kind::switchGame, {}, path, {}, {}, 0, 0}; }
    static ImportResult scannedFolder(qsizetype added, qsizetype skipped) {
        return {Kind::folder, {}, {}, {}, {}, added, skipped};
    }
};

// The Switch file extensions of the import: those of the native build's scanner ("nsp", "nsz", "xci",
// "xcz") and the container "nup".
const QSet<QString>& importSwitchExtensions();

// Whether the item is a Switch game for the native build: a file with a Switch extension; a folder
// (other than an ".app") that is a dump with a romfs folder, or whose visible entries hold a Switch file
// and no file of an extension that an emulator console takes. Nothing at the path: no. Main thread or
// any thread; reads the file system only.
bool isSwitchGame(const QString& path);

// Adds one game file to the library for `console`: the title is the PS4 game's own for "ps4" (when its
// PARAM.SFO gives one), else the file name without its extension, cleaned of tags, else the file name.
// An entry with this path is updated instead. Main thread.
GameEntry addGameFile(LibraryStore& library, const QString& path, const Console& console);

// Imports one item: a Switch game; a folder (scanned off the main thread, its new games added in one
// batch and its summary put into the library's scan report); an ".app"; a PS4 "eboot.bin"; or a file
// whose console follows from its extension (with the folder-name hints when several consoles take
// it). `done` runs on the main thread with the answer, at once for anything but a folder; a folder's
// games are added even when `context` is gone by then, but `done` then does not run. Main thread.
void importItem(LibraryStore& library, QObject* context, const QString& path, std::function<void(ImportResult)> done);

} // namespace quelm
