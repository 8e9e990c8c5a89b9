#include "feedback/SetupReminder.h"

namespace quelm {

bool& reminderShownThisRun() {
    static bool shown = false;
    return shown;
}

} // namespace quelm
