#include "guide/GuidePagePresses.h"

#include <algorithm>

namespace quelm {

void GuidePagePresses::pageTurned(qint64 pressedAt, const Date& handledAt) {
    turned_ = pressedAt;
    turnHandled_ = handledAt;
    showTook_.reset();
}

void GuidePagePresses::pageShown(const Date& shownAt) {
    if (!turned_ || showTook_) return;
    // The turning press was handled as it came (or later: the page then counts as shown a little early).
    showTook_ = std::max(0.0, shownAt.secondsSince(turnHandled_));
}

bool GuidePagePresses::acts(qint64 pressedAt) const {
    if (!turned_) return true;
    if (!showTook_) return false;
    return double(pressedAt - *turned_) / 1000.0 >= *showTook_ + kGlance;
}

} // namespace quelm
