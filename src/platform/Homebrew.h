#pragma once

namespace quelm {

// Whether Homebrew casks (application installs) can be installed on this system. Casks are a macOS
// thing: here the answer is always false, so no screen offers a cask install.
bool homebrewCasksAvailable();

} // namespace quelm
