#pragma once

#include <QMetaType>
#include <QString>
#include <array>

namespace quelm {

// One controller event as the screens see it.
enum class PadEvent {
    left, // d-pad left
    right, // d-pad right
    up, // d-pad up
    down, // d-pad down
    confirm, // A
    back, // B
    favorite, // Y
    details, // X
    prevShelf, // left shoulder
    nextShelf, // right shoulder
    menu, // Menu, pressed while View is not held
    guide, // the View + Menu chord
    prevGame, // left trigger
    nextGame, // right trigger
};

inline constexpr std::array<PadEvent, 14> kAllPadEvents = {
    PadEvent::left, PadEvent::right,    PadEvent::up,       PadEvent::down,      PadEvent::confirm,
    PadEvent::back, PadEvent::favorite, PadEvent::details,  PadEvent::prevShelf, PadEvent::nextShelf,
    PadEvent::menu, PadEvent::guide,    PadEvent::prevGame, PadEvent::nextGame,
};

// The case's name ("left", "confirm", ...), for logs and test output.
QString padEventName(PadEvent event);

} // namespace quelm

Q_DECLARE_METATYPE(quelm::PadEvent)
