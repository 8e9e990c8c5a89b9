#pragma once

// Stand-in: The game page of one game: header, cover, tabs, play time and activity. Replaced by the work that builds this screen.

#include "ui/views/StandIn.h"

#include <QUuid>

namespace quelm {

class GameDetailView : public StandInPanel {
public:
    explicit GameDetailView(const QUuid& gameID, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("GameDetailView"),
                       QStringLiteral("The game page of one game: header, cover, tabs, play time and activity."),
                       parent),
          gameID_(gameID) {}
    const QUuid& gameID() const { return gameID_; }

private:
    QUuid gameID_;
};

} // namespace quelm
