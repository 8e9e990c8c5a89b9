#include "emulators/AddOns.h"

namespace quelm::AddOns {

Mode mode(const QString& emulatorID) {
    if (emulatorID == QLatin1String("shadps4"))
        return Mode::automatic;
    if (emulatorID == QLatin1String("rpcs3") || emulatorID == QLatin1String("cemu") || emulatorID == QLatin1String("azahar"))
        return Mode::inEmulator;
    return Mode::included;
}

} // namespace quelm::AddOns
