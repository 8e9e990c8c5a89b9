#pragma once

// Stand-in: framing a user cover (330 x 440 frame, zoom 1.0 to 8.0). Comes with the game page work.

#include "media/ArtworkStore.h"
#include "ui/views/StandIn.h"

namespace quelm {

class CoverCropSheet : public StandInSheet {
public:
    explicit CoverCropSheet(const CropRequest& request, QWidget* parent = nullptr)
        : StandInSheet(QStringLiteral("CoverCropSheet"), request.game.title, parent),
          request(request) {}
    CropRequest request;
};

} // namespace quelm
