#pragma once

#include "library/GameScanner.h"

#include <QByteArray>

namespace quelm {

// The largest "game.tsv" read; a bigger file counts as unreadable (real lists are a few hundred bytes).
inline constexpr quint64 kGameListSizeLimit = 4 * 1024 * 1024;

// A build tool list from its bytes: UTF-8 text (none when it is not), lines split at line feeds, empty
// lines and lines starting with "#" skipped; tabs at the start of a line skipped, then the key runs to
// the next tab and the value is everything after it (kept as it stands). Lines without a tab or value
// are ignored. "name" and "fps_target" are read, the last line of each winning.
std::optional<GameList> parseGameList(const QByteArray& bytes);

} // namespace quelm
