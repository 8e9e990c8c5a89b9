#pragma once

#include "platform/ServiceReplacement.h"

#include <QString>

namespace quelm {

// The desktop's event sounds, named by the sound theme's event ids ("screen-capture").
class EventSound {
public:
    virtual ~EventSound();
    // Plays the theme's sound for `eventId` and returns at once; silent where there is no sound server
    // or no such sound. Main thread.
    virtual void play(const QString& eventId) = 0;

    // The process-wide service (libcanberra unless a test installed another).
    static EventSound& shared();
    // What tests put in its place (see ServiceReplacement).
    static inline ServiceReplacement<EventSound> replacement;
};

} // namespace quelm
