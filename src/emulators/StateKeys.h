#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace quelm::Emulators {

// One synthetic key stroke: a virtual key code (the ANSI layout's codes) and the modifier flags set on
// every event of the stroke (Shift 0x20000, Command 0x100000).
struct Key {
    std::uint16_t code = 0;
    std::uint64_t flags = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// An emulator's shortcuts that save and load its first quick slot.
struct StateKeys {
    Key save;
    Key load;
    friend bool operator==(const StateKeys&, const StateKeys&) = default;
};

// The quick-slot shortcuts of the seven emulators that have them; nothing for every other emulator,
// which is driven through its menu bar.
std::optional<StateKeys> stateKeys(const QString& emulatorID);

} // namespace quelm::Emulators
