/*
 * Returns no tips for any game, so callers always get an empty checklist.
 */
#include "app/ConsoleGuide.h"

#include "library/GameEntry.h"

namespace quelm::ConsoleGuide {

QStringList tips(const GameEntry&) { return {}; }

} // namespace quelm::ConsoleGuide
