#pragma once

#include "platform/Keyboard.h"

#include <QList>

namespace quelm {

// Records the events sent; codes listed in `unmapped` cannot be made.
class FakeKeyboardService final : public KeyboardService {
public:
    bool post(const KeyEvent& event) override;
    QList<KeyEvent> events;
    QList<std::uint16_t> unmapped;
};

} // namespace quelm
