#pragma once

// Stand-in: the game-controller input hub. It watches no controller; it only carries the hooks the
// window root and the overlays set, so that they are in place when the real input lands.

#include "input/PadEvent.h"

#include <QObject>
#include <functional>

namespace quelm {

class ControllerInput : public QObject {
    Q_OBJECT
public:
    explicit ControllerInput(QObject* parent = nullptr) : QObject(parent) {}

    // Pad events that no guide hook and no overlay took (the active screen).
    std::function<void(PadEvent)> onEvent;
    // While set, the overlay that set it holds the controller.
    std::function<void(PadEvent)> overlayHandler;
};

} // namespace quelm
