#pragma once

namespace quelm {

// Closing the setup reminder: with "Don't show again" ticked, "hideSetupReminder" becomes true; with the
// box unticked nothing is stored.
void closeSetupReminder(bool dontShowAgain);

} // namespace quelm
