#pragma once

#include "platform/Keyboard.h"

#include <QList>

namespace quelm {

// Records the events sent; codes listed in `unmapped` cannot be made. The keys in `held` are down.
class FakeKeyboardService final : public KeyboardService {
public:
    bool post(const KeyEvent& event) override;
    bool anyKeyHeld() override { return !held.isEmpty(); }
    QList<KeyEvent> events;
    QList<std::uint16_t> unmapped;
    QList<std::uint16_t> held;
};

} // namespace quelm
