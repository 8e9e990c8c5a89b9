#pragma once

#include <QString>

namespace quelm {

// The matching key of a title or name: case folded and diacritics removed the same way in every
// locale, keeping only letters, marks and numbers (in their order). Possibly empty. Pure; any thread.
QString searchKey(const QString& text);

// The display title of a file name given without its extension: every "[...]" and "(...)" tag becomes
// a blank, runs of white space become one blank, and blanks are trimmed from both ends. Nothing else
// changes. Possibly empty (the caller chooses a fallback). Pure; any thread.
QString cleanTitle(const QString& name);

// The disc number a game file's name carries ("Alone in the Dark (Disc 2).chd", "… CD2.cue",
// "… [Disk 1 of 3].iso" give "2", "2", "1"): the number after "Disc" or "Disk" (any case, blanks, "_"
// or "-" between them) or after "CD" and a blank (or one digit right after it), in the file name of
// `path`, without leading zeros; empty when the name has none. Pure; any thread.
QString discNumber(const QString& path);

struct GameEntry;
class LibraryStore;

// The disc a game's tile, sidebar row or Big Picture tile names beside its title ("Disc 2", translated),
// read from its file name, so that the discs of one game added as separate entries can be told apart;
// empty unless another game of the library has the same title and the file name names a disc.
QString gameDiscText(const LibraryStore& library, const GameEntry& game);

} // namespace quelm
