/*
 * Stores the setup reminder's "don't show again" choice in the user defaults.
 */
#include "feedback/SetupReminder.h"

#include "platform/UserDefaults.h"

namespace quelm {

void closeSetupReminder(bool dontShowAgain) {
    if (dontShowAgain) UserDefaults::standard().set(QStringLiteral("hideSetupReminder"), true);
}

} // namespace quelm
