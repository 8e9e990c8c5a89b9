/*
 * Maps an emulator's id to the shortcuts that save and load its first quick slot, from a table
 * built once on the first call; an id missing from the table gets nothing.
 */
#include "emulators/StateKeys.h"

#include "emulators/EmulatorDescriptor.h"
#include "platform/Keyboard.h"

#include <QHash>

namespace quelm::Emulators {

std::optional<StateKeys> stateKeys(const QString& emulatorID) {
    // Each entry is {save, load}, and a flag of 0 means the bare key. Dolphin, mGBA and melonDS
    // share one pair: Shift+F1 saves, F1 loads.
    static const QHash<QString, StateKeys> table = {
        {EmulatorID::pcsx2, {{Keys::f1, 0}, {Keys::f3, 0}}},
        {EmulatorID::ppsspp, {{Keys::f2, 0}, {Keys::f4, 0}}},
        {EmulatorID::duckstation, {{Keys::f2, 0}, {Keys::f1, 0}}},
        {EmulatorID::dolphin, {{Keys::f1, Keys::shiftFlag}, {Keys::f1, 0}}},
        {EmulatorID::mgba, {{Keys::f1, Keys::shiftFlag}, {Keys::f1, 0}}},
        {EmulatorID::melonds, {{Keys::f1, Keys::shiftFlag}, {Keys::f1, 0}}},
        {EmulatorID::openemu, {{Keys::s, Keys::commandFlag}, {Keys::l, Keys::commandFlag}}},
    };
    const auto it = table.constFind(emulatorID);
    if (it == table.constEnd()) return std::nullopt;
    return *it;
}

} // namespace quelm::Emulators
