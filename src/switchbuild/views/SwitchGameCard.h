#pragma once

#include "library/GameScanner.h"
#include "switchbuild/BuildTexts.h"
#include "switchbuild/views/PageParts.h"

namespace quelm {

// One file row of the game card: a symbol (green, red or neutral), the text, and the detail at the end.
class FileLine : public QWidget {
    Q_OBJECT
public:
    explicit FileLine(const FileRow& row, QWidget* parent = nullptr);
    const FileRow& row() const { return row_; }

private:
    FileRow row_;
};

// The two badges of a support level: how the build tool knows the game, and its frame rate.
class SupportBadge : public QWidget {
    Q_OBJECT
public:
    explicit SupportBadge(const SupportLevel& support, QWidget* parent = nullptr);
};

// The scanned game's card: its name and title id, the Switch 2 and support badges, its base, update
// and DLC files, what the support level means for the build, the scan's problem and the Switch 2 note.
class SwitchGameCard : public RoundedCard {
    Q_OBJECT
public:
    explicit SwitchGameCard(const GameInfo& game, QWidget* parent = nullptr);
    const GameInfo& game() const { return game_; }
    bool showsSwitch2() const { return switch2_; }

private:
    GameInfo game_;
    bool switch2_ = false;
};

} // namespace quelm
