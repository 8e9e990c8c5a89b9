#include "feedback/SetupReminder.h"

namespace quelm {

bool& reminderShownThisRun() {
    static bool shown = false;
    return shown;
}

} // namespace quelm

#include "platform/UserDefaults.h"

namespace quelm {

void closeSetupReminder(bool dontShowAgain) {
    if (dontShowAgain) UserDefaults::standard().set(QStringLiteral("hideSetupReminder"), true);
}

} // namespace quelm
