#pragma once

// Stand-in: The one-time controller set-up notice before playing. Replaced by the launch sheets work.

#include "library/LibraryStore.h"
#include "ui/views/StandIn.h"

namespace quelm {

class ControllerNoticeView : public StandInPanel {
public:
    explicit ControllerNoticeView(const LibraryStore::ControllerNotice& notice, QWidget* parent = nullptr)
        : StandInPanel(QStringLiteral("ControllerNoticeView"),
                       QStringLiteral("The one-time controller set-up notice before playing.") + QStringLiteral(" — ") +
                           notice.game.title,
                       parent) {
        setCovering(true, QColor::fromRgbF(0, 0, 0, 0.55f));
    }
};

} // namespace quelm
