#include "platform/Homebrew.h"

namespace quelm {

bool homebrewCasksAvailable() { return false; }

} // namespace quelm
