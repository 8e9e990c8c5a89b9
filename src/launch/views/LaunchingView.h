#pragma once

// Stand-in: the launch progress overlay. Shows the game and the launch's note; the progress, cancel and
// hide actions come with the launch sheets work.

#include "library/LibraryStore.h"
#include "ui/views/StandIn.h"

namespace quelm {

class LaunchingView : public StandInPanel {
public:
    LaunchingView(const GameEntry& game, const LibraryStore::Launching& launching, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("LaunchingView"),
                       game.title + (launching.note ? QStringLiteral(" — ") + *launching.note : QString()), parent) {
        setCovering(true, QColor::fromRgbF(0, 0, 0, 0.6f));
    }
};

} // namespace quelm
