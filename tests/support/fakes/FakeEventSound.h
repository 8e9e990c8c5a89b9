#pragma once

#include "platform/EventSound.h"

#include <QStringList>

namespace quelm {

// For tests: records the events played.
class FakeEventSound final : public EventSound {
public:
    void play(const QString& eventId) override { played.append(eventId); }
    QStringList played;
};

} // namespace quelm
