#pragma once

// Stand-in: The per-game settings of one game. Replaced by the work that builds this sheet.

#include "library/GameEntry.h"
#include "ui/views/StandIn.h"

namespace quelm {

class GameSettingsView : public StandInSheet {
public:
    explicit GameSettingsView(const GameEntry& game, QWidget* parent = nullptr)
        : StandInSheet(QStringLiteral("GameSettingsView"),
                       QStringLiteral("The per-game settings of “%1”: quality, 60 FPS, widescreen, the FPS counter "
                                      "and full screen.")
                           .arg(game.title),
                       parent),
          game_(game) {}
    const GameEntry& game() const { return game_; }

private:
    GameEntry game_;
};

} // namespace quelm
