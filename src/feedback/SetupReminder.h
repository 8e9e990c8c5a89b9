#pragma once

namespace quelm {

// Set when the welcome tour finishes and when the setup reminder sheet is shown; never cleared. While
// it is set the start-up sequence shows no setup reminder.
bool& reminderShownThisRun();

} // namespace quelm

namespace quelm {

// Closing the setup reminder: with "Don't show again" ticked, "hideSetupReminder" becomes true; with the
// box unticked nothing is stored.
void closeSetupReminder(bool dontShowAgain);

} // namespace quelm
