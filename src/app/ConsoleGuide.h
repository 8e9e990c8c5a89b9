#pragma once

// Stand-in: the console play tips. The checklist texts per console and emulator come with the top bar
// and console tips work.

#include <QStringList>

namespace quelm {

struct GameEntry;

namespace ConsoleGuide {
// The checklist shown after a game was added. Stand-in: none (so no ready-to-play sheet opens).
QStringList tips(const GameEntry& game);
} // namespace ConsoleGuide

} // namespace quelm
