#pragma once

namespace quelm {

// Set when the welcome tour finishes and when the setup reminder sheet is shown; never cleared. While
// it is set the start-up sequence shows no setup reminder.
bool& reminderShownThisRun();

} // namespace quelm
