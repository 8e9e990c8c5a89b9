#include "emulators/OpenEmuRoad.h"

#include "emulators/Emulators.h"
#include "platform/Scheduler.h"

namespace quelm::Emulators {

void launchInOpenEmu(const QString&, std::function<void(bool ready)> continuation) {
    prepareOpenEmuDefaults();
    Scheduler::shared().after(0, [continuation = std::move(continuation)]() {
        if (continuation) continuation(true);
    });
}

} // namespace quelm::Emulators
