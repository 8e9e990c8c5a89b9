#pragma once

#include "input/PadEvent.h"

#include <QtGlobal>

namespace quelm {

// A controller event handed on to a view that is driven by pulses (the per-game settings inside the
// in-game guide): the event and a count that grows by one with each event handed on, so that the same
// button pressed twice is still a change. Two pulses are equal when both fields are.
struct PadPulse {
    PadEvent event = PadEvent::menu;
    quint64 id = 0;
    friend bool operator==(const PadPulse&, const PadPulse&) = default;
};

// The pulse that follows `last` for `event`: its id one greater.
inline PadPulse nextPulse(const PadPulse& last, PadEvent event) { return PadPulse{event, last.id + 1}; }

} // namespace quelm
